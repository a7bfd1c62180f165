// Statements into graph structure: blocks with their scope-end destructor
// calls, declarations, conditions in temporaries, loops, switch, jumps,
// return through "#return#", try/catch and static locals.

#include "cfg/cfg/Cfg.h"
#include "cfg/expr/ExpressionManager.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/TypeManager.h"
#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/Stmt.h"
#include "clang/AST/StmtCXX.h"
#include "frontend/DeclSymbols.h"
#include "frontend/FunctionLowerer.h"
#include "frontend/IrContext.h"
#include "frontend/KnownInteger.h"
#include "frontend/LoweringContext.h"
#include "frontend/SymbolNaming.h"
#include "frontend/TypeLowering.h"

namespace Qor::FrontEnd {

using IR::Operator;

// Opens an empty cleanup list for a new block-like scope. Every caller pairs it with PopScope, so
// scopes_.size() is the current nesting depth that JumpContext records for break and continue.
void FunctionLowerer::PushScope() {
    scopes_.emplace_back();
}

// Takes the innermost list out before popping it, then emits its cleanups located at the closing
// position `end`. An empty stack or an empty list emits nothing.
void FunctionLowerer::PopScope(clang::SourceLocation end) {
    if (scopes_.empty()) {
        return;
    }
    std::vector<Cleanup> cleanups = std::move(scopes_.back());
    scopes_.pop_back();
    if (!cleanups.empty()) {
        LocationScope where(builder_, Where(end));
        EmitCleanupList(cleanups);
    }
}

// Emits the cleanups of every scope deeper than `depth`, innermost first, without popping any,
// because the scopes still enclose the source that follows the jump. Example: with three open
// scopes and depth 1, scopes_[2] is emitted, then scopes_[1].
void FunctionLowerer::EmitCleanups(std::size_t depth) {
    for (std::size_t i = scopes_.size(); i > depth; --i) {
        EmitCleanupList(scopes_[i - 1]);
    }
}

// Opens the list that collects cleanups for temporaries made while one full expression is lowered.
void FunctionLowerer::BeginFullExpression() {
    fullExpressions_.emplace_back();
}

// Emits the temporaries' cleanups right after the expression's own nodes, so they run before
// anything in the next statement.
void FunctionLowerer::EndFullExpression() {
    if (fullExpressions_.empty()) {
        return;
    }
    std::vector<Cleanup> cleanups = std::move(fullExpressions_.back());
    fullExpressions_.pop_back();
    EmitCleanupList(cleanups);
}

// Lowers an expression only for its effects, with its temporaries ended immediately after it and
// its nodes located at its start.
void FunctionLowerer::FullExpression(const clang::Expr* expression) {
    LocationScope where(builder_, Where(expression->getBeginLoc()));
    BeginFullExpression();
    Discard(expression);
    EndFullExpression();
}

void FunctionLowerer::LoopBack(JumpTarget* head) {
    if (head->node == nullptr) {
        // Nothing was made since the head: a loop that never ends and does
        // nothing. Control stays here for good.
        builder_.AddDeadEnd();
        return;
    }
    // The open ends of the body, or of the increment, become edges back to the head.
    builder_.Jump(head, builder_.TakePending());
}

// Dispatches on the statement kind. Expressions used as statements are lowered as full
// expressions. Any other kind not listed is counted as a fallback and produces no nodes, so
// control falls through it.
void FunctionLowerer::Statement(const clang::Stmt* s) {
    if (s == nullptr) {
        return;
    }
    using clang::Stmt;
    switch (s->getStmtClass()) {
        case Stmt::CompoundStmtClass:
            Compound(llvm::cast<clang::CompoundStmt>(s));
            return;
        case Stmt::DeclStmtClass: {
            // Only variable declarations produce code; other declarations in a DeclStmt are
            // skipped.
            for (const clang::Decl* decl : llvm::cast<clang::DeclStmt>(s)->decls()) {
                if (const auto* variable = llvm::dyn_cast<clang::VarDecl>(decl)) {
                    LocalVariable(variable);
                }
            }
            return;
        }
        case Stmt::NullStmtClass:
            return;
        case Stmt::IfStmtClass:
            If(llvm::cast<clang::IfStmt>(s));
            return;
        case Stmt::WhileStmtClass:
            While(llvm::cast<clang::WhileStmt>(s));
            return;
        case Stmt::DoStmtClass:
            DoWhile(llvm::cast<clang::DoStmt>(s));
            return;
        case Stmt::ForStmtClass:
            For(llvm::cast<clang::ForStmt>(s));
            return;
        case Stmt::CXXForRangeStmtClass:
            RangeFor(llvm::cast<clang::CXXForRangeStmt>(s));
            return;
        case Stmt::SwitchStmtClass:
            Switch(llvm::cast<clang::SwitchStmt>(s));
            return;
        case Stmt::CaseStmtClass:
        case Stmt::DefaultStmtClass:
            SwitchCase(llvm::cast<clang::SwitchCase>(s));
            return;
        case Stmt::BreakStmtClass: {
            LocationScope where(builder_, Where(s->getBeginLoc()));
            Break();
            return;
        }
        case Stmt::ContinueStmtClass: {
            LocationScope where(builder_, Where(s->getBeginLoc()));
            Continue();
            return;
        }
        case Stmt::ReturnStmtClass:
            Return(llvm::cast<clang::ReturnStmt>(s));
            return;
        case Stmt::GotoStmtClass:
            // The label's target may not be bound yet; LabelTarget makes it on first use, so
            // forward gotos work.
            builder_.Jump(LabelTarget(llvm::cast<clang::GotoStmt>(s)->getLabel()),
                          builder_.TakePending());
            return;
        case Stmt::IndirectGotoStmtClass:
            // goto *p: where it goes is not known; the path ends here.
            tu_.CountFallback("IndirectGotoStmt");
            // Taking the pending ends and dropping them leaves nothing to fall through to the next
            // statement.
            builder_.TakePending();
            return;
        case Stmt::LabelStmtClass: {
            const auto* label = llvm::cast<clang::LabelStmt>(s);
            // Binding joins earlier gotos and the fall-through from the previous statement at this
            // point.
            builder_.Bind(LabelTarget(label->getDecl()));
            Statement(label->getSubStmt());
            return;
        }
        case Stmt::AttributedStmtClass:
            Statement(llvm::cast<clang::AttributedStmt>(s)->getSubStmt());
            return;
        case Stmt::CXXTryStmtClass:
            Try(llvm::cast<clang::CXXTryStmt>(s));
            return;
        case Stmt::CoroutineBodyStmtClass:
            // The user's body; the promise's machinery around it is the compiler's.
            Statement(llvm::cast<clang::CoroutineBodyStmt>(s)->getBody());
            return;
        case Stmt::CoreturnStmtClass: {
            const auto* coreturn = llvm::cast<clang::CoreturnStmt>(s);
            if (coreturn->getOperand() != nullptr) {
                FullExpression(coreturn->getOperand());
            }
            // Every open scope's cleanups run before the return, which carries no value.
            EmitCleanups(0);
            builder_.AddReturn(nullptr);
            return;
        }
        case Stmt::GCCAsmStmtClass:
        case Stmt::MSAsmStmtClass:
            // Inline assembly is counted and skipped; control falls through as if it were empty.
            tu_.CountFallback(s->getStmtClassName());
            return;
        case Stmt::CapturedStmtClass:
            Statement(llvm::cast<clang::CapturedStmt>(s)->getCapturedStmt());
            return;
        default:
            break;
    }
    if (const auto* expression = llvm::dyn_cast<clang::Expr>(s)) {
        FullExpression(expression);
        return;
    }
    tu_.CountFallback(s->getStmtClassName());
}

void FunctionLowerer::Compound(const clang::CompoundStmt* compound) {
    PushScope();
    for (const clang::Stmt* statement : compound->body()) {
        Statement(statement);
    }
    PopScope(compound->getRBracLoc());
}

// Creates the symbol first, so even a skipped template declaration still resolves. It then
// initialises it through a Destination whose `declare` makes the initialisation also declare the
// symbol, inside a full expression of its own. Finally it registers the destructor cleanup in the
// innermost scope. `generatedInitialisation` is passed on to the destination and to any holding
// variables.
void FunctionLowerer::LocalVariable(const clang::VarDecl* variable, bool generatedInitialisation) {
    if (variable->isStaticLocal()) {
        StaticLocal(variable);
        return;
    }
    // Reached only after static locals are handled, so what remains with global storage is a
    // block-scope extern.
    if (variable->hasExternalStorage() || variable->hasGlobalStorage()) {
        return;  // a block-scope extern: names a global
    }
    clang::QualType type = variable->getType();
    IR::Symbol* symbol = NewLocal(variable, Lower(type));
    if (pattern_ && type->isDependentType() && variable->getInit() == nullptr) {
        // Whether it is initialised (by a constructor) is known only at
        // instantiation: no declaration for the checkers to track.
        return;
    }
    Destination destination;
    destination.object = Sym(symbol);
    destination.type = type;
    destination.declare = symbol;
    destination.declarationLocation = Where(variable->getLocation());
    destination.userVariable = !variable->isImplicit();
    destination.generated = generatedInitialisation;
    const clang::Expr* init = variable->getInit();
    LocationScope where(
        builder_, init != nullptr ? Where(init->getBeginLoc()) : destination.declarationLocation);
    BeginFullExpression();
    InitInto(destination, init);
    EndFullExpression();
    // The cleanup is added only after initialisation, and references get none because they do not
    // own an object. Without an enclosing scope no cleanup is kept.
    if (!type->isReferenceType() && !scopes_.empty()) {
        AddCleanup(scopes_.back(), symbol, type);
    }
    // Structured bindings to a tuple-like object hold references of their own.
    if (const auto* decomposition = llvm::dyn_cast<clang::DecompositionDecl>(variable)) {
        for (const clang::BindingDecl* binding : decomposition->bindings()) {
            if (const clang::VarDecl* holding = binding->getHoldingVar()) {
                LocalVariable(holding, generatedInitialisation);
            }
        }
    }
}

// Maps the declaration to a global-variable symbol in locals_, so uses of the local refer to the
// global. The initialisation sits between the static-declaration begin and end markers, and no
// scope cleanup is registered. Example: `static int n` in a function named F gets "#static#n#F"; a
// second `n` in the same function gets "#static#n#F@1" from names_.
void FunctionLowerer::StaticLocal(const clang::VarDecl* variable) {
    std::string functionName =
        function_ != nullptr ? tu_.symbols.FunctionName(function_) : std::string();
    std::string name = SymbolNaming::StaticLocalName(variable->getName(), functionName, 0);
    // Repeated names within the function stay apart.
    std::string unique = names_.Unique(name);
    IR::Symbol* symbol =
        Exprs().FindSymbol(unique, IR::SymbolKind::GlobalVariable, Lower(variable->getType()));
    locals_[variable] = symbol;
    LocationScope where(builder_, Where(variable->getLocation()));
    builder_.AddStaticDeclarationBegin(symbol);
    if (const clang::Expr* init = variable->getInit()) {
        LocationScope initWhere(builder_, Where(init->getBeginLoc()));
        Destination destination;
        destination.object = Sym(symbol);
        destination.type = variable->getType();
        BeginFullExpression();
        InitInto(destination, init);
        EndFullExpression();
    }
    builder_.AddStaticDeclarationEnd();
}

void FunctionLowerer::If(const clang::IfStmt* statement) {
    // The scope wraps the init statement and the condition variable, so their cleanups run once
    // after whichever branch was taken.
    PushScope();
    if (statement->getInit() != nullptr) {
        Statement(statement->getInit());
    }
    if (statement->isConstexpr() && statement->getCond() != nullptr &&
        !statement->getCond()->isValueDependent()) {
        // Only the branch the constant chose is part of the program.
        if (llvm::Optional<const clang::Stmt*> chosen = statement->getNondiscardedCase(tu_.ast)) {
            Statement(*chosen);
            PopScope(statement->getEndLoc());
            return;
        }
    }
    if (const clang::VarDecl* variable = statement->getConditionVariable()) {
        LocalVariable(variable);
    }
    IR::CfgNode* branch = nullptr;
    {
        IR::Expression* condition = ConditionTemporary(statement->getCond());
        LocationScope where(builder_, WhereOf(statement->getCond()));
        branch = builder_.AddBranch(condition);
    }
    // Successor 0 is where the condition holds (the loops send successor 1 to their exit). The
    // then-branch starts from it.
    builder_.AddPending(Hole{branch, 0});
    Statement(statement->getThen());
    std::vector<Hole> thenEnd = builder_.TakePending();
    builder_.AddPending(Hole{branch, 1});
    if (statement->getElse() != nullptr) {
        Statement(statement->getElse());
    }
    // Both branch ends are left pending together. With no else, the false edge itself falls
    // through to what follows.
    builder_.AddPending(thenEnd);
    PopScope(statement->getEndLoc());
}

void FunctionLowerer::While(const clang::WhileStmt* statement) {
    PushScope();
    JumpTarget* head = builder_.NewTarget();
    JumpTarget* exit = builder_.NewTarget();
    // The head is bound before the condition variable, so the variable is declared again and the
    // condition is re-tested on each pass.
    builder_.Bind(head);
    if (const clang::VarDecl* variable = statement->getConditionVariable()) {
        LocalVariable(variable);
    }
    IR::CfgNode* branch = nullptr;
    {
        IR::Expression* condition = ConditionTemporary(statement->getCond());
        LocationScope where(builder_, WhereOf(statement->getCond()));
        branch = builder_.AddBranch(condition);
    }
    builder_.Jump(exit, Hole{branch, 1});
    builder_.AddPending(Hole{branch, 0});
    // break goes to the exit and continue to the head. The recorded depth includes the loop's own
    // scope, so those jumps emit only the cleanups of scopes opened in the body.
    jumps_.push_back(JumpContext{exit, head, scopes_.size()});
    Statement(statement->getBody());
    jumps_.pop_back();
    LoopBack(head);
    // Exit is bound before PopScope, so the loop scope's cleanups run once on the single path out.
    builder_.Bind(exit);
    PopScope(statement->getEndLoc());
}

// There is no scope here, and continue goes to `next`, the condition test, not to the head, so the
// body always runs once before the condition.
void FunctionLowerer::DoWhile(const clang::DoStmt* statement) {
    JumpTarget* head = builder_.NewTarget();
    JumpTarget* next = builder_.NewTarget();
    JumpTarget* exit = builder_.NewTarget();
    builder_.Bind(head);
    jumps_.push_back(JumpContext{exit, next, scopes_.size()});
    Statement(statement->getBody());
    jumps_.pop_back();
    builder_.Bind(next);
    IR::Expression* condition = ConditionTemporary(statement->getCond());
    LocationScope where(builder_, WhereOf(statement->getCond()));
    IR::CfgNode* branch = builder_.AddBranch(condition);
    builder_.Jump(head, Hole{branch, 0});
    builder_.Jump(exit, Hole{branch, 1});
    builder_.Bind(exit);
}

void FunctionLowerer::For(const clang::ForStmt* statement) {
    PushScope();
    if (statement->getInit() != nullptr) {
        // The init statement comes before the head, so it runs once and not on each pass.
        Statement(statement->getInit());
    }
    JumpTarget* head = builder_.NewTarget();
    JumpTarget* next = builder_.NewTarget();
    JumpTarget* exit = builder_.NewTarget();
    builder_.Bind(head);
    if (const clang::VarDecl* variable = statement->getConditionVariable()) {
        LocalVariable(variable);
    }
    // Without a condition no branch is made, so the loop is left only by break, return, goto or a
    // throw.
    if (statement->getCond() != nullptr) {
        IR::Expression* condition = ConditionTemporary(statement->getCond());
        LocationScope where(builder_, WhereOf(statement->getCond()));
        IR::CfgNode* branch = builder_.AddBranch(condition);
        builder_.Jump(exit, Hole{branch, 1});
        builder_.AddPending(Hole{branch, 0});
    }
    jumps_.push_back(JumpContext{exit, next, scopes_.size()});
    Statement(statement->getBody());
    jumps_.pop_back();
    // continue targets `next`, so the increment still runs before the condition is tested again.
    builder_.Bind(next);
    if (statement->getInc() != nullptr) {
        FullExpression(statement->getInc());
    }
    LoopBack(head);
    builder_.Bind(exit);
    PopScope(statement->getEndLoc());
}

void FunctionLowerer::RangeFor(const clang::CXXForRangeStmt* statement) {
    // The outer scope holds the init statement and the range, begin and end variables for the
    // whole loop. A second, inner scope pushed below holds the loop variable for one pass.
    PushScope();
    if (statement->getInit() != nullptr) {
        Statement(statement->getInit());
    }
    LocationScope where(builder_, Where(statement->getColonLoc()));
    {
        // The range, begin and end variables are the compiler's.
        GeneratedRegion region(builder_);
        Statement(statement->getRangeStmt());
        Statement(statement->getBeginStmt());
        Statement(statement->getEndStmt());
    }
    JumpTarget* head = builder_.NewTarget();
    JumpTarget* next = builder_.NewTarget();
    JumpTarget* exit = builder_.NewTarget();
    builder_.Bind(head);
    // A missing condition outside a template means no branch: the loop is left only by jumps.
    if (statement->getCond() != nullptr || pattern_) {
        // In a template's definition a dependent range has no condition yet:
        // the body runs any number of times.
        GeneratedRegion region(builder_);
        IR::Expression* condition =
            statement->getCond() != nullptr
                ? ConditionTemporary(statement->getCond())
                : Fallback(statement->getRangeInit(), "range resolved at instantiation");
        IR::CfgNode* branch = builder_.AddBranch(condition);
        builder_.Jump(exit, Hole{branch, 1});
        builder_.AddPending(Hole{branch, 0});
    }
    PushScope();
    if (const clang::VarDecl* variable = statement->getLoopVariable()) {
        // The user's variable, initialised by the compiler from *__begin.
        LocationScope variableWhere(builder_, Where(variable->getLocation()));
        LocalVariable(variable, true);
    }
    jumps_.push_back(JumpContext{exit, next, scopes_.size()});
    Statement(statement->getBody());
    jumps_.pop_back();
    {
        GeneratedRegion region(builder_);
        // The inner scope is popped before `next`, so the loop variable's cleanups run on each
        // pass before the increment. Because it is already gone, the pop after the exit pops the
        // outer scope.
        PopScope(statement->getEndLoc());
        builder_.Bind(next);
        if (statement->getInc() != nullptr) {
            FullExpression(statement->getInc());
        }
        LoopBack(head);
    }
    builder_.Bind(exit);
    GeneratedRegion region(builder_);
    PopScope(statement->getEndLoc());
}

// The condition goes into a temporary that feeds one switch node, and each label gets successor
// slots on that node. context.slots maps each label to its slots, so SwitchCase can resume them
// when the body reaches that label. The context sits on switches_ while the body is lowered.
void FunctionLowerer::Switch(const clang::SwitchStmt* statement) {
    IR::ExpressionManager& x = Exprs();
    PushScope();
    if (statement->getInit() != nullptr) {
        Statement(statement->getInit());
    }
    if (const clang::VarDecl* variable = statement->getConditionVariable()) {
        LocalVariable(variable);
    }
    SwitchContext context;
    {
        IR::Expression* condition = ConditionTemporary(statement->getCond());
        LocationScope where(builder_, WhereOf(statement->getCond()));
        context.node = builder_.AddSwitch(condition);
    }
    IR::CfgNode* node = context.node;
    // Slot 0 is the default; then one slot per case label, in source order.
    cfg_.AddSwitchCase(node, nullptr, nullptr);
    std::vector<const clang::SwitchCase*> cases;
    // The list is walked backwards below so that slots follow source order.
    for (const clang::SwitchCase* label = statement->getSwitchCaseList(); label != nullptr;
         label = label->getNextSwitchCase()) {
        cases.push_back(label);
    }
    IR::Type* labelType = statement->getCond() != nullptr ? Lower(statement->getCond()->getType())
                                                          : tu_.ir.Types().GetInt();
    bool hasDefault = false;
    for (auto it = cases.rbegin(); it != cases.rend(); ++it) {
        const clang::SwitchCase* label = *it;
        const auto* caseStmt = llvm::dyn_cast<clang::CaseStmt>(label);
        if (caseStmt == nullptr) {
            hasDefault = true;
            context.slots[label].push_back(0);
            continue;
        }
        // Labels are constants; after errors they may not be, and get 0.
        auto evaluate = [&](const clang::Expr* label) {
            if (label != nullptr) {
                if (std::optional<llvm::APSInt> known = KnownInteger(label)) {
                    return *known;
                }
            }
            clang::Expr::EvalResult result;
            if (label != nullptr && !label->isValueDependent() &&
                label->EvaluateAsInt(result, tu_.ast) && result.Val.isInt()) {
                return result.Val.getInt();
            }
            tu_.CountFallback("case label");
            return llvm::APSInt::get(0);
        };
        llvm::APSInt low = evaluate(caseStmt->getLHS());
        llvm::APSInt high = low;
        if (caseStmt->caseStmtIsGNURange()) {
            high = evaluate(caseStmt->getRHS());
            // A high end whose width or signedness differs from the low end is treated as the low
            // end, giving a single value.
            if (high.getBitWidth() != low.getBitWidth() || high.isSigned() != low.isSigned()) {
                high = low;
            }
        }
        // A GNU case range gives a label per value when it is small.
        llvm::APSInt value = low;
        unsigned count = 0;
        // Each value gets its own slot holding a constant of the condition's type. Example: `case
        // 1 ... 3:` adds three slots with constants 1, 2 and 3, all mapped to that label. At most
        // 256 values are added; any rest of the range is counted as a fallback.
        do {
            // Unsigned labels are zero-extended, so large unsigned values keep their magnitude as
            // far as int64 allows.
            std::int64_t number = value.isUnsigned()
                                      ? static_cast<std::int64_t>(value.getZExtValue())
                                      : value.getSExtValue();
            cfg_.AddSwitchCase(node, nullptr, x.MakeIntegerConstant(number, labelType));
            context.slots[label].push_back(node->GetSuccessorCount() - 1);
            ++value;
            ++count;
        } while (value <= high && count < 256);
        if (value <= high) {
            tu_.CountFallback("case range");
        }
    }
    JumpTarget* exit = builder_.NewTarget();
    if (!hasDefault) {
        // Without a default label, the default slot leaves the switch directly.
        builder_.Jump(exit, Hole{node, 0});
    }
    // A switch has no continue target, so Continue looks past it to the nearest loop.
    jumps_.push_back(JumpContext{exit, nullptr, scopes_.size()});
    switches_.push_back(&context);
    Statement(statement->getBody());
    switches_.pop_back();
    jumps_.pop_back();
    builder_.Bind(exit);
    PopScope(statement->getEndLoc());
}

void FunctionLowerer::SwitchCase(const clang::SwitchCase* label) {
    if (!switches_.empty()) {
        SwitchContext* context = switches_.back();
        if (auto found = context->slots.find(label); found != context->slots.end()) {
            // Each slot of this label becomes a pending entry and joins any fall-through from the
            // case before it. A label not found in the innermost switch only lowers its
            // sub-statement.
            for (std::size_t slot : found->second) {
                builder_.AddPending(Hole{context->node, slot});
            }
        }
    }
    Statement(label->getSubStmt());
}

// Uses the innermost loop or switch. With none open, break produces nothing and control falls
// through.
void FunctionLowerer::Break() {
    if (jumps_.empty()) {
        return;
    }
    const JumpContext& context = jumps_.back();
    EmitCleanups(context.scopeDepth);
    builder_.Jump(context.breakTarget, builder_.TakePending());
}

void FunctionLowerer::Continue() {
    for (auto it = jumps_.rbegin(); it != jumps_.rend(); ++it) {
        if (it->continueTarget != nullptr) {
            EmitCleanups(it->scopeDepth);
            builder_.Jump(it->continueTarget, builder_.TakePending());
            return;
        }
    }
}

// One target per label, shared by every goto to it and by the label itself, whichever comes first.
JumpTarget* FunctionLowerer::LabelTarget(const clang::LabelDecl* label) {
    JumpTarget*& target = labels_[label];
    if (target == nullptr) {
        target = builder_.NewTarget();
    }
    return target;
}

// The value is built directly in returnSymbol_ through InitInto. Without a return symbol it is
// only evaluated for its effects. Its temporaries end before the cleanups of every open scope
// (depth 0), and only then does the return node follow.
void FunctionLowerer::Return(const clang::ReturnStmt* statement) {
    LocationScope where(builder_, Where(statement->getBeginLoc()));
    const clang::Expr* value = statement->getRetValue();
    if (value != nullptr) {
        BeginFullExpression();
        if (returnSymbol_ == nullptr) {
            Discard(value);
        } else {
            Destination destination;
            destination.object = Sym(returnSymbol_);
            destination.type = returnType_;
            InitInto(destination, value);
        }
        EndFullExpression();
    }
    EmitCleanups(0);
    builder_.AddReturn(returnSymbol_ != nullptr ? Sym(returnSymbol_) : nullptr);
}

void FunctionLowerer::Try(const clang::CXXTryStmt* statement) {
    IR::ExpressionManager& x = Exprs();
    JumpTarget* dispatch = builder_.NewTarget();
    JumpTarget* after = builder_.NewTarget();
    // While the try block is lowered, `dispatch` is the innermost entry of handlers_, and the
    // normal end of the block jumps past all handlers.
    handlers_.push_back(dispatch);
    Statement(statement->getTryBlock());
    handlers_.pop_back();
    builder_.Jump(after, builder_.TakePending());

    // Exceptions from the try block reach the handlers in order; what none of
    // them catches goes on to the enclosing handler.
    builder_.Bind(dispatch);
    for (unsigned i = 0; i < statement->getNumHandlers(); ++i) {
        const clang::CXXCatchStmt* handler = statement->getHandler(i);
        LocationScope where(builder_, Where(handler->getCatchLoc()));
        clang::QualType caught = handler->getCaughtType();
        std::vector<Hole> next;
        // A catch with a null caught type (catch (...)) makes no test, takes everything that
        // reaches it, and leaves `next` empty, so no later handler is reached from it.
        if (!caught.isNull()) {
            GeneratedRegion region(builder_);
            IR::Expression* test = x.MakeCatchTest(x.MakeCurrentException(), Lower(caught));
            IR::CfgNode* branch = builder_.AddBranch(test);
            builder_.AddPending(Hole{branch, 0});
            next.push_back(Hole{branch, 1});
        }
        builder_.AddCatchBegin(caught.isNull() ? nullptr : Lower(caught));
        PushScope();
        // The exception variable is declared and assigned the current exception; for a reference
        // type the exception is bound as a reference first.
        if (const clang::VarDecl* variable = handler->getExceptionDecl()) {
            IR::Symbol* symbol = NewLocal(variable, Lower(variable->getType()));
            LocationScope variableWhere(builder_, Where(variable->getLocation()));
            builder_.AddDeclaration(symbol, true);
            IR::Expression* exception = x.MakeCurrentException();
            if (variable->getType()->isReferenceType()) {
                exception = BindReference(exception, variable->getType());
            }
            builder_.AddExpression(x.MakeAssignToSymbol(symbol, exception));
        }
        Statement(handler->getHandlerBlock());
        PopScope(handler->getEndLoc());
        builder_.AddCatchEnd();
        builder_.Jump(after, builder_.TakePending());
        // The failed test of this handler becomes the entry of the next one.
        builder_.AddPending(next);
    }
    // What no handler caught, that is the last test's false edge, goes to UnwindTarget().
    builder_.Jump(UnwindTarget(), builder_.TakePending());
    builder_.Bind(after);
}

}  // namespace Qor::FrontEnd
