/*
 * Builds, copies and measures value trees. Clone and EstimateBytes recurse into every subtree, and
 * their depth is bounded by the increasing order of questions.
 */
#include "cfg/configuration/ValueNode.h"

#include <utility>

namespace Qor::Configuration {

std::unique_ptr<ValueNode> ValueNode::MakeAnswer(std::string text) {
    auto node = std::make_unique<ValueNode>();
    node->answer = std::move(text);
    return node;
}

std::unique_ptr<ValueNode> ValueNode::Clone() const {
    auto copy = std::make_unique<ValueNode>();
    copy->isFixed = isFixed;
    copy->answer = answer;
    copy->question = question;
    for (const auto& [value, subtree] : answers) {
        copy->answers.emplace(value, subtree->Clone());
    }
    // Answers have no default or bottom subtree, so each is copied only when present.
    if (defaultAnswer) {
        copy->defaultAnswer = defaultAnswer->Clone();
    }
    if (bottomAnswer) {
        copy->bottomAnswer = bottomAnswer->Clone();
    }
    return copy;
}

void ValueNode::BecomeAnswer(std::string text) {
    isFixed = true;
    answer = std::move(text);
    // Resetting the question number makes the node read like one from MakeAnswer.
    question = 0;
    answers.clear();
    defaultAnswer.reset();
    bottomAnswer.reset();
}

std::size_t EstimateBytes(const ValueNode& node) {
    std::size_t bytes = kValueNodeBytes + node.answer.size();
    for (const auto& [value, subtree] : node.answers) {
        // Each attribute value costs its map entry and key as well as its subtree.
        bytes += kAnswerEntryBytes + value.size() + EstimateBytes(*subtree);
    }
    if (node.defaultAnswer) {
        bytes += EstimateBytes(*node.defaultAnswer);
    }
    if (node.bottomAnswer) {
        bytes += EstimateBytes(*node.bottomAnswer);
    }
    return bytes;
}

}  // namespace Qor::Configuration
