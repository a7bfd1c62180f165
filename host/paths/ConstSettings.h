#pragma once

namespace Qor::Host {

// Declares the settings of the const and annotation checker, once per
// process, in their own group "ConstProfile":
//
// - "ConstLogical" (default true): a member function that changes state the
//   object owns through a pointer or smart-pointer member, or writes a
//   `mutable` member other than as the class's const member functions fill
//   it, is not suggested const, since its users would not call it so; the
//   same for a pointer parameter and what it points to. False suggests every
//   one that would compile as const.
//
// Call before settings are applied from the command line or the environment.
void EnsureConstSettings();

}  // namespace Qor::Host
