/*
 * Maps attribute names to the fifteen slots of a Context through two case-insensitive tables,
 * built once from kAttributeNames: one for class slots and one for instance slots. Set writes
 * through those tables, while MergeFrom, Intersects and IsEmpty treat an empty slot as
 * unspecified. Two contexts intersect when no slot is specified in both with different text, which
 * is why class slots store the table's own spelling.
 */
#include "cfg/configuration/Context.h"

#include <map>
#include <string>

#include "cfg/configuration/CaseInsensitive.h"
#include "cfg/configuration/Diagnostics.h"
#include "utility/Assert.h"

namespace Qor::Configuration {

namespace {

using SlotTable = std::map<std::string, std::size_t, CaseInsensitiveLess>;

struct AttributeName {
    const char* name;
    // -1 keeps the name out of the class table; only Tool uses it.
    int classSlot;  // -1: none
    int instanceSlot;
};

// "Checker" and "Rule" are the framework's own names in class 1 for telling
// checkers and their rules apart; they are not meant for users.
constexpr AttributeName kAttributeNames[] = {
    {"Machine", 0, 8},   {"Inference", 0, 8}, {"Patterns", 1, 9},    {"Checker", 1, 9},
    {"Rule", 1, 9},      {"VA", 2, 10},       {"SSM", 2, 10},        {"FSM", 2, 10},
    {"CFGPool", 2, 10},  {"Binary", 3, 11},   {"Generation", 3, 11}, {"File", 4, 12},
    {"Function", 5, 13}, {"Line", 6, 14},     {"Tool", -1, 7},
};

SlotTable BuildTable(bool classSlots) {
    SlotTable table;
    for (const auto& entry : kAttributeNames) {
        // For example, "Function" goes to slot 5 in the class table and to slot 13 in the instance
        // table.
        int slot = classSlots ? entry.classSlot : entry.instanceSlot;
        if (slot >= 0) {
            table.emplace(entry.name, static_cast<std::size_t>(slot));
        }
    }
    return table;
}

const SlotTable& ClassTable() {
    // A function-local static, built once on first use.
    static const SlotTable table = BuildTable(true);
    return table;
}

const SlotTable& InstanceTable() {
    static const SlotTable table = BuildTable(false);
    return table;
}

std::optional<std::size_t> Find(const SlotTable& table, std::string_view name) {
    auto it = table.find(name);
    if (it == table.end()) {
        return std::nullopt;
    }
    return it->second;
}

// The table's own spelling of `name`, so that "function" and "Function" put
// the same text in the class slot and contexts written either way intersect.
std::string CanonicalClassName(std::string_view name) {
    auto it = ClassTable().find(name);
    return it == ClassTable().end() ? std::string(name) : it->first;
}

// Both tables come into being with the library.
[[maybe_unused]] const bool kTablesReady = (ClassTable(), InstanceTable(), true);

}  // namespace

std::optional<std::size_t> ClassSlotOf(std::string_view name) {
    return Find(ClassTable(), name);
}

std::optional<std::size_t> InstanceSlotOf(std::string_view name) {
    return Find(InstanceTable(), name);
}

Context::Context(std::string_view name, std::string_view value) {
    Set(name, value);
}

void Context::MergeFrom(const Context& other) {
    for (std::size_t i = 0; i < kAttributeCount; ++i) {
        // Empty attributes of other leave this context's attributes untouched, so merging never
        // clears a slot.
        if (!other.attributes_[i].empty()) {
            attributes_[i] = other.attributes_[i];
        }
    }
}

void Context::Set(std::string_view name, std::int64_t number) {
    Set(name, std::to_string(number));
}

void Context::Set(std::string_view name, std::string_view value) {
    auto classSlot = ClassSlotOf(name);
    auto instanceSlot = InstanceSlotOf(name);
    if (classSlot) {
        // The class slot is set even when value is empty.
        attributes_[*classSlot] = CanonicalClassName(name);
    }
    if (instanceSlot) {
        // An empty value keeps any earlier instance text: after Set("Function", "f"),
        // Set("function", "") leaves "f" in slot 13 and "Function" in slot 5.
        if (!value.empty()) {
            attributes_[*instanceSlot] = std::string(value);
        }
    } else {
        // Reached only for names in neither table, since every class-slot name also has an
        // instance slot, so nothing has changed at this point.
        ReportDiagnostic("Class " + std::string(name) + " has no instance attribute.");
    }
}

void Context::Clear() {
    for (auto& attribute : attributes_) {
        attribute.clear();
    }
}

const std::string& Context::Attribute(std::size_t index) const {
    RUK_ASSERT(index < kAttributeCount);
    return attributes_[index];
}

std::optional<std::string_view> Context::Get(std::size_t index) const {
    const std::string& text = Attribute(index);
    if (text.empty()) {
        return std::nullopt;
    }
    return std::string_view(text);
}

bool Context::Intersects(const Context& other) const {
    for (std::size_t i = 0; i < kAttributeCount; ++i) {
        // The comparison is exact and case-sensitive, so instance texts "f" and "F" do not
        // intersect, while an all-empty context intersects every context.
        if (!attributes_[i].empty() && !other.attributes_[i].empty() &&
            attributes_[i] != other.attributes_[i]) {
            return false;
        }
    }
    return true;
}

bool Context::IsEmpty() const {
    for (const auto& attribute : attributes_) {
        if (!attribute.empty()) {
            return false;
        }
    }
    return true;
}

}  // namespace Qor::Configuration
