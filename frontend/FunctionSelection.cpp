/*
 * Collects what one translation unit needs lowered, in declaration order: function definitions and
 * globals with a dynamic initialiser. Collect walks declaration contexts from the translation unit
 * using an explicit stack. Consider sorts each declaration, adding items and pushing nested
 * contexts (namespaces, classes, function bodies, class template instances) to be walked later.
 * Accepts and ConsiderPattern share seen_, so a function enters the list only once, whether it is
 * found as an instance, a pattern or a friend, or later through Accepts. walked_ and globals_
 * likewise stop contexts and globals from repeating.
 */
#include "frontend/FunctionSelection.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclFriend.h"
#include "clang/AST/DeclTemplate.h"
#include "frontend/Locations.h"

namespace Qor::FrontEnd {

FunctionSelection::FunctionSelection(const clang::ASTContext& context,
                                     const LocationMapper& locations, bool includeSystemFunctions)
    : context_(context), locations_(locations), includeSystem_(includeSystemFunctions) {}

// A declaration with no valid location is out of scope. Otherwise everything is in scope when
// system functions are included, and only user code is in scope when they are not.
bool FunctionSelection::InScope(const clang::Decl* decl) const {
    clang::SourceLocation location = decl->getLocation();
    if (location.isInvalid()) {
        return false;
    }
    if (includeSystem_) {
        return true;
    }
    return locations_.IsUserCode(location);
}

// Rejects a function with no body on this declaration, and any that is invalid, dependent (a
// template's own definition), implicit, defaulted, deleted or late-parsed; what remains must be in
// scope. The set insert both tests and marks, so a second call for the same declaration returns
// false.
bool FunctionSelection::Accepts(const clang::FunctionDecl* function) {
    if (function == nullptr || !function->doesThisDeclarationHaveABody() ||
        function->isInvalidDecl() || function->isDependentContext() || function->isImplicit() ||
        function->isDefaulted() || function->isDeleted() || function->isLateTemplateParsed()) {
        return false;
    }
    if (!InScope(function)) {
        return false;
    }
    return seen_.insert(function).second;
}

// Unlike Accepts, this allows dependent functions, and it always requires user code, even when
// system functions are included.
void FunctionSelection::ConsiderPattern(const clang::FunctionDecl* function,
                                        std::vector<Item>& items) {
    // Only the user's own templates: a library's are checked where it is used.
    if (function == nullptr || !function->doesThisDeclarationHaveABody() ||
        function->isInvalidDecl() || function->isImplicit() || function->isDefaulted() ||
        function->isDeleted() || function->isLateTemplateParsed() ||
        function->getLocation().isInvalid() || !locations_.IsUserCode(function->getLocation())) {
        return;
    }
    if (seen_.insert(function).second) {
        items.push_back(Item{function, nullptr});
    }
}

// A global gets an "#init#" item only when it is a non-dependent definition with global storage
// and not a static local, has a non-dependent initialiser, is in scope, and is not
// constant-initialised. For example, `int x = f();` qualifies, while `int y = 3;` does not.
bool FunctionSelection::NeedsDynamicInitialisation(const clang::VarDecl* variable) const {
    if (!variable->hasGlobalStorage() || variable->isStaticLocal() ||
        !variable->isThisDeclarationADefinition() || variable->isInvalidDecl() ||
        variable->getType()->isDependentType() ||
        variable->getDeclContext()->isDependentContext()) {
        return false;
    }
    const clang::Expr* init = variable->getInit();
    if (init == nullptr || init->isValueDependent() || init->isTypeDependent()) {
        return false;
    }
    if (!InScope(variable)) {
        return false;
    }
    return !variable->hasConstantInitialization();
}

void FunctionSelection::Consider(const clang::Decl* decl,
                                 std::vector<const clang::DeclContext*>& stack,
                                 std::vector<Item>& items) {
    if (decl->isInvalidDecl()) {
        return;
    }
    // Each specialization is considered as an ordinary function. The template's own body is kept
    // only when no specialization is defined and the template is not in a dependent context.
    if (const auto* templateDecl = llvm::dyn_cast<clang::FunctionTemplateDecl>(decl)) {
        bool instantiated = false;
        for (const clang::FunctionDecl* instance : templateDecl->specializations()) {
            instantiated = instantiated || instance->isDefined();
            Consider(instance, stack, items);
        }
        if (!instantiated && !templateDecl->getDeclContext()->isDependentContext()) {
            ConsiderPattern(templateDecl->getTemplatedDecl(), items);
        }
        return;
    }
    // Gathers the patterns of the member functions (and member function templates) that some
    // specialization defines, then keeps those of the pattern class's member bodies that are not
    // among them. The instantiated members themselves are reached by walking the specialization
    // contexts pushed here.
    if (const auto* classTemplate = llvm::dyn_cast<clang::ClassTemplateDecl>(decl)) {
        // The member functions some specialization instantiated.
        llvm::DenseSet<const clang::FunctionDecl*> instantiated;
        for (const clang::ClassTemplateSpecializationDecl* instance :
             classTemplate->specializations()) {
            // Only defined, non-dependent specializations are pushed for walking, but the members
            // of every specialization are still scanned for instantiated patterns.
            if (instance->isThisDeclarationADefinition() && !instance->isDependentContext()) {
                stack.push_back(instance);
            }
            for (const clang::Decl* member : instance->decls()) {
                const auto* method = llvm::dyn_cast<clang::FunctionDecl>(member);
                if (const auto* memberTemplate =
                        llvm::dyn_cast<clang::FunctionTemplateDecl>(member)) {
                    for (const clang::FunctionDecl* specialization :
                         memberTemplate->specializations()) {
                        if (specialization->isDefined()) {
                            if (const clang::FunctionDecl* pattern =
                                    specialization->getTemplateInstantiationPattern()) {
                                instantiated.insert(pattern);
                            }
                        }
                    }
                }
                if (method != nullptr && method->isDefined()) {
                    if (const clang::FunctionDecl* pattern =
                            method->getTemplateInstantiationPattern()) {
                        instantiated.insert(pattern);
                    }
                }
            }
        }
        const clang::CXXRecordDecl* pattern = classTemplate->getTemplatedDecl();
        if (pattern != nullptr && pattern->isThisDeclarationADefinition() &&
            !classTemplate->getDeclContext()->isDependentContext()) {
            for (const clang::Decl* member : pattern->decls()) {
                const auto* method = llvm::dyn_cast<clang::FunctionDecl>(member);
                if (const auto* memberTemplate =
                        llvm::dyn_cast<clang::FunctionTemplateDecl>(member)) {
                    method = memberTemplate->getTemplatedDecl();
                }
                const clang::FunctionDecl* definition = nullptr;
                // hasBody yields the declaration that carries the body, which may be an
                // out-of-class definition; that declaration is what gets compared with the
                // instantiated patterns.
                if (method != nullptr && method->hasBody(definition) && definition != nullptr &&
                    !instantiated.contains(definition)) {
                    ConsiderPattern(definition, items);
                }
            }
        }
        return;
    }
    if (const auto* variableTemplate = llvm::dyn_cast<clang::VarTemplateDecl>(decl)) {
        for (const clang::VarTemplateSpecializationDecl* instance :
             variableTemplate->specializations()) {
            Consider(instance, stack, items);
        }
        return;
    }
    // A friend function is considered like any other function. A friend type has no friend
    // declaration here, so nothing happens for it.
    if (const auto* friendDecl = llvm::dyn_cast<clang::FriendDecl>(decl)) {
        if (const clang::NamedDecl* befriended = friendDecl->getFriendDecl()) {
            Consider(befriended, stack, items);
        }
        return;
    }
    if (const auto* function = llvm::dyn_cast<clang::FunctionDecl>(decl)) {
        // An accepted function is pushed as a context, so that classes declared inside its body
        // are walked.
        if (Accepts(function)) {
            items.push_back(Item{function, nullptr});
            // Local classes of the function.
            stack.push_back(function);
        }
        return;
    }
    if (const auto* variable = llvm::dyn_cast<clang::VarDecl>(decl)) {
        if (NeedsDynamicInitialisation(variable) && globals_.insert(variable).second) {
            items.push_back(Item{nullptr, variable});
        }
        return;
    }
    if (const auto* record = llvm::dyn_cast<clang::CXXRecordDecl>(decl)) {
        // Partial specializations and dependent classes are not walked. Their members arrive
        // through instantiations or as patterns.
        if (record->isThisDeclarationADefinition() && !record->isDependentContext() &&
            !llvm::isa<clang::ClassTemplatePartialSpecializationDecl>(record)) {
            stack.push_back(record);
        }
        return;
    }
    // Namespaces, linkage blocks and export blocks are transparent: their declarations are walked
    // as though they sat at the enclosing level.
    if (llvm::isa<clang::NamespaceDecl>(decl) || llvm::isa<clang::LinkageSpecDecl>(decl) ||
        llvm::isa<clang::ExportDecl>(decl)) {
        stack.push_back(llvm::cast<clang::DeclContext>(decl));
    }
}

// Depth-first walk. Items of a context are added while it is scanned, and its child contexts are
// collected in found and pushed in reverse, so the first child is popped next. For namespaces A
// then B, all of A's subtree comes before B.
void FunctionSelection::Walk(const clang::DeclContext* root, std::vector<Item>& items) {
    std::vector<const clang::DeclContext*> stack{root};
    std::vector<const clang::DeclContext*> found;
    while (!stack.empty()) {
        const clang::DeclContext* context = stack.back();
        stack.pop_back();
        // A context reached more than once is walked only once.
        if (!walked_.insert(context).second) {
            continue;
        }
        // Keep declaration order: children are walked in order, before the
        // contexts that come after them.
        found.clear();
        for (const clang::Decl* decl : context->decls()) {
            Consider(decl, found, items);
        }
        stack.insert(stack.end(), found.rbegin(), found.rend());
    }
}

std::vector<FunctionSelection::Item> FunctionSelection::Collect() {
    std::vector<Item> items;
    Walk(context_.getTranslationUnitDecl(), items);
    return items;
}

}  // namespace Qor::FrontEnd
