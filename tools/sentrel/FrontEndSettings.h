#pragma once

#include <string>

#include "frontend/FrontEnd.h"

namespace Qor::Sentrel {

// The functions the front end treats as never returning or never throwing:
// the settings "UsualExitFunctions" and "ExitFunctions" (never return) and
// "NoThrowFunctions" (never throw), as ';'-separated lists ("@file" items name
// a file of names). This is the one place that reads them. Functions declared
// [[noreturn]] or noexcept need no entry either way.
// Returns false with `error` set when a setting's value cannot be read.
bool LoadCallBehaviourNames(FrontEnd::CallBehaviourNames& names, std::string& error);

}  // namespace Qor::Sentrel
