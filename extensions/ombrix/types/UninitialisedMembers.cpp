/*
 * Tracks which fields a constructor still has to initialise. CtorMembers fixes the field list once
 * per function and gives each field an ordinal. MemberSet stores a subset as 64-bit words indexed
 * by those ordinals, held behind a shared pointer so that nodes carrying an equal set share one
 * buffer; All, Union and Without return a new or shared set and never change one in place.
 * Ordinals are meaningful only against the CtorMembers they came from, so that object must stay
 * unchanged while sets built from it are in use.
 */
#include "extensions/ombrix/types/UninitialisedMembers.h"

#include <algorithm>
#include <bit>
#include <string_view>

#include "cfg/cfg/Cfg.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/Type.h"
#include "extensions/ombrix/DefectIds.h"
#include "extensions/ombrix/DefectReport.h"
#include "extensions/ombrix/HelpLink.h"
#include "extensions/ombrix/types/StatelessTypes.h"
#include "qorx/Format.h"

namespace Qor::Ombrix {

namespace {

constexpr std::uint32_t kConstructorFunctionKind = 2;
constexpr std::string_view kVirtualTablePointerName = "{vfptr}";

// Argument: the member's display name.
const Qorx::WideString& UninitialisedMemberFormat() {
    static const Qorx::WideString format =
        WithRuleLink(u"Variable '%s' is uninitialized. Always initialize a member variable. ",
                     u"type.6", HelpLinks::Type6);
    return format;
}

// The class whose constructor `function` is, from its this-pointer; null when
// the type does not tell.
const IR::Type* ConstructedClass(const IR::Symbol& function) {
    const IR::Type* type = function.GetType();
    // With no parameter types, the class is taken as unknown and no members are collected.
    if (type == nullptr || type->GetParameterTypes().size() == 0) {
        return nullptr;
    }
    const IR::Type* thisType = type->GetThisType();
    if (thisType == nullptr || !thisType->IsPointer()) {
        return nullptr;
    }
    return thisType->GetPointee();
}

}  // namespace

bool CtorMembers::IsConstructor(const IR::Cfg& cfg) {
    const IR::Symbol* function = cfg.GetSymbol();
    return function != nullptr && function->GetFunctionKind() == kConstructorFunctionKind;
}

void CtorMembers::Collect(const IR::Cfg& cfg) {
    Clear();
    if (!IsConstructor(cfg)) {
        return;
    }
    const IR::Type* constructed = ConstructedClass(*cfg.GetSymbol());
    if (constructed == nullptr) {
        return;
    }
    // For a union the set is kept whole, and Without clears it entirely once any one alternative
    // is written.
    oneActive_ = constructed->IsUnion();
    for (IR::Symbol* field : constructed->GetFields()) {
        // An object of a class without data has nothing to initialise.
        if (field != nullptr &&
            field->GetName().find(kVirtualTablePointerName) == std::string_view::npos &&
            !IsStateless(field->GetType())) {
            members_.push_back(field);
        }
    }
    // Sorting by pointer and removing repeats makes the ordinals follow the pointer order that
    // List reports in; a field listed twice gets a single ordinal.
    std::sort(members_.begin(), members_.end(), std::less<>());
    members_.erase(std::unique(members_.begin(), members_.end()), members_.end());
    ordinals_.reserve(members_.size());
    for (std::size_t i = 0; i < members_.size(); ++i) {
        ordinals_.emplace(members_[i], i);
    }
}

std::size_t CtorMembers::OrdinalOf(const IR::Symbol* member) const {
    auto found = ordinals_.find(member);
    return found == ordinals_.end() ? kNone : found->second;
}

void CtorMembers::Clear() {
    // Assigning fresh containers (not `= {}`, which keeps the storage).
    members_ = std::vector<IR::Symbol*>();
    ordinals_ = std::unordered_map<const IR::Symbol*, std::size_t>();
    oneActive_ = false;
}

MemberSet MemberSet::All(const CtorMembers& members) {
    const std::size_t count = members.Size();
    if (count == 0) {
        return MemberSet();
    }
    // The word count is rounded up, so 70 members need (70 + 63) / 64 = 2 words, with every bit
    // set to start.
    auto bits = std::make_shared<Bits>((count + 63) / 64, ~std::uint64_t{0});
    if (count % 64 != 0) {
        // Clears the bits past the last ordinal: 70 members give a last word of (1 << 6) - 1,
        // which has six set bits. A count that is a multiple of 64 keeps the full word.
        bits->back() = (std::uint64_t{1} << (count % 64)) - 1;
    }
    return MemberSet(std::move(bits));
}

MemberSet MemberSet::Union(const MemberSet& a, const MemberSet& b) {
    // An empty b, or the very same buffer, adds nothing, so a is returned and its buffer is
    // shared.
    if (b.bits_ == nullptr || a.bits_ == b.bits_) {
        return a;
    }
    if (a.bits_ == nullptr) {
        return b;
    }
    const Bits& x = *a.bits_;
    const Bits& y = *b.bits_;
    auto united = std::make_shared<Bits>(std::max(x.size(), y.size()), 0);
    bool sameAsA = true;
    bool sameAsB = true;
    for (std::size_t i = 0; i < united->size(); ++i) {
        const std::uint64_t wx = i < x.size() ? x[i] : 0;
        const std::uint64_t wy = i < y.size() ? y[i] : 0;
        (*united)[i] = wx | wy;
        // Tracks whether the union equals one of the inputs, so that an equal result shares that
        // input's buffer instead of the new one; for example {0, 1} with {1} returns a.
        sameAsA = sameAsA && (wx | wy) == wx;
        sameAsB = sameAsB && (wx | wy) == wy;
    }
    if (sameAsA) {
        return a;
    }
    if (sameAsB) {
        return b;
    }
    return MemberSet(std::move(united));
}

MemberSet MemberSet::Without(std::span<IR::Symbol* const> removed,
                             const CtorMembers& members) const {
    if (bits_ == nullptr || removed.empty()) {
        return *this;
    }
    if (members.IsUnion()) {
        // Writing any alternative initialises the union.
        for (IR::Symbol* member : removed) {
            if (members.OrdinalOf(member) != CtorMembers::kNone) {
                return MemberSet();
            }
        }
        return *this;
    }
    // The copy is made lazily, on the first bit actually cleared, so removing members that are not
    // in the set shares this buffer. Once the copy exists, later checks read it.
    std::shared_ptr<Bits> copy;
    for (IR::Symbol* member : removed) {
        const std::size_t ordinal = members.OrdinalOf(member);
        if (ordinal == CtorMembers::kNone) {
            continue;
        }
        const std::size_t word = ordinal / 64;
        const std::uint64_t bit = std::uint64_t{1} << (ordinal % 64);
        const Bits& current = copy ? *copy : *bits_;
        if (word >= current.size() || (current[word] & bit) == 0) {
            continue;
        }
        if (!copy) {
            copy = std::make_shared<Bits>(*bits_);
        }
        (*copy)[word] &= ~bit;
    }
    if (!copy) {
        return *this;
    }
    // An all-zero result becomes the null empty set. This keeps the rule that a held buffer is
    // never all zero, which IsEmpty relies on.
    if (std::all_of(copy->begin(), copy->end(), [](std::uint64_t w) { return w == 0; })) {
        return MemberSet();
    }
    return MemberSet(std::move(copy));
}

std::vector<IR::Symbol*> MemberSet::List(const CtorMembers& members) const {
    std::vector<IR::Symbol*> list;
    if (bits_ == nullptr) {
        return list;
    }
    const Bits& bits = *bits_;
    for (std::size_t word = 0; word < bits.size(); ++word) {
        std::uint64_t w = bits[word];
        while (w != 0) {
            // countr_zero finds the lowest set bit and w &= w - 1 clears it, so ordinals come out
            // in ascending order; bit 3 of word 1 is ordinal 67.
            const std::size_t ordinal = word * 64 + static_cast<std::size_t>(std::countr_zero(w));
            w &= w - 1;
            // Ordinals at or beyond Size are skipped rather than read through At.
            if (ordinal < members.Size()) {
                list.push_back(members.At(ordinal));
            }
        }
    }
    return list;
}

void ReportUninitialisedMembers(Qorx::AnalysisExtension& extension, IR::CfgNode* entry,
                                const MemberSet& uninitialised, const CtorMembers& members) {
    for (IR::Symbol* member : uninitialised.List(members)) {
        const Qorx::WideString name = Qorx::Widen(member->GetDisplayName());
        const Qorx::WideString message =
            Qorx::Format(UninitialisedMemberFormat().c_str(), name.c_str());
        ReportDefect(extension, entry, DefectIds::MemberUninit, message);
    }
}

}  // namespace Qor::Ombrix
