/*
 * Defines the three extension names declared in the header as wide strings.
 */
#include "extensions/ombrix/ExtensionNames.h"

namespace Qor::Ombrix::ExtensionNames {

const Utility::WideString Bounds = u"BoundsProfileXtension";
const Utility::WideString Types = u"TypesProfileXtension";
const Utility::WideString Foundation = u"FoundationProfileXtension";

}  // namespace Qor::Ombrix::ExtensionNames
