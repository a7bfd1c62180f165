#pragma once

#include <string>
#include <string_view>

#include "frontend/FrontEnd.h"

namespace Qor::Sentrel {

// The functions the front end treats as never returning or never throwing:
// the settings "UsualExitFunctions" and "ExitFunctions" (never return) and
// "NoThrowFunctions" (never throw), as ';'-separated lists ("@file" items name
// a file of names). This is the one place that reads them. Functions declared
// [[noreturn]] or noexcept need no entry either way.
// Returns false with `error` set when a setting's value cannot be read.
bool LoadCallBehaviourNames(FrontEnd::CallBehaviourNames& names, std::string& error);

// The setting "MembersSetByHelpers" (default true): whether a constructor is
// credited with the members that the member functions it calls set (see
// FrontEndOptions::membersSetByHelpers). Registered by the first call of
// RegisterFrontEndSettings, which must come before settings are processed.
inline constexpr std::string_view kMembersSetByHelpersSetting = "MembersSetByHelpers";
void RegisterFrontEndSettings();
bool MembersSetByHelpers();

}  // namespace Qor::Sentrel
