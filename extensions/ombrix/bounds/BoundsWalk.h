#pragma once

#include <vector>

namespace Qor::IR {
class CfgNode;
class Expression;
}  // namespace Qor::IR

namespace Qor::Qorx {
class AnalysisExtension;
}  // namespace Qor::Qorx

namespace Qor::Ombrix {

// The bounds checker's walk over one expression tree: dispatches every
// expression to its rule (pointer arithmetic, indexing, decay) and reports
// through the site of the extension at the node that holds the tree.
//
// Order of reports: an arithmetic operator's or an Address's own defect comes
// before those found in its operands; an Index's own defect comes after those
// found in its base and index. A null expression ends its branch silently.
// The walk keeps its own stack, so the depth of a tree is limited by memory
// only. One walk object serves any number of trees of one function.
class BoundsWalk {
public:
    explicit BoundsWalk(Qorx::AnalysisExtension& extension) : extension_(extension) {}
    BoundsWalk(const BoundsWalk&) = delete;
    BoundsWalk& operator=(const BoundsWalk&) = delete;

    void Check(IR::CfgNode* node, IR::Expression* expression);

private:
    // A pending step: check `expression`, or, when `index` is set, report the
    // own findings of Index `expression` whose base and index were walked.
    struct Step {
        IR::Expression* expression;
        IR::Expression* base;
        IR::Expression* index;
    };

    void PushChildren(IR::Expression& expression);

    Qorx::AnalysisExtension& extension_;
    std::vector<Step> stack_;
};

}  // namespace Qor::Ombrix
