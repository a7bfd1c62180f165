#pragma once

#include "frontend/FrontEnd.h"

namespace Qor::Sentrel {

// The functions the front end treats as never returning or never throwing.
// This is the one place that decides them: the settings "UsualExitFunctions",
// "ExitFunctions" and "NoThrowFunctions" once the configuration is available,
// and until then the usual process-ending functions of the C and C++ runtimes.
// (Functions declared [[noreturn]] or noexcept need no entry either way.)
FrontEnd::CallBehaviourNames LoadCallBehaviourNames();

}  // namespace Qor::Sentrel
