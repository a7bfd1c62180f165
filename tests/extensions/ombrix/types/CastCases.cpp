/*
 * Builds the cast rules' case tables, where each case builds one small function through a
 * FunctionBuilder and returns the reports expected on it. CastKindCases describes one cast per
 * row, and Rows turns each row into a case: it makes a fresh Classes set, wraps the cast in a
 * statement and maps the row's expected id onto the matching Report helper from CastCases.h. The
 * placement, location and C-style tables write their cases out by hand, because those need calls,
 * branches, returns, several statements or nested casts. The same tables feed CastRulesTest and
 * the stored-graph test, which leaves out the cases given kNotStorable.
 */
#include "tests/extensions/ombrix/types/CastCases.h"

#include <string>
#include <vector>

namespace Qor::Ombrix::Testing {

using namespace Casts;

namespace {
// One cast per statement: each entry is (the cast, whether it is reported, with which id).
struct CastRow {
    // Becomes the name of the case built from this row.
    std::string name;
    // Builds the cast under test; it receives the Classes made for the same function, so it can
    // use their types and locals.
    std::function<IR::Expression*(FunctionBuilder&, const Classes&)> cast;
    // Only 26490 to 26493 map to reports in Rows; any other value, 0 included, expects no report
    // at all.
    int expectedId;  // 0: not reported
};

// Each case's lambda captures its row by value, so the cases stay usable after the rows vector, a
// temporary braced list at every call, is gone.
std::vector<CheckerCase> Rows(const std::vector<CastRow>& rows) {
    std::vector<CheckerCase> cases;
    for (const CastRow& row : rows) {
        cases.push_back({row.name, [row](FunctionBuilder& b) {
                             // A fresh Classes per case, because each case builds its own function
                             // and the locals and types must exist in it before the cast refers to
                             // them.
                             Classes c(b);
                             // The cast is the whole statement, so whatever is reported about it
                             // lands on this node.
                             IR::CfgNode* node = b.Statement(row.cast(b, c));
                             std::vector<Report> expected;
                             // The id chooses the report helper; an unmatched id falls to default
                             // and leaves expected empty, which makes the case assert that nothing
                             // is reported.
                             switch (row.expectedId) {
                                 case 26490:
                                     expected.push_back(Reinterpret(node));
                                     break;
                                 case 26491:
                                     expected.push_back(Downcast(node));
                                     break;
                                 case 26492:
                                     expected.push_back(ConstAway(node));
                                     break;
                                 case 26493:
                                     expected.push_back(CStyle(node));
                                     break;
                                 default:
                                     break;
                             }
                             return expected;
                         }});
    }
    return cases;
}
}  // namespace

// Each row pairs one cast with the id it is expected to draw; which operator, operand type, target
// type and CastKind combinations are reported is the whole content of the table.
std::vector<CheckerCase> CastKindCases() {
    using B = FunctionBuilder;
    using C = Classes;
    return Rows({
        {"reinterpret_cast<char*>(p)",
         [](B& b, const C& c) {
             // A pointer to int reinterpreted as a pointer to char: any reinterpret_cast draws
             // 26490.
             return Cast(b, Operator::ReinterpretCast, b.Sym(c.pInt),
                         b.PointerTo(b.Types().GetChar()));
         },
         26490},
        {"static_cast from base pointer to derived pointer",
         [](B& b, const C& c) {
             // Base to Derived is a downcast, since Derived lists Base as its base in Classes.
             return Cast(b, Operator::StaticCast, b.Sym(c.pBase), c.derivedPtr);
         },
         26491},
        {"static_cast from derived pointer to base pointer",
         [](B& b, const C& c) {
             // The upcast in the other direction is expected to pass unreported.
             return Cast(b, Operator::StaticCast, b.Sym(c.pDerived), c.basePtr);
         },
         0},
        {"static_cast from base reference to derived reference",
         [](B& b, const C& c) {
             // References are held to the same rule as pointers: Base& to Derived& is a downcast
             // too.
             IR::Symbol* ref = b.Local("ref", b.ReferenceTo(c.base));
             return Cast(b, Operator::StaticCast, b.Sym(ref), b.ReferenceTo(c.derived));
         },
         26491},
        {"static_cast to a derived class named through an alias",
         [](B& b, const C& c) {
             // The alias has to be seen through to Derived for the downcast to be found; the
             // expected 26491 requires the checker to resolve it.
             IR::Type* alias = b.AliasOf("DerivedAlias", c.derived);
             return Cast(b, Operator::StaticCast, b.Sym(c.pBase), b.PointerTo(alias));
         },
         26491},
        {"static_cast to a base class named through an alias",
         [](B& b, const C& c) {
             // An alias of Base on the target side stays an upcast and is not reported.
             IR::Type* alias = b.AliasOf("BaseAlias", c.base);
             return Cast(b, Operator::StaticCast, b.Sym(c.pDerived), b.PointerTo(alias));
         },
         0},
        {"static_cast between unrelated classes",
         [](B& b, const C& c) { return Cast(b, Operator::StaticCast, b.Sym(c.pOther), c.basePtr); },
         26491},
        {"static_cast from a class pointer to void*",
         [](B& b, const C& c) {
             // A class pointer cast to void* with static_cast is expected to be reported as 26491,
             // like a downcast.
             return Cast(b, Operator::StaticCast, b.Sym(c.pBase), b.PointerTo(b.Void()));
         },
         26491},
        {"static_cast to a pointer to the const-qualified same class",
         [](B& b, const C& c) {
             // Adding const to the same class is neither a downcast nor a change of class, so no
             // report.
             return Cast(b, Operator::StaticCast, b.Sym(c.pBase), b.PointerTo(b.ConstOf(c.base)));
         },
         0},
        {"static_cast<int>(3.5): value conversions are no downcasts",
         [](B& b, const C&) {
             // FloatingPoint replaces the default Pointer kind, which makes this a value
             // conversion that the downcast rule ignores.
             return Cast(b, Operator::StaticCast, b.FloatConst(3.5), b.Int(),
                         CastKind::FloatingPoint);
         },
         0},
        {"(int)d: value conversions are no downcasts",
         [](B& b, const C& c) {
             // The same holds for a C-style cast: with the FloatingPoint kind it is not reported
             // under the C-style rule either.
             return Cast(b, Operator::TypeCast, b.Sym(c.d), b.Int(), CastKind::FloatingPoint);
         },
         0},
        {"static_cast from an integer to a pointer",
         [](B& b, const C& c) { return Cast(b, Operator::StaticCast, b.Sym(c.n), c.basePtr); },
         26491},
        {"static_cast from a pointer to an integer",
         [](B& b, const C& c) { return Cast(b, Operator::StaticCast, b.Sym(c.pBase), b.Int()); },
         26491},
        {"const_cast from pointer to const int to pointer to int",
         [](B& b, const C& c) {
             // The pointee loses its const, which is what 26492 reports.
             return Cast(b, Operator::ConstCast, b.Sym(c.pConstInt), c.intPtr);
         },
         26492},
        {"const_cast from pointer to int to pointer to const int",
         [](B& b, const C& c) {
             // Adding const with const_cast is expected to be allowed.
             return Cast(b, Operator::ConstCast, b.Sym(c.pInt), c.constIntPtr);
         },
         0},
        {"const_cast of a const value to its plain type",
         [](B& b, const C&) {
             IR::Symbol* k = b.Local("k", b.ConstOf(b.Int()));
             // Raw kind on a non-pointer: dropping const from a plain const int value is still
             // reported as casting const away.
             return Cast(b, Operator::ConstCast, b.Sym(k), b.Int(), CastKind::Raw);
         },
         26492},
        {"const_cast adding const to what a const pointer points to",
         [](B& b, const C& c) {
             IR::Symbol* k = b.Local("k", b.ConstOf(c.intPtr));
             // k is a const pointer to int; the target only adds const to the pointee, so dropping
             // k's own top-level const is not reported.
             return Cast(b, Operator::ConstCast, b.Sym(k), c.constIntPtr);
         },
         0},
        {"C-style cast of a const pointer to const int to a pointer to int",
         [](B& b, const C& c) {
             IR::Symbol* k = b.Local("k", b.ConstOf(c.constIntPtr));
             // A C-style cast that removes pointee const draws the C-style id 26493, not the
             // const_cast id 26492.
             return Cast(b, Operator::TypeCast, b.Sym(k), c.intPtr);
         },
         26493},
        {"const_cast removing const from a pointee that is itself a pointer",
         [](B& b, const C& c) {
             IR::Symbol* pp = b.Local("pp", b.PointerTo(b.ConstOf(c.intPtr)));
             // From pointer to (const pointer to int) to pointer to (pointer to int): the const
             // sits on the first pointee, so it is reported.
             return Cast(b, Operator::ConstCast, b.Sym(pp), b.PointerTo(c.intPtr));
         },
         26492},
        {"const_cast removing const two levels deep",
         [](B& b, const C& c) {
             IR::Symbol* pp = b.Local("pp", b.PointerTo(c.constIntPtr));
             // Here the const sits two pointer levels down, under pointer to pointer to const int,
             // and the expected 0 says the checker does not look that deep.
             return Cast(b, Operator::ConstCast, b.Sym(pp), b.PointerTo(c.intPtr));
         },
         0},
        {"const_cast of another cast kind",
         [](B& b, const C& c) {
             // Same types as the reported const_cast row, but with the Widen kind instead of
             // Pointer the case expects no report.
             return Cast(b, Operator::ConstCast, b.Sym(c.pConstInt), c.intPtr, CastKind::Widen);
         },
         0},
        {"C-style cast from pointer to const int to pointer to int",
         [](B& b, const C& c) { return Cast(b, Operator::TypeCast, b.Sym(c.pConstInt), c.intPtr); },
         26493},
        {"C-style cast from base pointer to derived pointer",
         [](B& b, const C& c) { return Cast(b, Operator::TypeCast, b.Sym(c.pBase), c.derivedPtr); },
         26493},
        {"C-style cast from an integer to a pointer",
         [](B& b, const C& c) {
             // An integer turned into a pointer by a C-style cast with the Raw kind is reported
             // under the C-style rule.
             return Cast(b, Operator::TypeCast, b.Sym(c.n), c.intPtr, CastKind::Raw);
         },
         26493},
        {"C-style upcast",
         [](B& b, const C& c) { return Cast(b, Operator::TypeCast, b.Sym(c.pDerived), c.basePtr); },
         0},
        {"implicit and dynamic casts are never reported",
         [](B& b, const C& c) {
             // A dynamic_cast wrapped in an implicit cast to the same derived pointer: neither
             // operator is expected to draw a report.
             IR::Expression* dynamic =
                 b.Expressions().MakeDynamicCast(b.Sym(c.pBase), c.derivedPtr);
             return Cast(b, Operator::ImplicitCast, dynamic, c.derivedPtr);
         },
         0},
    });
}

// One case whose C-style cast both drops const from Base and downcasts to Derived; the expected
// list holds a single CStyle report, not one per reason.
std::vector<CheckerCase> CStyleCastCases() {
    return std::vector<CheckerCase>{
        {"(Derived*) of a pointer to const Base", [](FunctionBuilder& b) {
             Classes c(b);
             // A pointer to const Base, made here because Classes has no such local.
             IR::Symbol* pConstBase = b.Local("pConstBase", b.PointerTo(b.ConstOf(c.base)));
             IR::CfgNode* node =
                 b.Statement(Cast(b, Operator::TypeCast, b.Sym(pConstBase), c.derivedPtr));
             return std::vector<Report>{CStyle(node)};
         }}};
}

// reinterpret is captured by value into the cases; each call makes a new cast expression, so each
// placement below gets a tree of its own.
std::vector<CheckerCase> CastPlacementCases() {
    auto reinterpret = [](FunctionBuilder& b, const Classes& c) {
        return Cast(b, Operator::ReinterpretCast, b.Sym(c.pInt), c.basePtr);
    };
    return std::vector<CheckerCase>{
        {"in a return statement, a branch condition or a call's returned value: not looked at",
         [reinterpret](FunctionBuilder& b) {
             Classes c(b);
             IR::CfgNode* call = b.Call(b.Function("g"));
             // The cast sits in an assignment stored in the call's return node, the place for the
             // call's returned value.
             call->GetReturnNode()->expressions_.push_back(
                 b.Assign(b.Sym(c.pBase), reinterpret(b, c)));
             IR::CfgNode* branch = b.Branch(reinterpret(b, c));
             b.ContinueFrom(branch, 1);
             b.Return(reinterpret(b, c));
             // None of the three placements above is expected to be reported.
             return std::vector<Report>{};
         }},
        {"in an argument of a call: reported at the call",
         [reinterpret](FunctionBuilder& b) {
             Classes c(b);
             // The report goes on the call node itself, since the argument belongs to no statement
             // node of its own.
             IR::CfgNode* call = b.Call(b.Function("g"), {reinterpret(b, c)});
             return std::vector<Report>{Reinterpret(call)};
         }},
        {"in an argument of a call to a function of kind 3: not looked at",
         [reinterpret](FunctionBuilder& b) {
             Classes c(b);
             // A callee of function kind 3 makes the checker skip the call's arguments.
             b.Call(b.Function("unscanned", 3), {reinterpret(b, c)});
             return std::vector<Report>{};
         }},
        {"an indirect call has no callee: its arguments are not looked at",
         [reinterpret](FunctionBuilder& b) {
             Classes c(b);
             b.Call(nullptr, {reinterpret(b, c)});
             return std::vector<Report>{};
         },
         kNotStorable},
        {"call kind 5 takes the callee from the call's target expression",
         [reinterpret](FunctionBuilder& b) {
             Classes c(b);
             // With call kind 5 and no callee, the callee is the symbol pushed onto the call
             // node's expressions; g's call is checked, while the second call's target is a kind 3
             // function and is skipped.
             IR::CfgNode* viaTarget = b.Call(nullptr, {reinterpret(b, c)}, 5);
             viaTarget->expressions_.push_back(b.Sym(b.Function("g")));
             IR::CfgNode* unscanned = b.Call(nullptr, {reinterpret(b, c)}, 5);
             unscanned->expressions_.push_back(b.Sym(b.Function("unscanned", 3)));
             return std::vector<Report>{Reinterpret(viaTarget)};
         },
         kNotStorable},
        {"nested casts: outer first, both at the same node",
         [](FunctionBuilder& b) {
             Classes c(b);
             IR::Expression* inner =
                 Cast(b, Operator::ReinterpretCast, b.Sym(c.pInt), c.derivedPtr);
             // The middle cast is an upcast to Base and draws nothing; the outermost is a downcast
             // and the innermost a reinterpret_cast.
             IR::Expression* outer = Cast(b, Operator::StaticCast, inner, c.basePtr);
             IR::Expression* outermost = Cast(b, Operator::StaticCast, outer, c.derivedPtr);
             IR::CfgNode* node = b.Statement(outermost);
             // Reports at one node come in walk order: the outermost downcast before the inner
             // reinterpret_cast.
             return std::vector<Report>{Downcast(node), Reinterpret(node)};
         }},
        {"an assignment's value before its target",
         [](FunctionBuilder& b) {
             Classes c(b);
             // The target dereferences a reinterpret_cast of pBase to pointer to Derived pointer,
             // while the value is a static_cast downcast.
             IR::Expression* target = b.Unary(
                 Operator::Dereference,
                 Cast(b, Operator::ReinterpretCast, b.Sym(c.pBase), b.PointerTo(c.derivedPtr)),
                 c.derivedPtr);
             IR::Expression* value = Cast(b, Operator::StaticCast, b.Sym(c.pBase), c.derivedPtr);
             IR::CfgNode* node = b.Statement(b.Assign(target, value));
             // Downcast comes first, so the assignment's value is walked before its target.
             return std::vector<Report>{Downcast(node), Reinterpret(node)};
         }},
    };
}

// One function with the same reinterpret_cast placed under several location settings, where only
// the last statement is expected to be reported.
std::vector<CheckerCase> CastLocationCases() {
    return std::vector<CheckerCase>{
        {"no location, an empty file name, compiler-generated code",
         [](FunctionBuilder& b) {
             Classes c(b);
             auto cast = [&] {
                 return Cast(b, Operator::ReinterpretCast, b.Sym(c.pInt), c.basePtr);
             };
             // Neither the statement nor the call argument below has a location, so neither is
             // reported.
             b.UseNoLocation();
             b.Statement(cast());
             b.Call(b.Function("g"), {cast()});
             // A location whose file name is empty counts as unusable too.
             b.UseLocations("");
             b.Statement(cast());
             b.UseLocations("test.cpp");
             // A real file name, but the node is marked compiler-generated, so it is skipped.
             FunctionBuilder::MarkCompilerGenerated(b.Statement(cast()));
             // The only node with a usable location that is not compiler-generated, hence the
             // single expected report.
             IR::CfgNode* reported = b.Statement(cast());
             return std::vector<Report>{Reinterpret(reported)};
         }},
    };
}

}  // namespace Qor::Ombrix::Testing
