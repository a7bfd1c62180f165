/*
 * Computes, for one function, which abstract location ids an access path may name. The constructor
 * gives every pointer or reference parameter an object id and stores it as the contents of the
 * parameter's variable. AddExpression records each assignment as a target path plus source paths.
 * Solve grows each location's contents from those assignments, and GetAliases reads paths through
 * the solved contents. Variable locations and parameter objects take ids from the one counter
 * nextId_, so they never collide.
 */
#include "host/paths/AliasAnalysis.h"

#include <algorithm>
#include <iterator>

#include "cfg/cfg/Cfg.h"
#include "cfg/expr/Expression.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/Type.h"
#include "host/paths/ExpressionPaths.h"
#include "host/paths/PathTable.h"

namespace Qor::Host {
namespace {

bool PointsAtSomething(const IR::Symbol* symbol) {
    const IR::Type* type = symbol->GetType();
    return type != nullptr && type->IsPointerOrReference();
}

}  // namespace

// Example: with nextId_ at 1, a first pointer parameter p gets object 1, then LocationOf gives p's
// variable id 2, and contents_[2] becomes {1}. A parameter listed twice keeps its first object.
AliasAnalysis::AliasAnalysis(ExpressionPaths& paths, const IR::Cfg& cfg)
    : paths_(paths), table_(paths.GetTable()) {
    for (const IR::Expression* formal : cfg.GetFormals()) {
        const IR::Symbol* symbol = formal != nullptr ? formal->GetSymbol() : nullptr;
        if (symbol == nullptr || !symbol->IsParameter() || !PointsAtSomething(symbol) ||
            parameterObjects_.contains(symbol)) {
            continue;
        }
        const std::uint64_t object = nextId_++;
        parameterObjects_.emplace(symbol, object);
        contents_[LocationOf(symbol)] = {object};
    }
}

std::uint64_t AliasAnalysis::LocationOf(const IR::Symbol* variable) {
    auto [at, added] = variables_.try_emplace(variable, nextId_);
    if (added) {
        ++nextId_;
    }
    return at->second;
}

// Every node is visited, so nested assignments such as `a = b = c` are each recorded. An
// assignment is dropped when its target has no location or its value yields no source.
void AliasAnalysis::AddExpression(const IR::Expression* root) {
    std::vector<const IR::Expression*> stack;
    if (root != nullptr) {
        stack.push_back(root);
    }
    while (!stack.empty()) {
        const IR::Expression* e = stack.back();
        stack.pop_back();
        for (const IR::Expression* child : e->GetChildren()) {
            if (child != nullptr) {
                stack.push_back(child);
            }
        }
        if (e->GetKind() != IR::Operator::Assign || e->GetChildCount() < 2) {
            continue;
        }
        Assignment assignment{paths_.GetLocation(e->GetChild(0)), {}};
        if (!assignment.target.IsValid()) {
            continue;
        }
        AddSources(e->GetChild(1), assignment.sources);
        if (!assignment.sources.empty()) {
            assignments_.push_back(std::move(assignment));
        }
    }
}

// A subexpression with a pointee contributes that address, and one with a location contributes the
// value stored there; only other subexpressions are descended into. Example: `p + 1` has pointee
// `*p`, so its source is the address of `*p`, which resolves to what p may point to.
void AliasAnalysis::AddSources(const IR::Expression* value, std::vector<Source>& sources) {
    std::vector<const IR::Expression*> stack;
    if (value != nullptr) {
        stack.push_back(value);
    }
    while (!stack.empty()) {
        const IR::Expression* e = stack.back();
        stack.pop_back();
        const ExpressionPaths::Paths& found = paths_.Compute(e);
        if (found.pointee.IsValid()) {
            sources.push_back(Source{found.pointee, true});
        } else if (found.location.IsValid()) {
            sources.push_back(Source{found.location, false});
        } else {
            // A computed value may carry any pointer it was computed from.
            for (const IR::Expression* child : e->GetChildren()) {
                if (child != nullptr) {
                    stack.push_back(child);
                }
            }
        }
    }
}

// Checking inclusion first avoids building a new vector when nothing is new; both inputs must be
// sorted and unique for includes and set_union.
bool AliasAnalysis::Merge(LocationIds& into, const LocationIds& ids) {
    work_ += ids.size();
    if (std::includes(into.begin(), into.end(), ids.begin(), ids.end())) {
        return false;
    }
    LocationIds merged;
    merged.reserve(into.size() + ids.size());
    std::set_union(into.begin(), into.end(), ids.begin(), ids.end(), std::back_inserter(merged));
    work_ += merged.size();
    into = std::move(merged);
    return true;
}

AliasAnalysis::LocationIds AliasAnalysis::Contents(const LocationIds& locations) {
    LocationIds result;
    for (std::uint64_t location : locations) {
        ++work_;
        if (auto found = contents_.find(location); found != contents_.end()) {
            Merge(result, found->second);
        }
    }
    return result;
}

// Steps are gathered from the path up to its root, then replayed outwards from the root; only
// Deref steps change the set, since a field stays part of its object. Example: `p->f` is Root p,
// Deref, Field, giving {location of p}, then its contents {1}, then {1}.
AliasAnalysis::LocationIds AliasAnalysis::Locations(Qorx::PathExpr path) {
    std::vector<const PathStep*> steps;
    for (const PathStep* step = table_.GetStep(path); step != nullptr;
         step = table_.GetStep(step->parent)) {
        steps.push_back(step);
    }
    if (steps.empty() || steps.back()->kind != PathStepKind::Root) {
        return {};
    }
    LocationIds locations{LocationOf(steps.back()->symbol)};
    for (auto step = std::next(steps.rbegin()); step != steps.rend() && !locations.empty();
         ++step) {
        ++work_;
        if ((*step)->kind == PathStepKind::Deref) {
            locations = Contents(locations);
        }
    }
    return locations;
}

// Each pass re-reads every assignment, because its locations depend on contents grown by others.
// Sets only grow over finite ids, so the loop ends. The budget is checked after each assignment.
bool AliasAnalysis::Solve(std::size_t workLimit) {
    bool changed = true;
    while (changed) {
        changed = false;
        for (const Assignment& assignment : assignments_) {
            const LocationIds targets = Locations(assignment.target);
            if (targets.empty()) {
                continue;
            }
            LocationIds values;
            for (const Source& source : assignment.sources) {
                const LocationIds locations = Locations(source.path);
                Merge(values, source.isAddress ? locations : Contents(locations));
            }
            for (std::uint64_t target : targets) {
                changed = Merge(contents_[target], values) || changed;
            }
            if (work_ > workLimit) {
                return false;
            }
        }
    }
    return true;
}

// Example: for parameter p with object 1 at location 2, GetAliases(p) is {1, 2}; after `q = p` a
// local q holds {1}, so `*q` yields {1} and shares id 1 with p.
AliasAnalysis::LocationIds AliasAnalysis::GetAliases(Qorx::PathExpr path) {
    LocationIds aliases = Locations(path);
    const PathStep* step = table_.GetStep(path);
    if (step != nullptr && step->kind == PathStepKind::Root) {
        if (auto found = parameterObjects_.find(step->symbol); found != parameterObjects_.end()) {
            Merge(aliases, {found->second});
        }
    }
    return aliases;
}

}  // namespace Qor::Host
