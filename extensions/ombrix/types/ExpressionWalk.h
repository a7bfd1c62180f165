#pragma once

#include <vector>

#include "extensions/ombrix/types/UninitialisedLocals.h"

namespace Qor::IR {
class CfgNode;
class Expression;
class Symbol;
}  // namespace Qor::IR

namespace Qor::Qorx {
class AnalysisExtension;
}  // namespace Qor::Qorx

namespace Qor::Ombrix {

// The type checker's walk over one expression tree of a node. It
// - runs the cast rules on every cast it meets, outer casts before inner ones,
//   when the node has a usable location;
// - removes from the pending locals every Symbol leaf reached with the written
//   flag set;
// - lists the members written by the tree (Dot and Arrow reached with the
//   written flag), that is those the tree's member result no longer holds.
//
// The written flag starts as given and is set for the target of a plain
// Assign; everything else passes it down unchanged. Children are visited in
// order, except that an assignment visits its value before its target. The
// member result follows the tree's value: a plain Assign keeps what its value
// and its target write, a compound assignment only what its value writes,
// Dot and Arrow what their object writes plus their own member, and every
// other operator what its last child writes.
//
// The walk keeps its own stack, so tree depth is limited by memory only.
class ExpressionWalk {
public:
    explicit ExpressionWalk(Qorx::AnalysisExtension& extension) : extension_(extension) {}
    ExpressionWalk(const ExpressionWalk&) = delete;
    ExpressionWalk& operator=(const ExpressionWalk&) = delete;

    // Walks `expression` (not null) held by `node`. Members written are
    // appended to `writtenMembers` (repeats possible).
    void Walk(IR::CfgNode* node, IR::Expression* expression, bool written, bool checkCasts,
              PendingLocals& pending, std::vector<IR::Symbol*>& writtenMembers);

private:
    struct Step {
        IR::Expression* expression;
        bool written;
        // Whether members written below reach the tree's member result.
        bool reachesResult;
    };

    void PushInOrder(IR::Expression& expression, const Step& step);

    Qorx::AnalysisExtension& extension_;
    std::vector<Step> stack_;
};

}  // namespace Qor::Ombrix
