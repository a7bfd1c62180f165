/*
 * Bounds-checked element access for LocationIdList.
 */
#include "host/paths/PathObjects.h"

#include "utility/CheckedSpan.h"

namespace Qor::Host {

std::uint64_t LocationIdList::Get(std::size_t index) const {
    return Utility::CheckedAt(ids_, index);
}

}  // namespace Qor::Host
