#pragma once

#include <cstdint>

#include "utility/WideString.h"

// Symbols of the host interface runtime (libqorx.so). A plug-in builds with
// hidden visibility; these declarations keep its references to the runtime
// bound to the runtime's definitions.
#define QORX_API __attribute__((visibility("default")))

namespace Qor::Qorx {

// Wide text across the host interface: UTF-16 units, the empty view is
// {null, 0}.
using WideStringView = Utility::WideStringView;
using WideString = Utility::WideString;

// An opaque host value handed through a callback; the plug-in never reads it.
using HostWord = const void*;

}  // namespace Qor::Qorx
