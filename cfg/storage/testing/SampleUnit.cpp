/*
 * Builds in-memory units of control-flow graphs for the storage tests, each unit being one graph
 * manager plus graphs held through reference-counted pointers. BuildSampleUnit assembles one graph
 * that reaches across many type kinds, symbol kinds, operators, node kinds and edge shapes, then
 * adds a sequencer graph, an empty graph and a small call loop. BuildManyGraphs repeats the call
 * loop to scale the graph count, and BuildDeepExpression scales expression nesting instead. The
 * Kit helper caches the managers reached from one CfgManager so every builder in a unit shares
 * them. Dump gives a graph's text form, so graphs can be compared as strings.
 */
#include "cfg/storage/testing/SampleUnit.h"

#include <sstream>

#include "cfg/cfg/Location.h"
#include "cfg/expr/ExpressionManager.h"
#include "cfg/suppress/SuppressionManager.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/TypeManager.h"

namespace Qor::IO::Testing {

using namespace Qor::IR;
using Utility::RefPtr;

// The pointers are borrowed from the unit's RefPtrs and stay valid only while the unit holds them.
std::vector<Cfg*> SampleUnit::Graphs() const {
    std::vector<Cfg*> out;
    for (const auto& g : graphs) {
        out.push_back(g.get());
    }
    return out;
}

// Writes the graph's text form into a string stream and returns it, so two graphs can be compared
// by their dumps.
std::string Dump(Cfg* cfg) {
    std::ostringstream out;
    cfg->WriteText(out);
    return out.str();
}

namespace {

// Non-owning pointers to the managers reached from one CfgManager; the unit's manager RefPtr keeps
// them alive.
struct Kit {
    CfgManager* cm;
    TypeManager* tm;
    ExpressionManager* em;
    SymbolManager* globals;
    SymbolManager* types;
    SymbolManager* locals;
    SuppressionManager* sm;
    LocationManager* lm;

    // The initializers run in field order, and globals, types and locals read em and tm, so em and
    // tm must stay declared before them.
    explicit Kit(CfgManager* manager)
        : cm(manager),
          tm(manager->GetTypeManager()),
          em(manager->GetExpressionManager()),
          globals(em->GetGlobalSymbolManager()),
          types(tm->GetSymbolManager()),
          locals(em->GetLocalSymbolManager()),
          sm(manager->GetSuppressionManager()),
          lm(manager->GetLocationManager()) {}

