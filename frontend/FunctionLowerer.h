#pragma once

#include <cstdint>
#include <vector>

#include "cfg/cfg/CfgNode.h"
#include "cfg/expr/Operator.h"
#include "clang/AST/Type.h"
#include "frontend/GraphBuilder.h"
#include "frontend/SymbolNaming.h"
#include "llvm/ADT/DenseMap.h"
#include "utility/InlineVector.h"

namespace clang {
class AbstractConditionalOperator;
class AtomicExpr;
class BinaryOperator;
class CallExpr;
class CompoundStmt;
class CXXConstructExpr;
class CXXConstructorDecl;
class CXXCtorInitializer;
class CXXDeleteExpr;
class CXXDestructorDecl;
class CXXForRangeStmt;
class CXXMemberCallExpr;
class CXXNewExpr;
class CXXThrowExpr;
class CXXTryStmt;
class DeclRefExpr;
class DoStmt;
class Expr;
class ExplicitCastExpr;
class FieldDecl;
class ForStmt;
class FunctionDecl;
class IfStmt;
class ImplicitCastExpr;
class InitListExpr;
class LabelDecl;
class LambdaExpr;
class MemberExpr;
class OpaqueValueExpr;
class ReturnStmt;
class Stmt;
class SwitchCase;
class SwitchStmt;
class UnaryOperator;
class ValueDecl;
class VarDecl;
class WhileStmt;
}  // namespace clang

namespace Qor::IR {
class Cfg;
class Expression;
class ExpressionManager;
class Symbol;
class Type;
}  // namespace Qor::IR

namespace Qor::FrontEnd {

struct LoweringContext;

// Builds the graph of one function (or of one global's dynamic initialisation)
// into a graph made by the caller, following the lowering conventions the
// checkers rely on. The work is split by job over several files:
//
//   FunctionLowering.cpp    entry, formals, return variable, constructor
//                           initialisers, "#init#" functions;
//   StatementLowering.cpp   statements, scopes and the destructor calls at their
//                           ends, loops, switch, jumps, try/catch, declarations;
//   ExpressionLowering.cpp  expressions into IR expression trees, conditions,
//                           short-circuit and conditional operators with calls;
//   CastLowering.cpp        implicit and explicit conversions, reference binding;
//   CallLowering.cpp        calls, constructor and destructor calls, new,
//                           delete, throw, atomic builtins;
//   InitLowering.cpp        initialising an object: declarations followed by
//                           their initialisation, constructors, aggregates.
//
// Constructs with no sensible lowering become InexpressiblePrimitive of their
// type and are counted by construct; nothing here throws for odd input. The IR
// managers may raise RukException on an internal inconsistency; the caller
// treats that as a failure of this one function.
class FunctionLowerer {
public:
    FunctionLowerer(LoweringContext& tu, IR::Cfg& cfg);
    FunctionLowerer(const FunctionLowerer&) = delete;
    FunctionLowerer& operator=(const FunctionLowerer&) = delete;

    // `function` must have a body. The graph is left unfinished.
    void LowerFunction(const clang::FunctionDecl* function);
    // The body of the synthetic "#init#" function of a global.
    void LowerGlobalInitialisation(const clang::VarDecl* global);

private:
    // ---- shared state helpers (FunctionLowering.cpp) ----
    IR::ExpressionManager& Exprs() const;
    IR::Type* Lower(clang::QualType type) const;
    IR::Symbol* NewTemporary(IR::Type* type);
    IR::Symbol* NewLocal(const clang::VarDecl* variable, IR::Type* type);
    IR::Expression* Sym(IR::Symbol* symbol) const;
    IR::Expression* Fresh(IR::Expression* expression) const;
    IR::Expression* Fallback(const clang::Expr* expression, const char* construct);
    // The fallback of an expression nested deeper than the options allow.
    IR::Expression* TooDeep(const clang::Expr* expression);
    IR::Expression* VoidValue() const;
    // Where exceptions go from here: the innermost handler or the ExceptionExit.
    JumpTarget* UnwindTarget();
    const IR::Location* Where(clang::SourceLocation location) const;
    // The location of an expression (null for none: the current one stays).
    const IR::Location* WhereOf(const clang::Expr* expression) const;
    void MapCaptures(const clang::FunctionDecl* function);
    // Records where the function and, for a constructor, its class's fields
    // are declared.
    void PlaceDeclarations(const clang::FunctionDecl* function);
    void ConstructorInitialisers(const clang::CXXConstructorDecl* constructor);
    void MemberInitialiser(const clang::CXXConstructorDecl* constructor,
                           const clang::CXXCtorInitializer* initialiser);
    void DelegatedMembersInitialised(const clang::CXXConstructorDecl* constructor);

