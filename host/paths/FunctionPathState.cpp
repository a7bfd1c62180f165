/*
 * Answers the extension's stop and alias questions for one function, counting stop questions and
 * latching once a true answer is given.
 */
#include "host/paths/FunctionPathState.h"

#include <utility>
#include <vector>

#include "host/paths/AliasAnalysis.h"
#include "host/paths/PathObjects.h"

namespace Qor::Host {

bool FunctionPathState::ShouldStop(IR::CfgNode*, Qorx::HostWord, Qorx::HostWord) {
    ++questions_;
    told_ = told_ || stopped_;
    return stopped_;
}

void FunctionPathState::GetAliases(Utility::RefPtr<Qorx::LocationList>& aliases,
                                   const Qorx::PathExpr& path) {
    std::vector<std::uint64_t> ids;
    if (aliases_ != nullptr && !stopped_) {
        ids = aliases_->GetAliases(path);
    }
    // The list is empty, never null, when stopped or without an analysis.
    aliases = Utility::RefPtr<Qorx::LocationList>::Adopt(new LocationIdList(std::move(ids)));
}

}  // namespace Qor::Host