    // An integer constant typed as the manager's int; every small constant in the builders goes
    // through here.
    Expression* Int(std::int64_t v) { return em->MakeIntegerConstant(v, tm->GetInt()); }
    Expression* Sym(Symbol* s) { return em->MakeSymbol(s); }
};

// Builds one function graph that uses a wide spread of types, symbols, expressions, node kinds and
// edge shapes. It then finishes the graph and gives it topological ids.
RefPtr<Cfg> BuildRichGraph(Kit& k) {
    TypeManager& tm = *k.tm;
    ExpressionManager& em = *k.em;
    CfgManager& cm = *k.cm;

    // Types of every kind.
    Type* intT = tm.GetInt();
    Type* ptrInt = tm.MakePointer(TypeKind::Pointer, intT);
    Type* refInt = tm.MakePointer(TypeKind::Reference, intT, 4);
    Type* base = tm.MakeCSU(TypeKind::Class, "class Base");
    tm.SetSize(base, 8);
    Type* s = tm.MakeCSU(TypeKind::Struct, "S");
    tm.SetSize(s, 16);
    Type* ptrS = tm.MakePointer(TypeKind::Pointer, s);
    Type* u = tm.MakeCSU(TypeKind::Union, "U");
    Type* iface = tm.MakeCSU(TypeKind::Interface, "I");
    Type* arr = tm.MakeArray(intT, 10);
    Type* arrS = tm.MakeArray(s, 3);
    Type* constInt = tm.MakeModified(intT, true, false);
    Type* cvS = tm.MakeModified(s, true, true);
    Type* alias = tm.MakeAlias("myint", intT);
    Type* markedAlias = tm.MakeAlias("vec<int>", ptrInt, {}, {});
    Type* aliasOfConst = tm.MakeAlias("cint", constInt);
    Type* e = tm.MakeEnum("enum E", tm.GetUnsignedShort());
    Type* pdm = tm.MakeMemberPointer(TypeKind::PointerToDataMember, 8);
    Type* pmf = tm.MakeMemberPointer(TypeKind::PointerToMemberFunction, 16);
    Type* params[] = {ptrInt, intT};
    Type* fnT = tm.MakeFunction(TypeKind::Function, intT, params);
    Type* methodParams[] = {ptrS, tm.GetDouble()};
    Type* methodT = tm.MakeFunction(TypeKind::Method, tm.GetVoid(), methodParams);
    Type* custom = tm.MakeBuiltin("my_char\0", 1, TypeKind::Char, true);

    // Class bodies.
    Symbol* baseName = base->GetSymbol();
    // The base class is attached by its symbol, not by its type.
    tm.AddBaseClass(s, baseName);
    Symbol* fieldA = k.types->MakeField(s, intT, "a", 0, 4, 5);
    k.types->SetFlagA(fieldA, true);
    Symbol* fieldNext = k.types->MakeField(s, ptrS, "next", 8);
    Symbol* vfptr =
        k.types->MakeField(base, tm.MakePointer(TypeKind::Pointer, tm.GetVoid()), "{vfptr}", 0);
    tm.AddField(s, fieldA);
    tm.AddField(s, fieldNext);
    // Fields are marked known only after both have been added to s; base gets the same treatment
    // after its vfptr field.
    tm.SetFieldsKnown(s, true);
    tm.AddField(base, vfptr);
    tm.SetFieldsKnown(base, true);
    // The method's owner is the symbol of struct s, and it is then registered among s's methods
    // before they are marked known.
    Symbol* method = k.globals->MakeFunction("S::m", methodT, s->GetSymbol());
    k.globals->SetVirtualKind(method, VirtualKind::Override, nullptr);
    k.globals->SetFunctionKind(method, 2);
    k.globals->SetFlagB(method, true);
    tm.AddMethod(s, method);
    tm.SetMethodsKnown(s, true);
    Symbol* qualifier = k.types->MakeTypeSymbol("ns", nullptr, nullptr);
    tm.SetQualifier(u, qualifier);
    Symbol* member1 = k.types->MakeMember(SymbolKind::Member1, "m1", 7);
    Symbol* member2 = k.types->MakeMember(SymbolKind::Member2, "m2", 9);
    k.types->SetExtraNumber(member2, 42);

    // The graph and its symbols.
    RefPtr<Cfg> cfg = RefPtr<Cfg>::Adopt(cm.CreateCfg("f"));
    cfg->SetType(fnT);
    cfg->SetText("text of f");
    Symbol* f = cfg->GetSymbol();
    Symbol* p = k.locals->MakeVariable("p", SymbolKind::Parameter, ptrInt, f);
    Symbol* n = k.locals->MakeVariable("n", SymbolKind::Parameter, intT, f);
    k.locals->AddAnnotation(p, Annotation{"_In_"});
    k.locals->AddAnnotation(p, Annotation{"_Out_opt_"});
    Symbol* a = k.locals->MakeVariable("a@3", SymbolKind::Local, arr, f);
    Symbol* obj = k.locals->MakeVariable("obj", SymbolKind::Local, s, f);
    Symbol* t1 = k.locals->MakeVariable("#t1#", SymbolKind::Temporary, intT, f);
    Symbol* ret = k.locals->MakeVariable("$return", SymbolKind::Return, intT, f);
    Symbol* g = k.globals->MakeVariable("g_table", SymbolKind::GlobalVariable, cvS, nullptr);
    Symbol* stat = k.globals->MakeVariable("#static#counter#12", SymbolKind::GlobalVariable,
                                           constInt, nullptr);
    Symbol* callee = k.globals->MakeFunction("callee", fnT, nullptr);
    k.globals->SetFunctionKind(callee, 3);
    k.globals->SetFlagC(callee, true);
    k.globals->SetExtraNumber(callee, 300);
    // The formals are added in the order p, then n.
    cfg->AddFormal(em.MakeSymbol(p));
    cfg->AddFormal(em.MakeSymbol(n));
    cfg->SetReturnVariable(em.MakeSymbol(ret));

    const Suppression* none = k.sm->GetEmptySuppression();
    // Each AddNumber returns an interned set, so s1 holds {26494} and s2 holds {300, 26490,
    // 26494}.
    const Suppression* s1 = k.sm->AddNumber(none, 26494);
    const Suppression* s2 = k.sm->AddNumber(k.sm->AddNumber(s1, 300), 26490);
    const Location* l1 = k.lm->MakeLocation("src/a.cpp", 10, 3);
    const Location* l2 = k.lm->MakeLocation("src/a.cpp", 11, 1);
    const Location* l3 = k.lm->MakeLocation("include/b.h", 200, 17);

    CfgNode* entry = cfg->GetEntry();
    CfgNode* exit = cfg->GetExit();
    CfgNode* exExit = cfg->GetExceptionExit();
    entry->EditDetails().preconditions.push_back(
        Condition{"_In_", {em.MakeSymbol(p)}, k.Int(1), nullptr, k.Int(2), nullptr});
    exit->EditDetails().postconditions.push_back(Condition{
        "_Ret_", {em.MakeReturnValue(intT)}, nullptr, nullptr, nullptr, em.MakeString("c")});

    // l1 and s1 are current while the two declaration nodes and the next two expression nodes are
    // added.
    cfg->SetCurrentLocation(l1);
    cfg->SetCurrentSuppression(s1);
    CfgNode* declA = cm.AddDeclaration(cfg.get(), a);
    CfgNode* declObj = cm.AddDeclaration(cfg.get(), obj);
    // The flag is set directly on the node's flag field after it is made.
    declObj->flags_ |= kNodeBuilderMark;

    // a[n] = 0, through the address of the array.
    Expression* assign = em.MakeAssign(
        em.MakeIndex(em.MakeAddress(em.MakeSymbol(a), nullptr), em.MakeSymbol(n), intT), k.Int(0));
    // The array is indexed through its address, with n as the index and an int element type.
    CfgNode* store = cm.AddExpression(cfg.get(), assign);

    // A temporary defined once and read once.
    CfgNode* defTemp = cm.AddExpression(
        cfg.get(), em.MakeAssign(em.MakeSymbol(t1),
                                 em.MakeBinary(Operator::Plus, k.Int(-1), em.MakeSymbol(n), intT)));

    // Every operator.
    std::vector<Expression*> all;
    all.push_back(em.MakeFloatConstant(2.5));
    all.push_back(em.MakeIntegerConstant(-1, intT));
    // INT64_MIN, typed as int64, stresses signed encoding at the bottom of the range.
    all.push_back(em.MakeIntegerConstant(INT64_MIN, tm.GetInt64()));
    all.push_back(em.MakeString("abc"));
    // An empty string sits beside a non-empty one.
    all.push_back(em.MakeString(""));
    // A wide string whose characters go beyond ASCII.
    all.push_back(em.MakeWideString(u"h\u00e9\u20ac"));
    all.push_back(em.MakeField(fieldA));
    all.push_back(em.MakeSymbol(g));
    all.push_back(em.MakeSymbol(stat));
    all.push_back(em.MakeSymbol(member1));
    all.push_back(em.MakeCurrentException());
    all.push_back(em.MakeParameter(2, intT));
    all.push_back(em.MakeCalleeParameter(1, ptrInt));
    all.push_back(em.MakeInexpressible(e));
    // A return value with a null type, unlike the typed ones in the conditions and the call
    // return.
    all.push_back(em.MakeReturnValue(nullptr));
    all.push_back(em.MakeUnboundReference("unbound", alias));
    all.push_back(em.MakeAnnotationPrimitive(PrimitiveKind::OldValue, em.MakeSymbol(p)));
    all.push_back(em.MakeStaticTypeId(s));
    all.push_back(em.MakeNop());
    Expression* objExpr = em.MakeSymbol(obj);
    all.push_back(em.MakeMemberAccess(Operator::Dot, objExpr, fieldA, intT));
    all.push_back(em.MakeMemberAccess(Operator::Arrow, em.MakeSymbol(p), fieldNext, ptrS));
    // The same catch test appears once with a type and once with none.
    all.push_back(em.MakeCatchTest(em.MakeCurrentException(), ptrS));
    all.push_back(em.MakeCatchTest(em.MakeCurrentException(), nullptr));
    all.push_back(em.MakeDynamicCast(em.MakeSymbol(p), ptrS));
    all.push_back(em.MakeUnary(Operator::DynamicCast, em.MakeSymbol(p), ptrS, CastKind::Pointer));
    const CastKind casts[] = {CastKind::None,   CastKind::Raw,           CastKind::Widen,
                              CastKind::Narrow, CastKind::FloatingPoint, CastKind::Pointer};
    int castIndex = 0;
    // Values 14 through 30 are made as unary operators, skipping the four that need their own
    // operands. A skip does not advance castIndex. Every third value gets a null type. For
    // example, op 14 gets intT and CastKind::None, and op 15 gets a null type and the next cast
    // kind.
    for (std::uint32_t op = 14; op <= 30; ++op) {
        auto o = static_cast<Operator>(op);
        if (o == Operator::Dot || o == Operator::Arrow || o == Operator::CatchTest ||
            o == Operator::DynamicCast) {
            continue;
        }
        all.push_back(em.MakeUnary(o, em.MakeSymbol(n), op % 3 == 0 ? nullptr : intT,
                                   casts[castIndex++ % 6]));
    }
    // Values 31 through 67 are made as binary operators, with the right operand being the constant
    // op itself. Multiples of 4, such as 32 and 36, get a null type.
    for (std::uint32_t op = 31; op <= 67; ++op) {
        all.push_back(em.MakeBinary(static_cast<Operator>(op), em.MakeSymbol(n), k.Int(op),
                                    op % 4 == 0 ? nullptr : intT));
    }
    all.push_back(em.MakeQuestion(em.MakeSymbol(n), k.Int(1), k.Int(2)));
    // The middle element is null, so initializers with empty slots are covered for both arrays and
    // structs.
    Expression* elements[] = {k.Int(1), nullptr, em.MakeString("x")};
    all.push_back(em.MakeArrayInit(elements, arr));
    // An array initializer with no elements and no type.
    all.push_back(em.MakeArrayInit({}, nullptr));
    all.push_back(em.MakeStructInit(elements, s));
    // The type is given after construction through SetType instead of at creation.
    all.push_back(em.SetType(em.MakeQuestion(k.Int(0), k.Int(1), k.Int(2)), intT));  // set late
    all.push_back(em.MakeSymbol(member2));
    all.push_back(em.MakeSymbol(method));
    all.push_back(em.MakeInexpressible(refInt));
    all.push_back(em.MakeInexpressible(u));
    all.push_back(em.MakeInexpressible(iface));
    all.push_back(em.MakeInexpressible(arrS));
    all.push_back(em.MakeInexpressible(markedAlias));
    all.push_back(em.MakeInexpressible(aliasOfConst));
    all.push_back(em.MakeInexpressible(pdm));
    all.push_back(em.MakeInexpressible(pmf));
    all.push_back(em.MakeInexpressible(custom));
    all.push_back(em.MakeInexpressible(tm.GetLongDouble()));
    std::vector<CfgNode*> exprNodes;
    // Every node in the expression list below is added while l3 and s2 are current.
    cfg->SetCurrentLocation(l3);
    cfg->SetCurrentSuppression(s2);
    for (Expression* x : all) {
        exprNodes.push_back(cm.AddExpression(cfg.get(), x));
    }
    // Both are cleared first, so the node with no expression is made with no location and no
    // suppression.
    cfg->SetCurrentLocation(nullptr);
    cfg->SetCurrentSuppression(nullptr);
    CfgNode* empty = cm.AddExpression(cfg.get(), nullptr);

    // Read the temporary once.
    cfg->SetCurrentLocation(l2);
    // In-try is on only while the branch and the direct call are added.
    cfg->SetInTry(true);
    CfgNode* branch = cm.AddBranch(
        cfg.get(), em.MakeBinary(Operator::LessThan, em.MakeSymbol(t1), k.Int(10), tm.GetBool()));
    // The call node's successor slots 0 and 1 are read just below as its return and unwind nodes.
    CfgNode* call = cm.AddCall(cfg.get(), callee);
    call->EditDetails().callKind = 1;
    // The arguments cover a this argument, an ordinary one, a return slot, and a raw kind of 7
    // with no expression.
    call->EditDetails().arguments = {{kArgumentThis, em.MakeSymbol(p)},
                                     {kArgumentOrdinary, k.Int(5)},
                                     {kArgumentReturn, em.MakeSymbol(obj)},
                                     {7, nullptr}};
    call->EditDetails().preconditions.push_back(
        Condition{"pre", {}, nullptr, k.Int(3), nullptr, nullptr});
    call->EditDetails().failurePostconditions.push_back(
        Condition{"fail", {k.Int(4)}, nullptr, nullptr, nullptr, nullptr});
    CfgNode* callReturn = call->GetSuccessor(0);
    CfgNode* callUnwind = call->GetSuccessor(1);
    // The assignment is pushed straight into the return node's expression list, not added as a
    // node of its own.
    callReturn->expressions_.push_back(em.MakeAssign(em.MakeSymbol(n), em.MakeReturnValue(intT)));
    cfg->SetInTry(false);
    CfgNode* indirectFlagged = cm.AddExpression(cfg.get(), k.Int(77));
    // Both flags are OR-ed into the node's flags after it is made.
    indirectFlagged->flags_ |= kNodeCompilerGenerated | kNodeNopped;

    CfgNode* sw = cm.AddSwitch(cfg.get(), em.MakeSymbol(n));
    CfgNode* nop = cm.AddNop(cfg.get());
    nop->EditDetails().text = "nop \"text\"\n";
    // Two successor slots are made so that slot 1 can be linked while slot 0 stays empty.
    nop->successors_.resize(2);
    CfgNode* thrower = cm.AddThrow(cfg.get(), em.MakeSymbol(obj), s);
    // A throw with no expression, typed as pointer to int.
    CfgNode* rethrow = cm.AddThrow(cfg.get(), nullptr, ptrInt);
    CfgNode* catchS = cm.AddCatchBegin(cfg.get(), cvS);
    CfgNode* catchP = cm.AddCatchBegin(cfg.get(), ptrInt);
    CfgNode* catchEnd = cm.AddCatchEnd(cfg.get());
    CfgNode* staticBegin = cm.AddStaticDeclarationBegin(cfg.get(), stat);
    CfgNode* staticEnd = cm.AddStaticDeclarationEnd(cfg.get());
    CfgNode* retNode = cm.AddReturn(cfg.get(), em.MakeSymbol(n));
    CfgNode* retVoid = cm.AddReturn(cfg.get(), nullptr);

    // Edges: one path through everything; the switch fans out.
    std::vector<CfgNode*> chain = {entry, declA, declObj, store, defTemp};
    // The chain runs from entry through the declarations, the store, the temporary, every
    // expression node and the empty node, ending at the branch.
    chain.insert(chain.end(), exprNodes.begin(), exprNodes.end());
    chain.push_back(empty);
    chain.push_back(branch);
    // Links each chain member to the next through slot 0, so the last edge set here is the empty
    // node to the branch.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        cfg->SetSuccessor(chain[i], 0, chain[i + 1]);
    }
    cfg->SetSuccessor(branch, 0, call);
    cfg->SetSuccessor(branch, 1, retVoid);
    // An indirect call: no target symbol, the callee expression stands in.
    CfgNode* indirect = cm.AddCall(cfg.get(), nullptr);
    indirect->EditDetails().functionExpression =
        em.MakeUnary(Operator::Dereference, em.MakeSymbol(p), fnT);
    indirect->EditDetails().arguments = {{kArgumentOrdinary, em.MakeSymbol(n)}};
    // The indirect call's expression list holds the callee expression and its single argument,
    // both read back from its details.
    indirect->expressions_ = {indirect->Details().functionExpression,
                              indirect->Details().arguments[0].expression};
    cfg->SetSuccessor(callReturn, 0, indirect);
    cfg->SetSuccessor(indirect->GetSuccessor(0), 0, indirectFlagged);
    // The indirect call's unwind node leads straight to the exception exit.
    cfg->SetSuccessor(indirect->GetSuccessor(1), 0, exExit);
    cfg->SetSuccessor(callUnwind, 0, catchS);
    cfg->SetSuccessor(indirectFlagged, 0, sw);
    // The switch has a case with no label leading to nop, two labelled cases, and a last case with
    // neither label nor target.
    cfg->AddSwitchCase(sw, nop, nullptr);
    cfg->AddSwitchCase(sw, thrower, k.Int(1));
    cfg->AddSwitchCase(sw, staticBegin, k.Int(2));
    cfg->AddSwitchCase(sw, nullptr, nullptr);  // an unlabelled case without a target
    cfg->SetSuccessor(nop, 1, retNode);        // slot 0 stays empty
    cfg->SetSuccessor(thrower, 0, exExit);
    cfg->SetSuccessor(rethrow, 0, exExit);
    cfg->SetSuccessor(catchS, 0, catchP);
    cfg->SetSuccessor(catchP, 0, rethrow);
    cfg->SetSuccessor(catchEnd, 0, retNode);
    cfg->SetSuccessor(staticBegin, 0, staticEnd);
    cfg->SetSuccessor(staticEnd, 0, catchEnd);
    cfg->SetSuccessor(retNode, 0, exit);
    cfg->SetSuccessor(retVoid, 0, branch);  // a loop back to the branch
    // Topological ids are assigned only after FinishCfg, once every edge is in place.
    cm.FinishCfg(cfg.get());
    cfg->EnsureTopoIds();
    return cfg;
}

RefPtr<Cfg> BuildCallLoop(Kit& k, std::string_view name, int seed) {
    CfgManager& cm = *k.cm;
    ExpressionManager& em = *k.em;
    RefPtr<Cfg> cfg = RefPtr<Cfg>::Adopt(cm.CreateCfg(name));
    Type* intT = k.tm->GetInt();
    Symbol* f = cfg->GetSymbol();
    Symbol* i = k.locals->MakeVariable("i", SymbolKind::Local, intT, f);
    Symbol* t = k.locals->MakeVariable("#tmp#", SymbolKind::Temporary, intT, f);
    cfg->SetCurrentLocation(k.lm->MakeLocation("loop.cpp", 1 + seed, 2));
    CfgNode* decl = cm.AddDeclaration(cfg.get(), i);
    CfgNode* init = cm.AddExpression(cfg.get(), em.MakeAssignConstant(i, 0));
    CfgNode* test = cm.AddBranch(cfg.get(), em.MakeBinary(Operator::LessThan, em.MakeSymbol(i),
                                                          k.Int(seed + 3), k.tm->GetBool()));
    // Each call makes a new "work" function symbol with no type.
    CfgNode* call = cm.AddCall(cfg.get(), k.globals->MakeFunction("work", nullptr, nullptr));
    call->EditDetails().arguments = {{kArgumentOrdinary, em.MakeSymbol(i)}};
    CfgNode* tmp = cm.AddExpression(
        cfg.get(), em.MakeAssign(em.MakeSymbol(t),
                                 em.MakeBinary(Operator::Plus, em.MakeSymbol(i), k.Int(1), intT)));
    // i is advanced only by copying the temporary, which holds i + 1.
    CfgNode* step = cm.AddExpression(cfg.get(), em.MakeAssign(em.MakeSymbol(i), em.MakeSymbol(t)));
    CfgNode* ret = cm.AddReturn(cfg.get(), nullptr);
    cfg->SetSuccessor(cfg->GetEntry(), 0, decl);
    cfg->SetSuccessor(decl, 0, init);
    cfg->SetSuccessor(init, 0, test);
    cfg->SetSuccessor(test, 0, call);
    cfg->SetSuccessor(test, 1, ret);
    // The call's return node continues the loop, and its unwind node goes to the exception exit.
    cfg->SetSuccessor(call->GetSuccessor(0), 0, tmp);
    cfg->SetSuccessor(call->GetSuccessor(1), 0, cfg->GetExceptionExit());
    cfg->SetSuccessor(tmp, 0, step);
    cfg->SetSuccessor(step, 0, test);
    cfg->SetSuccessor(ret, 0, cfg->GetExit());
    cm.FinishCfg(cfg.get());
    cfg->EnsureTopoIds();
    return cfg;
}

}  // namespace

