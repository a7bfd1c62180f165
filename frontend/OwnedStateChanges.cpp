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
    // `holder`: the class of a member function whose `*this` is looked at
    // (its nodes may be reached through links), else null.
    OwnedState(const StateRoot& root, const clang::CXXRecordDecl* holder) : root_{root, holder} {}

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

    // A reference member of the object: what it refers to is owned state
    // (`Scanner& scanner_;`), not part of the object.
    bool IsReferenceMember(const clang::Expr* e) const {
        const auto* member = llvm::dyn_cast_or_null<clang::MemberExpr>(Strip(e));
        const auto* field =
            member != nullptr ? llvm::dyn_cast<clang::FieldDecl>(member->getMemberDecl()) : nullptr;
        return field != nullptr && field->getType()->isReferenceType() &&
               root_.IsMemberOfRoot(member);
    }

    bool IsOwnedAlias(const clang::Expr* e) const {
        const auto* use = llvm::dyn_cast<clang::DeclRefExpr>(e);
        return use != nullptr &&
               aliases_.count(llvm::dyn_cast<clang::VarDecl>(use->getDecl())) != 0;
    }

    // Bounds the recursion of PointsIntoOwned and IsInOwned: deeper chains
    // (`p + 1 + 1 ...`) are not followed, as nothing the object owns.
    struct Descent {
        explicit Descent(unsigned& depth) : depth_(depth) { ++depth_; }
        ~Descent() { --depth_; }
        bool TooDeep() const { return depth_ > kMaxDepth; }

        static constexpr unsigned kMaxDepth = 256;
        unsigned& depth_;
    };

    // A pointer (or smart pointer) to something the object owns through a member.
    bool PointsIntoOwned(const clang::Expr* e) const {
        e = Strip(e);
        const Descent descent(depth_);
        if (e == nullptr || descent.TooDeep()) {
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
        const Descent descent(depth_);
        if (e == nullptr || descent.TooDeep()) {
            return false;
        }
        if (const auto* use = llvm::dyn_cast<clang::DeclRefExpr>(e);
            use != nullptr && use->getDecl()->getType()->isReferenceType()) {
            return IsOwnedAlias(e);
        }
        if (const auto* unary = llvm::dyn_cast<clang::UnaryOperator>(e)) {
            return unary->getOpcode() == clang::UO_Deref && PointsIntoOwned(unary->getSubExpr());
        }
        if (IsReferenceMember(e)) {
            return true;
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

    // Whether an argument of parameter type `type` gives the callee write
    // access to owned state: owned state bound to a non-const reference, or a
    // pointer into it passed as a pointer to non-const.
    bool HandsOn(clang::QualType type, const clang::Expr* argument) const {
        if (type.isNull()) {
            return false;
        }
        if (type->isReferenceType()) {
            return !type.getNonReferenceType().isConstQualified() && IsInOwned(argument);
        }
        return type->isPointerType() && !type->getPointeeType().isConstQualified() &&
               PointsIntoOwned(argument);
    }

    bool PassesOwned(const clang::CallExpr* call) const {
        const clang::FunctionProtoType* proto = CalleeType(call);
        if (proto == nullptr) {
            return false;
        }
        // A member operator's first argument is the object it is called on.
        const unsigned first =
            llvm::isa<clang::CXXOperatorCallExpr>(call) &&
                    llvm::isa_and_nonnull<clang::CXXMethodDecl>(call->getDirectCallee())
                ? 1
                : 0;
        for (unsigned i = first; i < call->getNumArgs(); ++i) {
            if (i - first < proto->getNumParams() &&
                HandsOn(proto->getParamType(i - first), call->getArg(i))) {
                return true;
            }
        }
        return false;
    }

    bool PassesOwned(const clang::CXXConstructExpr* construct) const {
        const clang::CXXConstructorDecl* constructor = construct->getConstructor();
        for (unsigned i = 0; i < construct->getNumArgs() && i < constructor->getNumParams(); ++i) {
            if (HandsOn(constructor->getParamDecl(i)->getType(), construct->getArg(i))) {
                return true;
            }
        }
        return false;
    }

    // The type of the function a call calls, directly or through a pointer.
    static const clang::FunctionProtoType* CalleeType(const clang::CallExpr* call) {
        if (const clang::FunctionDecl* callee = call->getDirectCallee()) {
            return callee->getType()->getAs<clang::FunctionProtoType>();
        }
        const clang::Expr* callee = call->getCallee();
        if (callee == nullptr) {
            return nullptr;
        }
        clang::QualType type = callee->getType();
        if (type->isPointerType() || type->isReferenceType()) {
            type = type->getPointeeType();
        }
        return type->getAs<clang::FunctionProtoType>();
    }

    // A pointer into owned state stored where it outlives the function (in
    // anything but a local variable): write access handed out.
    bool StoresOwned(const clang::BinaryOperator* assignment) const {
        if (assignment->getOpcode() != clang::BO_Assign) {
            return false;
        }
        const clang::QualType type = assignment->getLHS()->getType();
        if (!type->isPointerType() || type->getPointeeType().isConstQualified() ||
            !PointsIntoOwned(assignment->getRHS())) {
            return false;
        }
        const auto* target = llvm::dyn_cast<clang::DeclRefExpr>(Strip(assignment->getLHS()));
        const auto* local =
            target != nullptr ? llvm::dyn_cast<clang::VarDecl>(target->getDecl()) : nullptr;
        return local == nullptr || !local->hasLocalStorage();
    }

    // A call of a system function that changes the file or resource behind a
    // descriptor, or its position (`::write(fd_, ...)`), given a descriptor
    // held in the object.
    bool ChangesDescribedResource(const clang::CallExpr* call) const {
        const clang::FunctionDecl* callee = call->getDirectCallee();
        if (callee == nullptr || callee->getIdentifier() == nullptr ||
            !callee->getDeclContext()->getRedeclContext()->isTranslationUnit() ||
            !IsDescriptorWriter(callee->getName())) {
            return false;
        }
        for (const clang::Expr* argument : call->arguments()) {
            const auto* member = llvm::dyn_cast<clang::MemberExpr>(Strip(argument));
            if (member != nullptr && member->getType()->isIntegerType() &&
                root_.IsMemberOfRoot(member)) {
                return true;
            }
        }
        return false;
    }

    static bool IsDescriptorWriter(llvm::StringRef name) {
        static constexpr const char* kWriters[] = {
            "write",  "pwrite",    "writev", "pwritev", "ftruncate", "fsync",    "fdatasync",
            "close",  "lseek",     "send",   "sendto",  "sendmsg",   "shutdown", "flock",
            "fchmod", "fallocate", "dup2",   "read",    "readv",     "recv"};
        for (const char* writer : kWriters) {
            if (name == writer) {
                return true;
            }
        }
        return false;
    }

    // Whether a written lvalue is reached through a link (a member of a
    // class that points to that class: `node->prev_->next_`) of a class the
    // object holds: it may be the object's own node.
    bool ThroughLink(const clang::Expr* written) const {
        if (!root_.holder) {
            return false;
        }
        for (const clang::Expr* e = Strip(written); e != nullptr;) {
            if (const auto* subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(e)) {
                e = Strip(subscript->getBase());
                continue;
            }
            const auto* member = llvm::dyn_cast<clang::MemberExpr>(e);
            if (member == nullptr) {
                return false;
            }
            const clang::Expr* base = Strip(member->getBase());
            if (member->isArrow() && IsLink(base)) {
                return true;
            }
            e = base;
        }
        return false;
    }

    bool IsLink(const clang::Expr* pointer) const {
        const auto* member = llvm::dyn_cast<clang::MemberExpr>(pointer);
        const auto* field =
            member != nullptr ? llvm::dyn_cast<clang::FieldDecl>(member->getMemberDecl()) : nullptr;
        if (field == nullptr || !field->getType()->isPointerType()) {
            return false;
        }
        const clang::RecordDecl* linked = field->getType()->getPointeeType()->getAsRecordDecl();
        return linked != nullptr &&
               linked->getCanonicalDecl() == field->getParent()->getCanonicalDecl() &&
               Holds(root_.holder, linked);
    }

    // Whether `holder` has a member that is, or points to, a `record`.
    static bool Holds(const clang::CXXRecordDecl* holder, const clang::RecordDecl* record) {
        if (holder == nullptr || !holder->hasDefinition()) {
            return false;
        }
        for (const clang::FieldDecl* field : holder->getDefinition()->fields()) {
            clang::QualType type = field->getType();
            if (type->isPointerType() || type->isArrayType()) {
                type = type->isPointerType()
                           ? type->getPointeeType()
                           : clang::QualType(type->getPointeeOrArrayElementType(), 0);
            }
            const clang::RecordDecl* held = type->getAsRecordDecl();
            if (held != nullptr && held->getCanonicalDecl() == record->getCanonicalDecl()) {
                return true;
            }
        }
        return false;
    }

    // Whether a write to `written` changes the object's state.
    bool Writes(const clang::Expr* written) const {
        return IsInOwned(written) || ThroughLink(written);
    }

    // One statement or expression on its own, its children aside.
    bool ChangesHere(const clang::Stmt* statement) const {
        if (const auto* call = llvm::dyn_cast<clang::CallExpr>(statement);
            call != nullptr && (PassesOwned(call) || ChangesDescribedResource(call))) {
            return true;
        }
        if (const auto* construct = llvm::dyn_cast<clang::CXXConstructExpr>(statement)) {
            return PassesOwned(construct);
        }
        if (const auto* aggregate = llvm::dyn_cast<clang::InitListExpr>(statement)) {
            for (const clang::Expr* element : aggregate->inits()) {
                if (element != nullptr && HandsOn(element->getType(), element)) {
                    return true;
                }
            }
            return false;
        }
        if (const auto* call = llvm::dyn_cast<clang::CXXMemberCallExpr>(statement)) {
            const clang::Expr* object = call->getImplicitObjectArgument();
            return IsNonConstMember(call->getMethodDecl()) &&
                   (ObjectIsOwned(object) ||
                    (object != nullptr && !object->getType()->isPointerType() &&
                     ThroughLink(object)));
        }
        if (const auto* op = llvm::dyn_cast<clang::CXXOperatorCallExpr>(statement)) {
            return IsNonConstMember(op->getDirectCallee()) && op->getNumArgs() > 0 &&
                   Writes(op->getArg(0));
        }
        if (const auto* binary = llvm::dyn_cast<clang::BinaryOperator>(statement)) {
            return binary->isAssignmentOp() && (Writes(binary->getLHS()) || StoresOwned(binary));
        }
        if (const auto* unary = llvm::dyn_cast<clang::UnaryOperator>(statement)) {
            return unary->isIncrementDecrementOp() && Writes(unary->getSubExpr());
        }
        if (const auto* ret = llvm::dyn_cast<clang::ReturnStmt>(statement)) {
            const clang::Expr* value = ret->getRetValue();
            const clang::QualType returnType = root_.state.function->getReturnType();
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

    struct Root {
        const StateRoot& state;
        const clang::CXXRecordDecl* holder;

        bool IsMemberOfRoot(const clang::MemberExpr* member) const {
            return state.IsMemberOfRoot(member);
        }
    } root_;
    // The local pointers and references initialised from owned state
    // (`Rep* r = rep_;`).
    std::set<const clang::VarDecl*> aliases_;
    mutable unsigned depth_ = 0;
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
    const auto* method = llvm::dyn_cast<clang::CXXMethodDecl>(root.function);
    if (root.parameter == nullptr && (method == nullptr || !method->isInstance())) {
        return false;
    }
    return OwnedState(root, root.parameter == nullptr ? method->getParent() : nullptr)
        .Changed(body);
}

}  // namespace Qor::FrontEnd
