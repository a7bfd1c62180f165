#include "host/findings/Finding.h"

#include <algorithm>

namespace Qor::Host {

void SortAndDeduplicate(std::vector<Finding>& findings) {
    std::sort(findings.begin(), findings.end());
    findings.erase(std::unique(findings.begin(), findings.end()), findings.end());
}

}  // namespace Qor::Host
