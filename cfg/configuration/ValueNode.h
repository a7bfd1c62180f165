#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "cfg/configuration/CaseInsensitive.h"

namespace Qor::Configuration {

// One node of a setting's value tree: either an answer (the value) or a
// question on one attribute of a Context, with a subtree for each attribute
// value that has a value of its own, one for all other values and one for
// queries that leave the attribute empty.
//
// Invariants: a question has both `defaultAnswer` and `bottomAnswer`; the
// questions on any path from the root are asked in strictly increasing
// attribute order, so a tree is at most 16 levels deep (15 questions and an
// answer) and recursion over one is bounded.
struct ValueNode {
    bool isFixed = true;
    std::string answer;
    std::int32_t question = 0;
    std::map<std::string, std::unique_ptr<ValueNode>, CaseInsensitiveLess> answers;
    std::unique_ptr<ValueNode> defaultAnswer;
    std::unique_ptr<ValueNode> bottomAnswer;

    static std::unique_ptr<ValueNode> MakeAnswer(std::string text);
    // A deep copy of this subtree.
    std::unique_ptr<ValueNode> Clone() const;
    // Makes this node an answer holding `text`, dropping any subtrees.
    void BecomeAnswer(std::string text);
};

// An estimate of the memory a subtree holds (nodes, answer texts, attribute
// values), used to keep value trees within a limit.
std::size_t EstimateBytes(const ValueNode& node);
constexpr std::size_t kValueNodeBytes = sizeof(ValueNode) + 16;
constexpr std::size_t kAnswerEntryBytes = 96;  // map node, key string, pointer

}  // namespace Qor::Configuration
