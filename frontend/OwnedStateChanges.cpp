// Logical constness of an object a function works on (`*this` of a member
// function, or the pointee of a pointer parameter): whether the function
// changes state that the object owns through a pointer or smart-pointer
// member. Such a function compiles with the object const (constness is
// shallow) but its users would not call it so.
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

bool IsNonConstMember(const clang::FunctionDecl* callee) {
    const auto* method = llvm::dyn_cast_or_null<clang::CXXMethodDecl>(callee);
    return method != nullptr && method->isInstance() && !method->isConst();
}

// What one function does to the state its object owns through members that
// point elsewhere.
class OwnedState {
public:
    explicit OwnedState(const StateRoot& root) : root_(root) {}

    bool Changed(const clang::Stmt* body) {
        FindAliases(body);
        // An explicit stack: bodies may nest deeper than the call stack allows.
        std::vector<const clang::Stmt*> stack{body};
        while (!stack.empty()) {
            const clang::Stmt* statement = stack.back();
            stack.pop_back();
            if (ChangesHere(statement)) {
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

private:
    // Locals that alias owned state, to a fixed point (`q = r` after `r = rep_`).
    void FindAliases(const clang::Stmt* body) {
        for (bool grew = true; grew;) {
            grew = false;
            std::vector<const clang::Stmt*> stack{body};
            while (!stack.empty()) {
                const clang::Stmt* statement = stack.back();
                stack.pop_back();
                if (const auto* declaration = llvm::dyn_cast<clang::DeclStmt>(statement)) {
                    for (const clang::Decl* declared : declaration->decls()) {
                        grew = Alias(llvm::dyn_cast<clang::VarDecl>(declared)) || grew;
                    }
                }
                for (const clang::Stmt* child : statement->children()) {
                    if (child != nullptr && !llvm::isa<clang::LambdaExpr>(child)) {
                        stack.push_back(child);
                    }
                }
            }
        }
    }

    bool Alias(const clang::VarDecl* local) {
        if (local == nullptr || local->getInit() == nullptr || aliases_.count(local) != 0) {
            return false;
        }
        const clang::QualType type = local->getType();
        if ((type->isPointerType() && PointsIntoOwned(local->getInit())) ||
            (type->isReferenceType() && IsInOwned(local->getInit()))) {
            return aliases_.insert(local).second;
        }
        return false;
    }

    bool IsOwningMember(const clang::Expr* e) const {
        const auto* member = llvm::dyn_cast_or_null<clang::MemberExpr>(Strip(e));
        if (member == nullptr || !llvm::isa<clang::FieldDecl>(member->getMemberDecl()) ||
            !root_.IsMemberOfRoot(member)) {
            return false;
        }
        const clang::QualType type = member->getType();
        return type->isPointerType() || IsSmartPointer(type);
    }

    bool IsOwnedAlias(const clang::Expr* e) const {
        const auto* use = llvm::dyn_cast<clang::DeclRefExpr>(e);
        return use != nullptr &&
               aliases_.count(llvm::dyn_cast<clang::VarDecl>(use->getDecl())) != 0;
    }

    // A pointer (or smart pointer) to something the object owns through a member.
    bool PointsIntoOwned(const clang::Expr* e) const {
        e = Strip(e);
        if (e == nullptr) {
            return false;
        }
        if (IsOwningMember(e) || (IsOwnedAlias(e) && !e->getType()->isReferenceType())) {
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
                   (IsOwningMember(object) || IsInOwned(object));
        }
        return false;
    }

    // An object the object owns through a member (an lvalue).
    bool IsInOwned(const clang::Expr* e) const {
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

    // The object a member call works on: through a pointer or an object.
    bool ObjectIsOwned(const clang::Expr* object) const {
        if (object == nullptr) {
            return false;
        }
        return object->getType()->isPointerType() ? PointsIntoOwned(object) : IsInOwned(object);
    }

    // One statement or expression on its own, its children aside.
    bool ChangesHere(const clang::Stmt* statement) const {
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
            const clang::QualType returnType = root_.function->getReturnType();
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

    const StateRoot& root_;
    // The local pointers and references initialised from owned state
    // (`Rep* r = rep_;`).
    std::set<const clang::VarDecl*> aliases_;
};

}  // namespace

bool StateRoot::IsPointer(const clang::Expr* e) const {
    e = Strip(e);
    if (parameter == nullptr) {
        return llvm::isa_and_nonnull<clang::CXXThisExpr>(e);
    }
    const auto* use = llvm::dyn_cast_or_null<clang::DeclRefExpr>(e);
    return use != nullptr && use->getDecl() == parameter;
}

bool StateRoot::IsMemberOfRoot(const clang::MemberExpr* member) const {
    if (member->isArrow()) {
        return IsPointer(member->getBase());
    }
    const auto* unary = llvm::dyn_cast<clang::UnaryOperator>(Strip(member->getBase()));
    return unary != nullptr && unary->getOpcode() == clang::UO_Deref &&
           IsPointer(unary->getSubExpr());
}

bool ChangesOwnedState(const StateRoot& root) {
    const clang::Stmt* body = root.function->getBody();
    if (body == nullptr) {
        return false;
    }
    if (root.parameter == nullptr) {
        const auto* method = llvm::dyn_cast<clang::CXXMethodDecl>(root.function);
        if (method == nullptr || !method->isInstance()) {
            return false;
        }
    }
    return OwnedState(root).Changed(body);
}

}  // namespace Qor::FrontEnd
