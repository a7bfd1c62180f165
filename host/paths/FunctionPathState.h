#pragma once

#include <cstddef>

#include "qorx/PathState.h"

namespace Qor::Host {

class AliasAnalysis;

// The path state of one function's analysis: answers alias questions from the
// function's alias analysis and tells the extension to stop once the host has
// given up on the function (Stop). While stopped, alias answers are empty.
class FunctionPathState final : public Qorx::PathState {
public:
    // `aliases` must outlive the state; null answers every alias question
    // with an empty list.
    explicit FunctionPathState(AliasAnalysis* aliases) : aliases_(aliases) {}

    // True once Stop was called; records that the extension was told.
    bool ShouldStop(IR::CfgNode* node, Qorx::HostWord first, Qorx::HostWord second) override;
    // A new list (reference count 1) of the ids `path` may alias.
    void GetAliases(Utility::RefPtr<Qorx::LocationList>& aliases,
                    const Qorx::PathExpr& path) override;

    void Stop() { stopped_ = true; }
    bool IsStopped() const { return stopped_; }
    // Whether ShouldStop has answered true.
    bool WasToldToStop() const { return told_; }
    std::size_t GetQuestionCount() const { return questions_; }

private:
    AliasAnalysis* aliases_;
    bool stopped_ = false;
    bool told_ = false;
    std::size_t questions_ = 0;
};

}  // namespace Qor::Host
