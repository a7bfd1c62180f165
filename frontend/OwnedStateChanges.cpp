// Logical constness of a member function: whether it changes state that the
// object owns through a pointer or smart-pointer member. Such a function
// compiles as const (constness is shallow) but its users would not call it so.
#include <set>
#include <vector>

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/StmtCXX.h"
#include "frontend/ConstFacts.h"

namespace Qor::FrontEnd {
namespace {

const clang::Expr* Strip(const clang::Expr* e) {
    return e != nullptr ? e->IgnoreParenImpCasts() : nullptr;
}

// Whether `record` or one of its bases declares an operator-> (standard
// smart pointers inherit theirs).
bool HasArrowOperator(const clang::CXXRecordDecl* record, int depth = 0) {
    if (record == nullptr || !record->hasDefinition() || depth > 8) {
        return false;
    }
    record = record->getDefinition();
    const clang::DeclarationName arrow =
        record->getASTContext().DeclarationNames.getCXXOperatorName(clang::OO_Arrow);
    if (!record->lookup(arrow).empty()) {
        return true;
    }
    for (const clang::CXXBaseSpecifier& base : record->bases()) {
        if (HasArrowOperator(base.getType()->getAsCXXRecordDecl(), depth + 1)) {
            return true;
        }
    }
    return false;
}

// A class that behaves as a pointer: it has an operator->.
bool IsSmartPointer(clang::QualType type) {
    return HasArrowOperator(type->getAsCXXRecordDecl());
}

bool IsOwningMemberOfThis(const clang::Expr* e) {
    const auto* member = llvm::dyn_cast_or_null<clang::MemberExpr>(Strip(e));
    if (member == nullptr || !llvm::isa<clang::FieldDecl>(member->getMemberDecl()) ||
        !member->isArrow() || !llvm::isa<clang::CXXThisExpr>(Strip(member->getBase()))) {
        return false;
    }
    const clang::QualType type = member->getType();
    return type->isPointerType() || IsSmartPointer(type);
}

bool IsInOwned(const clang::Expr* e);

// The local pointers and references of the function being looked at that were
// initialised from owned state (`Rep* r = rep_;`); set while it is looked at.
thread_local const std::set<const clang::VarDecl*>* ownedAliases = nullptr;

bool IsOwnedAlias(const clang::Expr* e) {
    const auto* use = llvm::dyn_cast<clang::DeclRefExpr>(e);
    return use != nullptr && ownedAliases != nullptr &&
           ownedAliases->count(llvm::dyn_cast<clang::VarDecl>(use->getDecl())) != 0;
}

// A pointer (or smart pointer) to something the object owns through a member.
bool PointsIntoOwned(const clang::Expr* e) {
    e = Strip(e);
    if (e == nullptr) {
        return false;
    }
    if (IsOwningMemberOfThis(e) || (IsOwnedAlias(e) && !e->getType()->isReferenceType())) {
        return true;
    }
    if (const auto* member = llvm::dyn_cast<clang::MemberExpr>(e)) {
        return member->isArrow() ? PointsIntoOwned(member->getBase())
                                 : IsInOwned(member->getBase());
    }
    if (const auto* unary = llvm::dyn_cast<clang::UnaryOperator>(e)) {
        return unary->getOpcode() == clang::UO_AddrOf && IsInOwned(unary->getSubExpr());
    }
    if (const auto* binary = llvm::dyn_cast<clang::BinaryOperator>(e)) {
        return binary->isAdditiveOp() && ((binary->getLHS()->getType()->isPointerType() &&
                                           PointsIntoOwned(binary->getLHS())) ||
                                          (binary->getRHS()->getType()->isPointerType() &&
                                           PointsIntoOwned(binary->getRHS())));
    }
    if (const auto* conditional = llvm::dyn_cast<clang::AbstractConditionalOperator>(e)) {
        return PointsIntoOwned(conditional->getTrueExpr()) ||
               PointsIntoOwned(conditional->getFalseExpr());
    }
    if (const auto* cast = llvm::dyn_cast<clang::ExplicitCastExpr>(e)) {
        return PointsIntoOwned(cast->getSubExpr());
    }
    if (const auto* op = llvm::dyn_cast<clang::CXXOperatorCallExpr>(e)) {
        return op->getOperator() == clang::OO_Arrow && op->getNumArgs() > 0 &&
               PointsIntoOwned(op->getArg(0));
    }
    if (const auto* call = llvm::dyn_cast<clang::CXXMemberCallExpr>(e)) {
        // `owned.get()` and the like on a smart pointer the object owns.
        const clang::Expr* object = call->getImplicitObjectArgument();
        return e->getType()->isPointerType() && object != nullptr &&
               !object->getType()->isPointerType() && IsSmartPointer(object->getType()) &&
               (IsOwningMemberOfThis(object) || IsInOwned(object));
    }
    return false;
}

// An object the object owns through a member (an lvalue).
bool IsInOwned(const clang::Expr* e) {
    e = Strip(e);
    if (e == nullptr) {
        return false;
    }
    if (const auto* use = llvm::dyn_cast<clang::DeclRefExpr>(e);
        use != nullptr && use->getDecl()->getType()->isReferenceType()) {
        return IsOwnedAlias(e);
    }
    if (const auto* unary = llvm::dyn_cast<clang::UnaryOperator>(e)) {
        return unary->getOpcode() == clang::UO_Deref && PointsIntoOwned(unary->getSubExpr());
    }
    if (const auto* member = llvm::dyn_cast<clang::MemberExpr>(e)) {
        return member->isArrow() ? PointsIntoOwned(member->getBase())
                                 : IsInOwned(member->getBase());
    }
    if (const auto* subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(e)) {
        return PointsIntoOwned(subscript->getBase());
    }
    if (const auto* op = llvm::dyn_cast<clang::CXXOperatorCallExpr>(e)) {
        if (op->getNumArgs() == 0) {
            return false;
        }
        if (op->getOperator() == clang::OO_Star) {
            return PointsIntoOwned(op->getArg(0));
        }
        if (op->getOperator() == clang::OO_Subscript) {
            return IsInOwned(op->getArg(0)) || PointsIntoOwned(op->getArg(0));
        }
        return false;
    }
    if (const auto* conditional = llvm::dyn_cast<clang::AbstractConditionalOperator>(e)) {
        return IsInOwned(conditional->getTrueExpr()) || IsInOwned(conditional->getFalseExpr());
    }
    return false;
}

bool IsNonConstMember(const clang::FunctionDecl* callee) {
    const auto* method = llvm::dyn_cast_or_null<clang::CXXMethodDecl>(callee);
    return method != nullptr && method->isInstance() && !method->isConst();
}

// The object a member call works on: through a pointer or an object.
bool ObjectIsOwned(const clang::Expr* object) {
    if (object == nullptr) {
        return false;
    }
    return object->getType()->isPointerType() ? PointsIntoOwned(object) : IsInOwned(object);
}

// One statement or expression on its own, its children aside.
bool ChangesOwnedHere(const clang::Stmt* statement, clang::QualType returnType) {
    if (const auto* call = llvm::dyn_cast<clang::CXXMemberCallExpr>(statement)) {
        return IsNonConstMember(call->getMethodDecl()) &&
               ObjectIsOwned(call->getImplicitObjectArgument());
    }
    if (const auto* op = llvm::dyn_cast<clang::CXXOperatorCallExpr>(statement)) {
        return IsNonConstMember(op->getDirectCallee()) && op->getNumArgs() > 0 &&
               IsInOwned(op->getArg(0));
    }
    if (const auto* binary = llvm::dyn_cast<clang::BinaryOperator>(statement)) {
        return binary->isAssignmentOp() && IsInOwned(binary->getLHS());
    }
    if (const auto* unary = llvm::dyn_cast<clang::UnaryOperator>(statement)) {
        return unary->isIncrementDecrementOp() && IsInOwned(unary->getSubExpr());
    }
    if (const auto* ret = llvm::dyn_cast<clang::ReturnStmt>(statement)) {
        const clang::Expr* value = ret->getRetValue();
        if (value == nullptr) {
            return false;
        }
        if (returnType->isPointerType()) {
            return !returnType->getPointeeType().isConstQualified() && PointsIntoOwned(value);
        }
        return returnType->isReferenceType() &&
               !returnType.getNonReferenceType().isConstQualified() && IsInOwned(value);
    }
    return false;
}

}  // namespace

bool ChangesOwnedState(const clang::FunctionDecl* function) {
    const auto* method = llvm::dyn_cast<clang::CXXMethodDecl>(function);
    const clang::Stmt* body = function->getBody();
    if (method == nullptr || !method->isInstance() || body == nullptr) {
        return false;
    }
    // Locals that alias owned state, to a fixed point (`q = r` after `r = rep_`).
    std::set<const clang::VarDecl*> aliases;
    struct Scope {
        explicit Scope(const std::set<const clang::VarDecl*>* set) { ownedAliases = set; }
        ~Scope() { ownedAliases = nullptr; }
    } scope(&aliases);
    for (bool grew = true; grew;) {
        grew = false;
        std::vector<const clang::Stmt*> stack{body};
        while (!stack.empty()) {
            const clang::Stmt* statement = stack.back();
            stack.pop_back();
            if (const auto* declaration = llvm::dyn_cast<clang::DeclStmt>(statement)) {
                for (const clang::Decl* declared : declaration->decls()) {
                    const auto* local = llvm::dyn_cast<clang::VarDecl>(declared);
                    if (local == nullptr || local->getInit() == nullptr ||
                        aliases.count(local) != 0) {
                        continue;
                    }
                    const clang::QualType type = local->getType();
                    if ((type->isPointerType() && PointsIntoOwned(local->getInit())) ||
                        (type->isReferenceType() && IsInOwned(local->getInit()))) {
                        grew = aliases.insert(local).second || grew;
                    }
                }
            }
            for (const clang::Stmt* child : statement->children()) {
                if (child != nullptr && !llvm::isa<clang::LambdaExpr>(child)) {
                    stack.push_back(child);
                }
            }
        }
    }
    // An explicit stack: bodies may nest deeper than the call stack allows.
    std::vector<const clang::Stmt*> stack{body};
    while (!stack.empty()) {
        const clang::Stmt* statement = stack.back();
        stack.pop_back();
        if (ChangesOwnedHere(statement, function->getReturnType())) {
            return true;
        }
        for (const clang::Stmt* child : statement->children()) {
            // A lambda's body is a function of its own.
            if (child != nullptr && !llvm::isa<clang::LambdaExpr>(child)) {
                stack.push_back(child);
            }
        }
    }
    return false;
}

}  // namespace Qor::FrontEnd
