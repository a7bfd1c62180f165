// Logical constness and `mutable` members: a write to one compiles in a const
// member function, but only the cache pattern (state the class's own const
// member functions fill in) leaves the object's observable state alone.
#include <set>
#include <tuple>
#include <vector>

#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "frontend/ConstFacts.h"

namespace Qor::FrontEnd {
namespace {

const clang::Expr* Strip(const clang::Expr* e) {
    return e != nullptr ? e->IgnoreParenImpCasts() : nullptr;
}

// One way of writing a mutable member: the member, the function that writes
// it (a member function called on it, a function it is passed to by
// reference; null for a built-in assignment or increment), and whether the
// value written depends on the writing function's parameters.
using Write = std::tuple<const clang::FieldDecl*, const clang::Decl*, bool>;

// Whether a parameter of the function being looked at is used in `e`.
bool UsesParameters(const clang::Stmt* e) {
    std::vector<const clang::Stmt*> stack{e};
    while (!stack.empty()) {
        const clang::Stmt* s = stack.back();
        stack.pop_back();
        if (const auto* use = llvm::dyn_cast<clang::DeclRefExpr>(s);
            use != nullptr && llvm::isa<clang::ParmVarDecl>(use->getDecl())) {
            return true;
        }
        for (const clang::Stmt* child : s->children()) {
            if (child != nullptr) {
                stack.push_back(child);
            }
        }
    }
    return false;
}

class MutableWrites {
public:
    explicit MutableWrites(const StateRoot& root) : root_(root) {}

    // The writes of `body` to mutable members of the root object.
    std::set<Write> In(const clang::Stmt* body) const {
        std::set<Write> writes;
        std::vector<const clang::Stmt*> stack{body};
        while (!stack.empty()) {
            const clang::Stmt* statement = stack.back();
            stack.pop_back();
            Here(statement, writes);
            for (const clang::Stmt* child : statement->children()) {
                // A lambda's body is a function of its own.
                if (child != nullptr && !llvm::isa<clang::LambdaExpr>(child)) {
                    stack.push_back(child);
                }
            }
        }
        return writes;
    }

private:
    // The mutable member of the root object that the lvalue `e` is part of
    // (`cache_`, `cache_.entries[i]`): the one nearest the root, since that
    // is what lets a const function write it. Null when there is none.
    const clang::FieldDecl* MutableMember(const clang::Expr* e) const {
        const clang::FieldDecl* found = nullptr;
        for (e = Strip(e); e != nullptr;) {
            if (const auto* subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(e)) {
                const clang::Expr* base = Strip(subscript->getBase());
                if (!base->getType()->isArrayType()) {
                    return nullptr;
                }
                e = base;
                continue;
            }
            const auto* member = llvm::dyn_cast<clang::MemberExpr>(e);
            const auto* field = member != nullptr
                                    ? llvm::dyn_cast<clang::FieldDecl>(member->getMemberDecl())
                                    : nullptr;
            if (field == nullptr) {
                return nullptr;
            }
            if (field->isMutable()) {
                found = field;
            }
            if (root_.IsMemberOfRoot(member)) {
                return found;
            }
            if (member->isArrow()) {
                return nullptr;
            }
            e = Strip(member->getBase());
        }
        return nullptr;
    }

    void Add(const clang::Expr* target, const clang::Decl* how, bool fromParameters,
             std::set<Write>& writes) const {
        if (const clang::FieldDecl* field = MutableMember(target)) {
            writes.emplace(field, how != nullptr ? how->getCanonicalDecl() : nullptr,
                           fromParameters);
        }
    }

    static bool ArgumentsUseParameters(const clang::CallExpr* call, unsigned except) {
        for (unsigned i = 0; i < call->getNumArgs(); ++i) {
            if (i != except && UsesParameters(call->getArg(i))) {
                return true;
            }
        }
        return false;
    }