    // ---- statements (StatementLowering.cpp) ----
    void Statement(const clang::Stmt* statement);
    void Compound(const clang::CompoundStmt* compound);
    void LocalVariable(const clang::VarDecl* variable, bool generatedInitialisation = false);
    void StaticLocal(const clang::VarDecl* variable);
    void If(const clang::IfStmt* statement);
    void While(const clang::WhileStmt* statement);
    void DoWhile(const clang::DoStmt* statement);
    void For(const clang::ForStmt* statement);
    void RangeFor(const clang::CXXForRangeStmt* statement);
    void Switch(const clang::SwitchStmt* statement);
    void SwitchCase(const clang::SwitchCase* label);
    void Return(const clang::ReturnStmt* statement);
    void Try(const clang::CXXTryStmt* statement);
    void Break();
    void Continue();
    JumpTarget* LabelTarget(const clang::LabelDecl* label);
    void PushScope();
    void PopScope(clang::SourceLocation end);
    // Destructor calls for the scopes above `depth`, innermost first (for jumps).
    void EmitCleanups(std::size_t depth);
    void BeginFullExpression();
    void EndFullExpression();
    // Lowers a full expression whose value is not used.
    void FullExpression(const clang::Expr* expression);
    // An ending loop back to `head` that made no node at all loops forever.
    void LoopBack(JumpTarget* head);

    // ---- expressions (ExpressionLowering.cpp) ----
    // The value of an expression (for a glvalue: the object it designates),
    // after emitting the nodes its calls and branches need. Never null.
    IR::Expression* Value(const clang::Expr* expression);
    // An expression evaluated for its effects; emits an Expression node unless
    // the expression was only a call.
    void Discard(const clang::Expr* expression);
    // Evaluates a condition into a temporary (an Expression node) and returns a
    // fresh use of that temporary, ready for a Branch or Switch.
    IR::Expression* ConditionTemporary(const clang::Expr* condition);
    IR::Expression* Dispatch(const clang::Expr* expression);
    IR::Expression* DeclRef(const clang::DeclRefExpr* expression);
    IR::Expression* VariableUse(const clang::VarDecl* variable);
    IR::Expression* UnaryOperator(const clang::UnaryOperator* expression);
    IR::Expression* BinaryOperator(const clang::BinaryOperator* expression);
    IR::Expression* ShortCircuit(const clang::BinaryOperator* expression);
    IR::Expression* Conditional(const clang::AbstractConditionalOperator* expression);
    IR::Expression* Member(const clang::MemberExpr* expression);
    IR::Expression* InitList(const clang::InitListExpr* expression);
    IR::Expression* Lambda(const clang::LambdaExpr* expression);
    IR::Expression* Literal(const clang::Expr* expression);
    IR::Expression* StatementExpression(const clang::Expr* expression);
    IR::Expression* ZeroValue(clang::QualType type);
    IR::Expression* ConstantValue(const clang::Expr* expression);
    // Whether lowering the expression emits nodes (calls, constructions, throws).
    bool ProducesNodes(const clang::Expr* expression);
    // A use of an entity declared with reference type: Dereference of it.
    IR::Expression* UseReference(IR::Expression* reference, clang::QualType referenceType);

    // ---- conversions (CastLowering.cpp) ----
    IR::Expression* ImplicitCast(const clang::ImplicitCastExpr* expression);
    IR::Expression* ExplicitCast(const clang::ExplicitCastExpr* expression);
    // A reference bound to an object: ImplicitCast typed as the reference, Pointer kind.
    IR::Expression* BindReference(IR::Expression* object, clang::QualType referenceType);
    IR::CastKind CastKindFor(clang::QualType from, clang::QualType to) const;

