#pragma once

#include "qorx/QorXtension.h"

namespace Qor::Qorx {

// An extension a plug-in may hand out on request besides the ones its module
// registers, through an exported factory function looked up by name.
//
// The factory returns a new extension (with its host-owned words zeroed) or
// null when memory runs out. The caller owns the extension: it sets the site,
// drives it, and destroys it with `delete` (the virtual destructor frees it
// through the plug-in) before the plug-in is unloaded. It is not known to any
// registry unless the caller adds it.
using CreateExtensionFunction = QorXtension* (*)();

// The const and annotation checker.
inline constexpr const char* kCreateFoundationProfileXtensionName =
    "CreateFoundationProfileXtension";

}  // namespace Qor::Qorx