    void Here(const clang::Stmt* statement, std::set<Write>& writes) const {
        if (const auto* binary = llvm::dyn_cast<clang::BinaryOperator>(statement)) {
            if (binary->isAssignmentOp()) {
                Add(binary->getLHS(), nullptr, UsesParameters(binary->getRHS()), writes);
            }
            return;
        }
        if (const auto* unary = llvm::dyn_cast<clang::UnaryOperator>(statement)) {
            if (unary->isIncrementDecrementOp()) {
                Add(unary->getSubExpr(), nullptr, false, writes);
            }
            return;
        }
        if (const auto* call = llvm::dyn_cast<clang::CXXMemberCallExpr>(statement)) {
            const clang::CXXMethodDecl* method = call->getMethodDecl();
            const clang::Expr* object = call->getImplicitObjectArgument();
            if (method != nullptr && !method->isConst() && object != nullptr &&
                !object->getType()->isPointerType()) {
                Add(object, method, ArgumentsUseParameters(call, ~0U), writes);
            }
            return;
        }
        if (const auto* op = llvm::dyn_cast<clang::CXXOperatorCallExpr>(statement)) {
            const auto* method =
                llvm::dyn_cast_or_null<clang::CXXMethodDecl>(op->getDirectCallee());
            if (method != nullptr && method->isInstance() && !method->isConst() &&
                op->getNumArgs() > 0) {
                Add(op->getArg(0), method, ArgumentsUseParameters(op, 0), writes);
                return;
            }
        }
        // Passed by reference (or by address) to a function that may write it.
        if (const auto* call = llvm::dyn_cast<clang::CallExpr>(statement)) {
            const clang::FunctionDecl* callee = call->getDirectCallee();
            if (callee == nullptr) {
                return;
            }
            const unsigned first = llvm::isa<clang::CXXOperatorCallExpr>(call) &&
                                           llvm::isa<clang::CXXMethodDecl>(callee)
                                       ? 1
                                       : 0;
            for (unsigned i = first; i < call->getNumArgs(); ++i) {
                const unsigned p = i - first;
                if (p >= callee->getNumParams()) {
                    break;
                }
                const clang::QualType type = callee->getParamDecl(p)->getType();
                const clang::Expr* argument = Strip(call->getArg(i));
                if (type->isReferenceType() && !type.getNonReferenceType().isConstQualified()) {
                    Add(argument, callee, ArgumentsUseParameters(call, i), writes);
                } else if (const auto* address = llvm::dyn_cast<clang::UnaryOperator>(argument);
                           address != nullptr && address->getOpcode() == clang::UO_AddrOf &&
                           type->isPointerType() && !type->getPointeeType().isConstQualified()) {
                    Add(address->getSubExpr(), callee, ArgumentsUseParameters(call, i), writes);
                }
            }
        }
    }

    const StateRoot& root_;
};

// The writes to mutable members that the const member functions of `owner`
// (with bodies in the unit) make to their own object.
std::set<Write> ConstWrites(const clang::CXXRecordDecl* owner) {
    std::set<Write> writes;
    if (owner == nullptr || !owner->hasDefinition()) {
        return writes;
    }
    for (const clang::CXXMethodDecl* method : owner->getDefinition()->methods()) {
        const clang::FunctionDecl* definition = nullptr;
        if (!method->isInstance() || !method->isConst() || !method->hasBody(definition)) {
            continue;
        }
        const std::set<Write> own = MutableWrites(StateRoot{definition}).In(definition->getBody());
        writes.insert(own.begin(), own.end());
    }
    return writes;
}

}  // namespace

bool ChangesMutableState(const StateRoot& root) {
    const clang::Stmt* body = root.function->getBody();
    if (body == nullptr) {
        return false;
    }
    const std::set<Write> writes = MutableWrites(root).In(body);
    const clang::CXXRecordDecl* owner = nullptr;
    std::set<Write> allowed;
    for (const auto& [field, how, fromParameters] : writes) {
        if (field->getParent() != owner) {
            owner = llvm::dyn_cast<clang::CXXRecordDecl>(field->getParent());
            allowed = ConstWrites(owner);
        }
        // A const function that fills the member from its arguments covers
        // fills from anywhere else too.
        if (allowed.count({field, how, fromParameters}) == 0 &&
            allowed.count({field, how, true}) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace Qor::FrontEnd
