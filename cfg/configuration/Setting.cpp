/*
 * Keeps a setting's context-dependent text as a ValueNode decision tree, and reads, writes and
 * narrows that tree. SetValue first walks the tree without changing it (EstimateSetValueGrowth) to
 * bound its growth. It then walks the tree again with an explicit stack, turning answers into
 * questions and copying subtrees until the given context has leaves of its own. Lookup follows one
 * path from the root to an answer, and Specialize collapses the questions a context fixes. Each
 * walk handles attributes in increasing order, matching the order of questions in the tree. The
 * destructor takes the setting out of the registry only when the constructor's registration
 * succeeded.
 */
#include "cfg/configuration/Setting.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "cfg/configuration/CaseInsensitive.h"
#include "cfg/configuration/Diagnostics.h"
#include "cfg/configuration/Registry.h"
#include "cfg/configuration/ValueText.h"
#include "utility/Assert.h"
#include "utility/ValueError.h"

namespace Qor::Configuration {

namespace {

// Attribute numbers run from 0 to kAttributeCount - 1; a walk that reaches kAttributeCount has
// handled every attribute of the context.
constexpr std::size_t kAttributeCount = Context::kAttributeCount;

// The settings whose default may come from the process environment.
constexpr std::string_view kEnvironmentSettings[] = {"CfgPersist.PersistFile", "Extensions",
                                                     "UseBuiltin_HRESULT_FROM_WIN32"};

bool ReadsEnvironment(std::string_view name) {
    for (auto candidate : kEnvironmentSettings) {
        if (EqualsIgnoreCase(name, candidate)) {
            return true;
        }
    }
    return false;
}

// Clamps at SIZE_MAX instead of wrapping, so a huge estimate still compares as larger than the
// limit.
std::size_t SaturatingAdd(std::size_t a, std::size_t b) {
    return a > SIZE_MAX - b ? SIZE_MAX : a + b;
}

// A fixed node keeps `question` at 0, so the isFixed test stops an answer from passing as a
// question on attribute 0.
bool IsQuestionOn(const ValueNode& node, std::size_t attribute) {
    return !node.isFixed && static_cast<std::size_t>(node.question) == attribute;
}

// How many bytes SetValue(text, context) would add to the tree at `root`,
// walking the same steps without changing anything. A subtree that SetValue
// would copy and then descend into is walked in its original, which has the
// same shape. Stops counting once `limit` is passed.
std::size_t EstimateSetValueGrowth(const ValueNode& root, std::size_t textSize,
                                   const Context& context, std::size_t limit) {
    struct Step {
        const ValueNode* node;
        std::size_t attribute;
    };
    // Each step pairs a node with the next attribute to handle at it, starting at the root with
    // attribute 0, just as SetValue does.
    std::vector<Step> stack{{&root, 0}};
    std::size_t growth = 0;
    // Once growth is past `limit` the caller refuses anyway, so the rest is not walked; the result
    // is then only known to exceed the limit.
    while (!stack.empty() && growth <= limit) {
        auto [node, attribute] = stack.back();
        stack.pop_back();
        // A leaf reached here takes the new text; its old text is not subtracted, so the estimate
        // can be above the real growth.
        if (attribute == kAttributeCount) {
            growth = SaturatingAdd(growth, textSize);
            continue;
        }
        const std::string& value = context.Attribute(attribute);
        // An empty attribute matches every value of it. A question on it fans out to all its
        // subtrees; any other node moves on to the next attribute. Nothing is added at this level.
        if (value.empty()) {
            if (IsQuestionOn(*node, attribute)) {
                for (const auto& [key, child] : node->answers) {
                    stack.push_back({child.get(), attribute + 1});
                }
                stack.push_back({node->defaultAnswer.get(), attribute + 1});
                stack.push_back({node->bottomAnswer.get(), attribute + 1});
            } else {
                stack.push_back({node, attribute + 1});
            }
            continue;
        }
        std::size_t entry = kAnswerEntryBytes + value.size();
        // Worked: a fixed answer "abc" asked for value "x" adds 3 * (kValueNodeBytes + 3) + 96 +
        // 1.
        if (node->isFixed) {
            // Becomes a question with three answers holding the old text.
            growth = SaturatingAdd(growth, 3 * (kValueNodeBytes + node->answer.size()) + entry);
            stack.push_back({node, attribute + 1});
        } else if (IsQuestionOn(*node, attribute)) {
            auto it = node->answers.find(value);
            if (it != node->answers.end()) {
                stack.push_back({it->second.get(), attribute + 1});
            } else {
                // A new attribute value gets a copy of the subtree for other values, so walking
                // that subtree stands in for walking the copy.
                growth = SaturatingAdd(growth, entry + EstimateBytes(*node->defaultAnswer));
                stack.push_back({node->defaultAnswer.get(), attribute + 1});
            }
        } else {
            // A new question above the node, which is copied twice.
            std::size_t size = EstimateBytes(*node);
            // Worked: a node of estimated size 500 that asks about a later attribute, with value
            // "cl" here, adds kValueNodeBytes + 98 + 1000.
            growth = SaturatingAdd(growth, SaturatingAdd(kValueNodeBytes + entry, 2 * size));
            stack.push_back({node, attribute + 1});
        }
    }
    return growth;
}

}  // namespace

Setting::Setting(std::string_view name, std::string_view defaultText, const Context& context)
    : name_(name), root_(ValueNode::MakeAnswer(std::string(defaultText))), context_(context) {
    // Registration fails when the name is taken; remembering the result keeps the destructor from
    // removing the first setting's entry.
    registered_ = detail::RegisterSetting(*this);
    if (ReadsEnvironment(name_)) {
        // The variable keeps the spelling the setting was declared with, even though the list
        // above is matched without regard to case.
        std::string variable = "QOR." + name_;
        // An unset variable leaves the default text; a variable that is set but empty replaces it
        // with "".
        if (const char* value = std::getenv(variable.c_str())) {
            root_->answer = value;
        }
    }
}

// registered_ stays false here, so destroying the copy leaves the original's registry entry alone.
Setting::Setting(const Setting& other, const Context& context)
    : name_(other.name_), root_(other.root_->Clone()), context_(other.context_) {
    Specialize(context);
}

Setting::~Setting() {
    if (registered_) {
        detail::UnregisterSetting(*this);
    }
}

void Setting::CopyValuesFrom(const Setting& other) {
    // Cloning before any member changes means a throwing Clone leaves this setting as it was, and
    // copying from itself still works.
    auto root = other.root_->Clone();
    context_ = other.context_;
    root_ = std::move(root);
}

const std::string& Setting::GetName() const {
    return name_;
}

bool Setting::IsFixed() const {
    return root_->isFixed;
}

// At each question, the query's value for that attribute picks the matching subtree (compared
// without regard to case), the default subtree for an unlisted value, or the bottom subtree for an
// empty one. The returned reference points into the tree and may not survive a later change to it.
const std::string& Setting::Lookup(const Context& query) const {
    RUK_ASSERT(context_.Intersects(query));
    const ValueNode* node = root_.get();
    while (!node->isFixed) {
        const std::string& value = query.Attribute(static_cast<std::size_t>(node->question));
        if (value.empty()) {
            node = node->bottomAnswer.get();
        } else {
            auto it = node->answers.find(value);
            node = it != node->answers.end() ? it->second.get() : node->defaultAnswer.get();
        }
    }
    return node->answer;
}

void Setting::SetValue(std::string_view text, const Context& context) {
    const std::size_t current = EstimateBytes(*root_);
    // A tree already at or above the limit leaves no room, so any SetValue whose estimate is above
    // zero throws.
    const std::size_t room = current < kMaxValueTreeBytes ? kMaxValueTreeBytes - current : 0;
    // The estimate is taken before anything changes, so a refused SetValue leaves the tree intact.
    if (EstimateSetValueGrowth(*root_, text.size(), context, room) > room) {
        throw Utility::ValueError("Too many context-dependent values for setting " + name_);
    }

    struct Step {
        ValueNode* node;
        std::size_t attribute;
    };
    // Worked: a fixed "a" given "b" for tool "cl" alone becomes a question on the tool attribute,
    // with "cl" answering "b" and the default and bottom subtrees still answering "a".
    std::vector<Step> stack{{root_.get(), 0}};
    while (!stack.empty()) {
        auto [node, attribute] = stack.back();
        stack.pop_back();
        // Empty attributes above fan out to every leaf they cover, so a value for a wide context
        // overwrites every narrower value beneath it.
        if (attribute == kAttributeCount) {
            node->BecomeAnswer(std::string(text));
            continue;
        }
        const std::string& value = context.Attribute(attribute);
        if (value.empty()) {
            // The context leaves this attribute open, so the text must reach every subtree of a
            // question on it, including the one for an empty attribute.
            if (IsQuestionOn(*node, attribute)) {
                for (auto& [key, child] : node->answers) {
                    stack.push_back({child.get(), attribute + 1});
                }
                stack.push_back({node->defaultAnswer.get(), attribute + 1});
                stack.push_back({node->bottomAnswer.get(), attribute + 1});
            } else {
                stack.push_back({node, attribute + 1});
            }
            continue;
        }
        // After this conversion, the question branch below always applies.
        if (node->isFixed) {
            // The answer becomes a question on this attribute that still
            // answers the old text for every value.
            std::string old = std::move(node->answer);
            node->answer.clear();
            node->isFixed = false;
            node->question = static_cast<std::int32_t>(attribute);
            node->defaultAnswer = ValueNode::MakeAnswer(old);
            node->bottomAnswer = ValueNode::MakeAnswer(std::move(old));
        }
        if (IsQuestionOn(*node, attribute)) {
            auto it = node->answers.find(value);
            if (it == node->answers.end()) {
                // A value not seen before starts as a copy of the subtree for other values, so
                // queries for it read what they read before, except where the walk below changes
                // its leaves.
                it = node->answers.emplace(value, node->defaultAnswer->Clone()).first;
            }
            stack.push_back({it->second.get(), attribute + 1});
        } else {
            // The node asks about a later attribute: put a question on this
            // one above it, with the old node for other values and for none.
            RUK_ASSERT(static_cast<std::size_t>(node->question) > attribute);
            // Moving the old content out lets *node be reset in place, so the parent's pointer to
            // it now leads to the new question.
            auto old = std::make_unique<ValueNode>(std::move(*node));
            *node = ValueNode();
            node->isFixed = false;
            node->question = static_cast<std::int32_t>(attribute);
            // The bottom subtree and the new value's subtree are both copies, and only the latter
            // is descended into. Queries that leave this attribute empty or give another value
            // keep the old values.
            node->bottomAnswer = old->Clone();
            node->defaultAnswer = std::move(old);
            auto& subtree = node->answers[std::string(value)];
            subtree = node->defaultAnswer->Clone();
            stack.push_back({subtree.get(), attribute + 1});
        }
    }
}

void Setting::Specialize(const Context& context) {
    context_.MergeFrom(context);
    std::vector<ValueNode*> stack{root_.get()};
    while (!stack.empty()) {
        ValueNode* node = stack.back();
        stack.pop_back();
        if (node->isFixed) {
            continue;
        }
        // A question on an attribute the context leaves empty is kept, and all of its subtrees are
        // narrowed in turn.
        const std::string& value = context.Attribute(static_cast<std::size_t>(node->question));
        if (value.empty()) {
            for (auto& [key, child] : node->answers) {
                stack.push_back(child.get());
            }
            stack.push_back(node->defaultAnswer.get());
            stack.push_back(node->bottomAnswer.get());
            continue;
        }
        // Only the values for this attribute value remain; the node takes
        // the chosen subtree's place and is looked at again.
        auto it = node->answers.find(value);
        // The chosen subtree moves into a local owner before *node is overwritten, because that
        // assignment destroys the node's subtrees, the chosen one among them. The other subtrees,
        // the bottom one included, are dropped.
        std::unique_ptr<ValueNode> chosen =
            it != node->answers.end() ? std::move(it->second) : std::move(node->defaultAnswer);
        *node = std::move(*chosen);
        // The node now holds the chosen subtree, which may itself ask about a later attribute that
        // the context also fixes.
        stack.push_back(node);
    }
}

bool Setting::GetBool(const Context& query) const {
    const std::string& text = Lookup(query);
    if (auto flag = ParseBoolText(text)) {
        return *flag;
    }
    // The ValueError is built only for its message and is never thrown. With tool "cl" and setting
    // "Opt", the reported line begins "cl: setting Opt: ".
    Utility::ValueError error("Expected a flag value, found '" + text + "'");
    const std::string& tool = query.Attribute(Context::kToolSlot);
    ReportDiagnostic((tool.empty() ? std::string("Configuration") : tool) + ": setting " + name_ +
                     ": " + error.what());
    return false;
}

std::int64_t Setting::GetNumber(const Context& query) const {
    return ParseNumberText(Lookup(query), name_);
}

NumberSet Setting::GetNumberSet(const Context& query) const {
    return ParseNumberSetText(Lookup(query), name_);
}

std::string Setting::GetText(const Context& query) const {
    return Lookup(query);
}

std::vector<std::string> Setting::GetList(const Context& query, bool expandResponseFiles) const {
    return SplitListText(Lookup(query), expandResponseFiles);
}

}  // namespace Qor::Configuration