// The graphs are stored in this order: the rich graph, the sequencer graph, an empty graph, and
// the call loop with seed 0.
SampleUnit BuildSampleUnit() {
    SampleUnit unit;
    unit.manager = RefPtr<CfgManager>::Adopt(CreateCfgManager());
    Kit k(unit.manager.get());
    unit.graphs.push_back(BuildRichGraph(k));

    // The sequencer named "main" lists the rich graph's function and a newly made "callee" symbol.
    auto sequencer = RefPtr<CfgSequencer>::Adopt(CreateCfgSequencer(unit.manager.get(), "main"));
    sequencer->AddFunction(unit.graphs[0]->GetSymbol());
    sequencer->AddFunction(k.globals->MakeFunction("callee", nullptr, nullptr));
    // The sequencer's graph is taken with Share, whereas graphs from CreateCfg are taken with
    // Adopt.
    unit.graphs.push_back(RefPtr<Cfg>::Share(sequencer->GetCfg()));

    // Nothing is added to this graph, so it keeps only the nodes CreateCfg gives it.
    unit.graphs.push_back(RefPtr<Cfg>::Adopt(unit.manager->CreateCfg("empty")));
    unit.graphs.push_back(BuildCallLoop(k, "loop", 0));
    return unit;
}

// Every graph shares one manager and Kit. The names run fn0, fn1 and so on, and graph i loops i +
// 3 times. A count of 0 gives a unit with a manager and no graphs.
SampleUnit BuildManyGraphs(std::size_t count) {
    SampleUnit unit;
    unit.manager = RefPtr<CfgManager>::Adopt(CreateCfgManager());
    Kit k(unit.manager.get());
    for (std::size_t i = 0; i < count; ++i) {
        unit.graphs.push_back(BuildCallLoop(k, "fn" + std::to_string(i), static_cast<int>(i)));
    }
    return unit;
}

// The constant 1 is wrapped in depth negations, so depth 0 leaves the bare constant and depth 2
// gives a negation of a negation of 1.
SampleUnit BuildDeepExpression(std::size_t depth) {
    SampleUnit unit;
    unit.manager = RefPtr<CfgManager>::Adopt(CreateCfgManager());
    Kit k(unit.manager.get());
    RefPtr<Cfg> cfg = RefPtr<Cfg>::Adopt(unit.manager->CreateCfg("deep"));
    Expression* e = k.Int(1);
    for (std::size_t i = 0; i < depth; ++i) {
        e = k.em->MakeUnary(Operator::Negate, e, k.tm->GetInt());
    }
    CfgNode* node = unit.manager->AddExpression(cfg.get(), e);
    cfg->SetSuccessor(cfg->GetEntry(), 0, node);
    cfg->SetSuccessor(node, 0, cfg->GetExit());
    // Pushing a copy of the RefPtr puts the graph into the unit.
    unit.graphs.push_back(cfg);
    return unit;
}

}  // namespace Qor::IO::Testing
