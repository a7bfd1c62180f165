/*
 * Decides, for a call's target, whether it can never return and whether it can never throw. The
 * declaration forms combine Clang's noreturn attribute and exception specifications with two
 * configured name lists. They cache each answer per declaration pointer, so each callee is worked
 * out once. The type forms read the function type, looking through one pointer, and keep no cache.
 */
#include "frontend/CallBehaviour.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Type.h"
#include "frontend/DeclSymbols.h"
#include "frontend/FrontEnd.h"

namespace Qor::FrontEnd {

namespace {

const clang::FunctionProtoType* ProtoOf(clang::QualType type) {
    if (type.isNull()) {
        return nullptr;
    }
    // Looks through one level of pointer, reference or member pointer, so a function-pointer type
    // and its function type give the same prototype.
    if (const auto* pointer = type->getAs<clang::PointerType>()) {
        type = pointer->getPointeeType();
    } else if (const auto* reference = type->getAs<clang::ReferenceType>()) {
        type = reference->getPointeeType();
    } else if (const auto* member = type->getAs<clang::MemberPointerType>()) {
        type = member->getPointeeType();
    }
    return type->getAs<clang::FunctionProtoType>();
}

bool ProtoCannotThrow(const clang::FunctionProtoType* proto) {
    if (proto == nullptr) {
        return false;
    }
    // Specifications Clang has not worked out (never needed) count as "may throw".
    switch (proto->getExceptionSpecType()) {
        case clang::EST_Unevaluated:
        case clang::EST_Uninstantiated:
        case clang::EST_Unparsed:
            return false;
        default:
            return proto->canThrow() == clang::CT_Cannot;
    }
}

}  // namespace

CallBehaviour::CallBehaviour(const CallBehaviourNames& names, DeclSymbols& symbols)
    : exitNames_(names.exitFunctions.begin(), names.exitFunctions.end()),
      noThrowNames_(names.noThrowFunctions.begin(), names.noThrowFunctions.end()),
      symbols_(symbols) {}

bool CallBehaviour::Listed(const std::unordered_set<std::string>& names,
                           const clang::FunctionDecl* callee) {
    if (names.empty()) {
        return false;
    }
    // A match on the qualified name is tried first. The plain identifier is tried only for
    // functions at global scope or directly in std, so a listed "exit" matches both ::exit and
    // std::exit but not a class member called exit.
    const std::string& qualified = symbols_.FunctionName(callee);
    if (names.count(qualified) != 0) {
        return true;
    }
    const clang::DeclContext* context = callee->getDeclContext()->getRedeclContext();
    bool globalOrStd = context->isTranslationUnit() || context->isStdNamespace();
    return globalOrStd && callee->getIdentifier() != nullptr &&
           names.count(callee->getName().str()) != 0;
}

bool CallBehaviour::NeverReturns(const clang::FunctionDecl* callee) {
    // try_emplace inserts false only on the first query for a declaration, so the attribute and
    // name-list checks run once per pointer.
    auto [it, inserted] = neverReturns_.try_emplace(callee, false);
    if (inserted) {
        it->second = callee->isNoReturn() || Listed(exitNames_, callee);
    }
    return it->second;
}

bool CallBehaviour::CannotThrow(const clang::FunctionDecl* callee) {
    auto [it, inserted] = cannotThrow_.try_emplace(callee, false);
    if (inserted) {
        bool result = false;
        if (llvm::isa<clang::CXXDestructorDecl>(callee)) {
            // Destructors are noexcept unless declared otherwise.
            const auto* proto = callee->getType()->getAs<clang::FunctionProtoType>();
            // A destructor with no prototype, no written specification, or one not yet evaluated
            // counts as non-throwing; otherwise its written specification decides.
            result = proto == nullptr || !proto->hasExceptionSpec() ||
                     proto->getExceptionSpecType() == clang::EST_Unevaluated ||
                     ProtoCannotThrow(proto);
        } else {
            result = ProtoCannotThrow(callee->getType()->getAs<clang::FunctionProtoType>());
        }
        it->second = result || Listed(noThrowNames_, callee);
    }
    return it->second;
}

bool CallBehaviour::NeverReturns(clang::QualType calleeType) const {
    if (calleeType.isNull()) {
        return false;
    }
    clang::QualType type = calleeType;
    if (const auto* pointer = type->getAs<clang::PointerType>()) {
        type = pointer->getPointeeType();
    }
    const auto* function = type->getAs<clang::FunctionType>();
    return function != nullptr && function->getNoReturnAttr();
}

bool CallBehaviour::CannotThrow(clang::QualType calleeType) const {
    return ProtoCannotThrow(ProtoOf(calleeType));
}

}  // namespace Qor::FrontEnd