    // ---- calls (CallLowering.cpp) ----
    struct CallSpec {
        IR::Symbol* target = nullptr;      // a direct call
        IR::Expression* callee = nullptr;  // an indirect call's callee expression
        std::uint32_t callKind = 0;
        std::vector<IR::CallArgument> arguments;
        IR::Type* resultType = nullptr;  // null or void: the call has no value
        clang::QualType resultClangType;
        bool neverReturns = false;
        bool cannotThrow = false;
        bool valueNeeded = true;
    };
    // Emits the triple. A call with a value needed assigns it to a new
    // temporary on the CallReturn node, as "t = f" (f the callee); returns a
    // use of that temporary (Dereference of it for a reference result), or null.
    IR::Expression* EmitCall(const CallSpec& spec);
    IR::Expression* Call(const clang::CallExpr* expression, bool valueNeeded);
    // In a template's definition, an expression whose meaning waits for the
    // instantiation: a cast to or from a dependent type, an index that depends
    // on a template argument or into an array whose size does, a call not yet
    // resolved. Null when `expression` is none of these; otherwise its
    // lowering (a fallback, or for a call a call of "#dependent#" that may
    // write each object argument).
    IR::Expression* Dependent(const clang::Expr* expression, bool valueNeeded);
    // The type of `expression`, or in a template's definition, where pointer
    // arithmetic on a dependent pointer type has no type yet, that pointer type.
    clang::QualType KnownType(const clang::Expr* expression) const;
    // In a constructor, the fields a call of a member helper sets (see
    // MemberHelpers); empty elsewhere or when crediting is off.
    std::vector<const clang::FieldDecl*> FieldsSetByHelper(const clang::CXXMemberCallExpr& call);
    // One compiler-generated statement assigning each of `fields` of this.
    void CreditHelperWrites(const std::vector<const clang::FieldDecl*>& fields);
    IR::Expression* BuiltinCall(const clang::CallExpr* expression, unsigned builtin,
                                bool valueNeeded, bool& handled);
    void Arguments(const clang::CallExpr* expression, unsigned first,
                   const clang::FunctionProtoType* prototype, unsigned parameterOffset,
                   std::vector<IR::CallArgument>& arguments);
    // The object argument of a member call: the object's address.
    IR::Expression* ObjectArgument(const clang::Expr* object, bool isPointer);
    struct Destination;
    // Constructs into an object given by its address: the arguments first,
    // then the declaration of `declareBefore` (when given), then the call.
    void Construct(const clang::CXXConstructExpr* expression, IR::Expression* objectAddress,
                   bool compilerGenerated, const Destination* declareBefore);
    void EmitDestructorCall(IR::Expression* objectAddress,
                            const clang::CXXDestructorDecl* destructor, bool compilerGenerated);
    IR::Expression* New(const clang::CXXNewExpr* expression);
    void Delete(const clang::CXXDeleteExpr* expression);
    void Throw(const clang::CXXThrowExpr* expression);
    IR::Expression* Atomic(const clang::AtomicExpr* expression, bool valueNeeded);
    IR::Expression* SyntheticCall(const char* name, const std::vector<IR::Expression*>& arguments,
                                  clang::QualType resultType, bool valueNeeded);

    // ---- initialisation (InitLowering.cpp) ----
    struct Destination {
        IR::Expression* object = nullptr;  // the object, as an lvalue expression
        clang::QualType type;              // its type
        IR::Symbol* declare = nullptr;     // declare this variable right before initialising
        const IR::Location* declarationLocation = nullptr;
        bool userVariable = false;  // a variable the user declared
        bool generated = false;     // the initialisation is compiler-generated
    };
    void InitInto(const Destination& destination, const clang::Expr* initialiser);
    void Declare(const Destination& destination);
    // The address of an object expression; for an array, the address of the
    // whole array converted to a pointer to its innermost element type.
    IR::Expression* AddressOf(IR::Expression* object, clang::QualType type);
    void AssignInto(const Destination& destination, IR::Expression* value);
    // A temporary of class type holding the result of a construction.
    IR::Expression* ConstructTemporary(const clang::CXXConstructExpr* expression);

    struct Cleanup {
        IR::Symbol* object = nullptr;
        clang::QualType type;
        const clang::CXXDestructorDecl* destructor = nullptr;
    };
    void AddCleanup(std::vector<Cleanup>& list, IR::Symbol* object, clang::QualType type);
    void EmitCleanupList(const std::vector<Cleanup>& list);

    struct JumpContext {
        JumpTarget* breakTarget = nullptr;
        JumpTarget* continueTarget = nullptr;  // null for a switch
        std::size_t scopeDepth = 0;
    };
    struct SwitchContext {
        IR::CfgNode* node = nullptr;
        llvm::DenseMap<const clang::SwitchCase*, Utility::InlineVector<std::size_t, 1>> slots;
    };

    LoweringContext& tu_;
    IR::Cfg& cfg_;
    GraphBuilder builder_;
    LocalNames names_;
    const clang::FunctionDecl* function_ = nullptr;
    IR::Symbol* functionSymbol_ = nullptr;
    IR::Symbol* thisSymbol_ = nullptr;
    IR::Symbol* returnSymbol_ = nullptr;
    clang::QualType returnType_;
    llvm::DenseMap<const clang::ValueDecl*, IR::Symbol*> locals_;
    std::vector<std::vector<Cleanup>> scopes_;
    std::vector<std::vector<Cleanup>> fullExpressions_;
    std::vector<JumpContext> jumps_;
    std::vector<SwitchContext*> switches_;
    std::vector<JumpTarget*> handlers_;
    llvm::DenseMap<const clang::LabelDecl*, JumpTarget*> labels_;
    llvm::DenseMap<const clang::OpaqueValueExpr*, IR::Expression*> opaqueValues_;
    llvm::DenseMap<const clang::Stmt*, bool> producesNodes_;
    llvm::DenseMap<const clang::VarDecl*, const clang::FieldDecl*> captures_;
    const clang::FieldDecl* thisCapture_ = nullptr;
    unsigned depth_ = 0;
    // Lowering a template's own definition: what depends on its parameters is
    // known only at instantiation (see Dependent).
    bool pattern_ = false;
    // Set while lowering the temporary a reference declaration extends.
    bool extendLifetime_ = false;
};

}  // namespace Qor::FrontEnd
