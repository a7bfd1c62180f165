// Attributing a use of an access path to the tracked parameter it reaches.
#include <algorithm>

#include "cfg/symbol/ConstFacts.h"
#include "cfg/symbol/Symbol.h"
#include "extensions/ombrix/foundation/FoundationProfileXtension.h"
#include "qorx/LocationList.h"
#include "qorx/PathState.h"

namespace Qor::Ombrix {
namespace {

bool SharesAnId(const std::set<std::uint64_t>& a, const std::set<std::uint64_t>& b) {
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i < *j) {
            ++i;
        } else if (*j < *i) {
            ++j;
        } else {
            return true;
        }
    }
    return false;
}

// Whether a write to `path`, a path that `param` reaches directly, writes the
// object the parameter points to as a pointer to const would forbid: not
// when the path goes on through a `mutable` member or through a pointer
// stored in that object (constness does not pass a stored pointer).
bool WritesPointee(const TrackedParam& param, Qorx::PathExpr path) {
    for (Qorx::PathExpr step = path; step.IsValid() && step != param.derefPath;
         step = step.GetParent()) {
        if (step == param.path) {
            return true;
        }
        const IR::Symbol* field = step.Field();
        const Qorx::PathExpr parent = step.GetParent();
        if (field != nullptr && IR::ConstFacts::Has(field, IR::ConstFacts::kMutable)) {
            return false;
        }
        // A dereference below the pointee: through a pointer held in it.
        // (Paths are interned, so a dereference step is the one its parent
        // makes again.)
        if (field == nullptr && parent.IsValid() && parent != param.path &&
            parent.Deref(step.Type(), true) == step) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::set<std::uint64_t> FoundationProfileXtension::BuildAliasSet(Qorx::PathState* state,
                                                                 Qorx::PathExpr path) {
    std::set<std::uint64_t> ids;
    if (state == nullptr) {
        return ids;
    }
    for (Qorx::PathExpr q = path; q.IsValid(); q = q.GetParent()) {
        Utility::RefPtr<Qorx::LocationList> aliases;
        state->GetAliases(aliases, q);
        if (!aliases) {
            continue;
        }
        const std::size_t count = aliases->Count();
        for (std::size_t i = 0; i < count; ++i) {
            ids.insert(aliases->Get(i));
        }
    }
    return ids;
}

bool FoundationProfileXtension::MarkUse(Qorx::PathState* state, Qorx::PathExpr path,
                                        std::uint32_t kind) {
    if (!path.IsValid()) {
        return false;
    }
    const IR::Symbol* root = path.Root();
    if (root != nullptr && root->GetKind() == IR::SymbolKind::Parameter) {
        for (TrackedParam& param : trackedParams) {
            if (path == param.derefPath || param.path.IsPrefixOf(path)) {
                param.uses |= WritesPointee(param, path) ? kind : kind & ~Write;
                return true;
            }
        }
    }
    const std::set<std::uint64_t> aliases = BuildAliasSet(state, path);
    if (aliases.empty()) {
        return false;
    }
    for (TrackedParam& param : trackedParams) {
        if (SharesAnId(param.aliasSet, aliases)) {
            param.uses |= kind;
            return true;
        }
    }
    return false;
}

}  // namespace Qor::Ombrix
