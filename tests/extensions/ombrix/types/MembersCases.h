#pragma once

// Cases of members a constructor leaves uninitialised.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cfg/symbol/Symbol.h"
#include "qorx/AllocatorTesting.h"
#include "tests/extensions/ombrix/support/CheckerCases.h"
#include "tests/extensions/ombrix/support/CheckerHost.h"
#include "tests/extensions/ombrix/support/FunctionBuilder.h"
#include "tests/extensions/ombrix/support/Messages.h"

namespace Qor::Ombrix::Testing::Members {

using IR::Operator;

inline Report Uninitialised(const IR::CfgNode* entry, const IR::Symbol* member) {
    return Report{entry, 26495,
                  RuleMessage(Wide("Variable '" + std::string(member->GetDisplayName()) +
                                   "' is uninitialized. Always initialize a member variable. "),
                              u"type.6", 620422)};
}

// The reports for `members` at the entry, in the order of their symbols' addresses.
inline std::vector<Report> MembersInSymbolOrder(FunctionBuilder& b,
                                                std::vector<IR::Symbol*> members) {
    std::sort(members.begin(), members.end(), std::less<>());
    std::vector<Report> reports;
    for (IR::Symbol* member : members) {
        reports.push_back(Uninitialised(b.Graph().GetEntry(), member));
    }
    return reports;
}

// class Widget { int a; int b; }, and its constructor under construction.
struct Widget {
    explicit Widget(FunctionBuilder& b)
        : type(b.Class("Widget", 8)),
          a(b.Field(type, "a", b.Int())),
          b_(b.Field(type, "b", b.Int())) {
        b.MakeConstructorOf(type);
    }
    IR::Type* type;
    IR::Symbol* a;
    IR::Symbol* b_;
};

inline IR::Expression* SetMember(FunctionBuilder& b, IR::Symbol* member, std::int64_t value = 0) {
    return b.Assign(b.ThisMember(member), b.Const(value));
}

}  // namespace Qor::Ombrix::Testing::Members

namespace Qor::Ombrix::Testing {

// Tables of small functions and the type checker's reports of uninitialised members.
std::vector<CheckerCase> UninitialisedMemberCases();
std::vector<CheckerCase> ClassMemberCases();
std::vector<CheckerCase> ConstructorKindCases();

}  // namespace Qor::Ombrix::Testing
