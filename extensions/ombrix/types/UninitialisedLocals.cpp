/*
 * Keeps pending locals as a sorted vector of symbol pointers and reports them. Insert, erase and
 * union keep ascending pointer order with no repeats. ReportPendingLocals turns each pending local
 * into a defect at its recorded declaration node and then empties the set.
 */
#include "extensions/ombrix/types/UninitialisedLocals.h"

#include <algorithm>
#include <iterator>

#include "cfg/symbol/Symbol.h"
#include "extensions/ombrix/DefectIds.h"
#include "extensions/ombrix/DefectReport.h"
#include "extensions/ombrix/HelpLink.h"
#include "extensions/ombrix/types/CastRules.h"
#include "qorx/Format.h"

namespace Qor::Ombrix {

namespace {

// Argument: the local's display name.
const Qorx::WideString& UninitialisedLocalFormat() {
    static const Qorx::WideString format =
        WithRuleLink(u"Variable '%s' is uninitialized. Always initialize an object. ", u"type.5",
                     HelpLinks::Type5);
    return format;
}

}  // namespace

void InsertPending(PendingLocals& pending, IR::Symbol* local) {
    // A binary search finds the first element not below `local`. Inserting there keeps the order,
    // and an equal element at that spot means a repeat, so nothing is added.
    auto position = std::lower_bound(pending.begin(), pending.end(), local, std::less<>());
    if (position == pending.end() || *position != local) {
        pending.insert(position, local);
    }
}

void ErasePending(PendingLocals& pending, IR::Symbol* local) {
    auto position = std::lower_bound(pending.begin(), pending.end(), local, std::less<>());
    if (position != pending.end() && *position == local) {
        pending.erase(position);
    }
}

void UnitePending(PendingLocals& into, const PendingLocals& other) {
    if (other.empty()) {
        return;
    }
    // The union of an empty set with another is just a copy of the other; for example {} with {p,
    // q} becomes {p, q} without a merge.
    if (into.empty()) {
        into = other;
        return;
    }
    PendingLocals united;
    united.reserve(into.size() + other.size());
    // set_union needs both inputs sorted by the same comparison. An element found in both appears
    // once, so {a, c} with {b, c} gives {a, b, c}.
    std::set_union(into.begin(), into.end(), other.begin(), other.end(), std::back_inserter(united),
                   std::less<>());
    into.swap(united);
}

void ReportPendingLocals(Qorx::AnalysisExtension& extension, PendingLocals& pending,
                         const DeclarationNodes& declarationNodes) {
    for (IR::Symbol* local : pending) {
        auto found = declarationNodes.find(local);
        if (found == declarationNodes.end() || found->second == nullptr ||
            !HasUsableLocation(*found->second)) {
            continue;
        }
        const Qorx::WideString name = Qorx::Widen(local->GetDisplayName());
        const Qorx::WideString message =
            Qorx::Format(UninitialisedLocalFormat().c_str(), name.c_str());
        ReportDefect(extension, found->second, DefectIds::VarUseBeforeInit, message);
    }
    pending.clear();
}

}  // namespace Qor::Ombrix
