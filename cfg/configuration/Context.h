#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Qor::Configuration {

// The situation a setting is asked about or given a value for: fifteen
// attribute texts, empty meaning "not specified".
//
// Slots 0 to 6 are class slots (which kind of analysis, which file-level
// entity kind, ...), slot 7 names the tool, and slots 8 to 14 are the
// instance slots of classes 0 to 6 (instance slot = class slot + 8): the class
// slot of "Function" holds the text "Function", its instance slot the name of
// the function.
//
// Attribute names are looked up without regard to case:
//   Machine, Inference         class 0, instance 8
//   Patterns, Checker, Rule    class 1, instance 9
//   VA, SSM, FSM, CFGPool      class 2, instance 10
//   Binary, Generation         class 3, instance 11
//   File                       class 4, instance 12
//   Function                   class 5, instance 13
//   Line                       class 6, instance 14
//   Tool                       no class slot, instance 7
class Context {
public:
    static constexpr std::size_t kAttributeCount = 15;
    static constexpr std::size_t kClassSlotCount = 7;
    static constexpr std::size_t kToolSlot = 7;
    static constexpr std::size_t kInstanceOffset = 8;

    Context() = default;
    Context(const Context&) = default;
    Context& operator=(const Context&) = default;
    // The context with the one attribute `name` (see Set).
    Context(std::string_view name, std::string_view value);
    virtual ~Context() = default;

    // Copies every non-empty attribute of `other` over this one.
    virtual void MergeFrom(const Context& other);
    // Set(name, the number in decimal).
    virtual void Set(std::string_view name, std::int64_t number);
    // A name with a class slot puts the name (spelt as in the table) there; a name with an
    // instance slot puts `value` there when `value` is not empty. A name that
    // is in neither table changes nothing (a notice is reported).
    virtual void Set(std::string_view name, std::string_view value);
    // Makes all fifteen attributes empty.
    virtual void Clear();
    // The attribute at `index`, or nothing when it is empty. An index of 15 or
    // more is an internal-consistency failure (RukException).
    virtual std::optional<std::string_view> Get(std::size_t index) const;
    // True unless some attribute is non-empty in both contexts with different
    // texts (compared exactly).
    virtual bool Intersects(const Context& other) const;

    // The attribute at `index` as stored (empty when not specified). Same
    // precondition as Get.
    const std::string& Attribute(std::size_t index) const;
    bool IsEmpty() const;
    bool operator==(const Context& other) const { return attributes_ == other.attributes_; }

private:
    std::array<std::string, kAttributeCount> attributes_;
};

// The two attribute tables. Return the slot of `name` (case-insensitive), or
// nothing when the name has no such slot.
std::optional<std::size_t> ClassSlotOf(std::string_view name);
std::optional<std::size_t> InstanceSlotOf(std::string_view name);

}  // namespace Qor::Configuration
