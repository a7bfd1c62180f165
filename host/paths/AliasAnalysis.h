#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "qorx/PathExpr.h"

namespace Qor::IR {
class Cfg;
class Expression;
class Symbol;
}  // namespace Qor::IR

namespace Qor::Host {

class ExpressionPaths;
class PathTable;

// A simple alias analysis of one function, for the path analysis: which
// abstract locations an access path may name.
//
// Abstract locations: one per variable that paths start from, and one for the
// object each pointer or reference parameter points to on entry. The analysis
// is flow-insensitive and field-insensitive (a field is part of its object):
// it collects every assignment of the function and lets what each location may
// point to grow until nothing changes. A pointer assigned from a parameter,
// from an address derived from it (`&p->f`, `p + 1`, a reference bound to
// `*p`) or from another such pointer may point to the parameter's object.
// Pointers that come from elsewhere (calls, globals read, ...) point to
// nothing known.
//
// GetAliases of a path: the locations its object may be; for a pointer or
// reference parameter itself also the object it points to on entry, so that
// every path that reaches that object through a copy of the pointer shares an
// id with the parameter.
class AliasAnalysis {
public:
    using LocationIds = std::vector<std::uint64_t>;  // sorted, unique

    AliasAnalysis(ExpressionPaths& paths, const IR::Cfg& cfg);

    // Takes in the assignments of one expression tree (every Assign in it).
    void AddExpression(const IR::Expression* root);
    // Solves, spending at most `workLimit` steps (a step: one location id
    // merged or looked at). False when the limit was reached first; the
    // answers are then incomplete and must not be used.
    bool Solve(std::size_t workLimit);
    std::size_t GetWorkDone() const { return work_; }

    // The ids `path` may alias (see above), sorted.
    LocationIds GetAliases(Qorx::PathExpr path);

private:
    struct Source {
        Qorx::PathExpr path;
        // The source is the address of `path`'s object (else the value stored in it).
        bool isAddress;
    };
    struct Assignment {
        Qorx::PathExpr target;
        std::vector<Source> sources;
    };

    std::uint64_t LocationOf(const IR::Symbol* variable);
    // The locations `path`'s object may be.
    LocationIds Locations(Qorx::PathExpr path);
    // What the objects at `locations` may point to.
    LocationIds Contents(const LocationIds& locations);
    void AddSources(const IR::Expression* value, std::vector<Source>& sources);
    // Adds `ids` to `into`; true when it grew.
    bool Merge(LocationIds& into, const LocationIds& ids);

    ExpressionPaths& paths_;
    PathTable& table_;
    std::unordered_map<const IR::Symbol*, std::uint64_t> variables_;
    // Parameter -> the object it points to on entry.
    std::unordered_map<const IR::Symbol*, std::uint64_t> parameterObjects_;
    std::unordered_map<std::uint64_t, LocationIds> contents_;
    std::vector<Assignment> assignments_;
    std::uint64_t nextId_ = 1;
    std::size_t work_ = 0;
};

}  // namespace Qor::Host
