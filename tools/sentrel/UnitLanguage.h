#pragma once

#include "frontend/FrontEnd.h"

namespace Qor::Sentrel {

// Whether `command` compiles its file as C: the last "-x LANGUAGE" (or
// "-xLANGUAGE", "--language=LANGUAGE") before the file when there is one,
// else the file's extension (".c", ".i"). The compiler's name is not looked
// at: a C++ driver given a ".c" file is rare in a build and usual in a
// command line made up for named files.
bool IsCompiledAsC(const FrontEnd::CompileCommand& command);

}  // namespace Qor::Sentrel
