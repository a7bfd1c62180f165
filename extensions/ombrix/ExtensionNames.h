#pragma once

#include "utility/WideString.h"

// The names the checker extensions give the host (GetName). Built when the
// library is loaded; they live until it is unloaded.
namespace Qor::Ombrix::ExtensionNames {

extern const Utility::WideString Bounds;      // "BoundsProfileXtension"
extern const Utility::WideString Types;       // "TypesProfileXtension"
extern const Utility::WideString Foundation;  // "FoundationProfileXtension"

}  // namespace Qor::Ombrix::ExtensionNames
