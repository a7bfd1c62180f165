#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace Qor::IR {
class Cfg;
class CfgNode;
class Symbol;
}  // namespace Qor::IR

namespace Qor::Qorx {
class AnalysisExtension;
}  // namespace Qor::Qorx

namespace Qor::Ombrix {

// The fields a constructor must initialise, as an ordered set (ascending
// pointer order). Each member has an ordinal, its position in that order.
class CtorMembers {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Whether the graph's function is a constructor (function kind 2).
    static bool IsConstructor(const IR::Cfg& cfg);
    // Replaces the set with the fields of the class that the constructor of
    // `cfg` builds: the pointee of its method type's this-pointer (which must
    // be a pointer, not a reference), less any field whose name contains
    // "{vfptr}" and any field of a type without data (IsStateless). Empty
    // when the function is no constructor or its type does not say which
    // class it builds.
    void Collect(const IR::Cfg& cfg);
    // Whether the class is a union: one written alternative initialises it.
    bool IsUnion() const { return oneActive_; }

    bool IsEmpty() const { return members_.empty(); }
    std::size_t Size() const { return members_.size(); }
    IR::Symbol* At(std::size_t ordinal) const { return members_[ordinal]; }
    // The ordinal of `member`, or kNone when it is not in the set.
    std::size_t OrdinalOf(const IR::Symbol* member) const;
    // Empties the set and releases its storage.
    void Clear();

private:
    std::vector<IR::Symbol*> members_;
    std::unordered_map<const IR::Symbol*, std::size_t> ordinals_;
    bool oneActive_ = false;
};

// An immutable subset of the constructor members, shared between the nodes
// that carry the same set. The default value is the empty set.
class MemberSet {
public:
    MemberSet() = default;

    // Every member of `members`.
    static MemberSet All(const CtorMembers& members);

    bool IsEmpty() const { return bits_ == nullptr; }
    // The union of two sets (shares one of them when it holds the other).
    static MemberSet Union(const MemberSet& a, const MemberSet& b);
    // This set less the listed members (symbols outside the set are ignored);
    // shares this set when nothing is taken away. For a union, any listed
    // member takes away every member.
    MemberSet Without(std::span<IR::Symbol* const> removed, const CtorMembers& members) const;
    // The members of the set in ascending ordinal (pointer) order.
    std::vector<IR::Symbol*> List(const CtorMembers& members) const;

private:
    using Bits = std::vector<std::uint64_t>;
    explicit MemberSet(std::shared_ptr<const Bits> bits) : bits_(std::move(bits)) {}

    // Null for the empty set; never points at all-zero words otherwise.
    std::shared_ptr<const Bits> bits_;
};

// Reports 26495 at `entry` for every member of `uninitialised`, in set order:
// "Variable '<display name>' is uninitialized. Always initialize a member
// variable. (type.6: <help address>)". No location test is made.
void ReportUninitialisedMembers(Qorx::AnalysisExtension& extension, IR::CfgNode* entry,
                                const MemberSet& uninitialised, const CtorMembers& members);

}  // namespace Qor::Ombrix
