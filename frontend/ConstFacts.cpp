// The const checker's facts from the source: overloads that a const version
// would collide with, and the edits that insert `const`.
#include "frontend/ConstFacts.h"

#include <set>
#include <string>
#include <tuple>

#include "cfg/cfg/Location.h"
#include "cfg/symbol/ConstFacts.h"
#include "cfg/symbol/SymbolManager.h"
#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/TypeLoc.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"
#include "frontend/ConditionalCode.h"
#include "frontend/IrContext.h"
#include "frontend/Locations.h"
#include "frontend/LoweringContext.h"

namespace Qor::FrontEnd {
namespace {

void Note(IR::SymbolManager& manager, IR::Symbol* symbol, std::string_view fact) {
    if (symbol != nullptr && !IR::ConstFacts::Has(symbol, fact)) {
        manager.AddAnnotation(symbol, IR::Annotation{std::string(fact)});
    }
}

// The edits of one change, one per declaration; `possible` false when some
// declaration in the user's files cannot be edited.
struct Edits {
    std::set<std::tuple<std::string, std::uint64_t, std::uint64_t, std::string>> inserts;
    bool possible = true;
};

void AddInsert(LoweringContext& tu, clang::SourceLocation at, const char* text, Edits& edits) {
    const IR::Location* location = at.isValid() && !at.isMacroID() ? tu.locations.Map(at) : nullptr;
    if (location == nullptr || location->line == 0 || location->column == 0) {
        edits.possible = false;
        return;
    }
    edits.inserts.emplace(std::string(location->fileName), location->line, location->column, text);
}

void Record(IR::SymbolManager& manager, IR::Symbol* symbol, const Edits& edits) {
    if (!edits.possible || edits.inserts.empty()) {
        Note(manager, symbol, IR::ConstFacts::kNoConstEdit);
        return;
    }
    for (const auto& [file, line, column, text] : edits.inserts) {
        Note(manager, symbol,
             std::string(IR::ConstFacts::kConstEditPrefix) + file + "\t" + std::to_string(line) +
                 "\t" + std::to_string(column) + "\t" + text);
    }
}

// The declarations whose text changes: those of the pattern an instantiation
// was made from, in the user's files.
std::vector<const clang::FunctionDecl*> EditedDeclarations(LoweringContext& tu,
                                                           const clang::FunctionDecl* function) {
    const clang::FunctionDecl* source = function->getTemplateInstantiationPattern();
    if (source == nullptr) {
        source = function;
    }
    std::vector<const clang::FunctionDecl*> declarations;
    for (const clang::FunctionDecl* declaration : source->redecls()) {
        if (!tu.locations.IsInSystemHeader(declaration->getLocation())) {
            declarations.push_back(declaration);
        }
    }
    return declarations;
}

// " const" after the closing parenthesis of each declaration's parameters.
Edits MethodEdits(LoweringContext& tu,
                  const std::vector<const clang::FunctionDecl*>& declarations) {
    Edits edits;
    const clang::SourceManager& sources = tu.ast.getSourceManager();
    for (const clang::FunctionDecl* declaration : declarations) {
        const clang::FunctionTypeLoc type = declaration->getFunctionTypeLoc();
        if (!type || declaration->isImplicit()) {
            edits.possible = false;
            continue;
        }
        const clang::SourceLocation paren = type.getRParenLoc();
        if (paren.isInvalid() || paren.isMacroID()) {
            edits.possible = false;
            continue;
        }
        AddInsert(tu, clang::Lexer::getLocForEndOfToken(paren, 0, sources, tu.ast.getLangOpts()),
                  " const", edits);
    }
    return edits;
}

// The type a parameter points to, as written: `T` of `T* p` or `T p[]`.
clang::TypeLoc WrittenPointee(const clang::ParmVarDecl* parameter) {
    const clang::TypeSourceInfo* info = parameter->getTypeSourceInfo();
    if (info == nullptr) {
        return {};
    }
    clang::TypeLoc type = info->getTypeLoc();
    for (bool stripped = true; stripped;) {
        stripped = false;
        if (auto qualified = type.getAs<clang::QualifiedTypeLoc>()) {
            type = qualified.getUnqualifiedLoc();
            stripped = true;
        } else if (auto attributed = type.getAs<clang::AttributedTypeLoc>()) {
            type = attributed.getModifiedLoc();
            stripped = true;
        } else if (auto paren = type.getAs<clang::ParenTypeLoc>()) {
            type = paren.getInnerLoc();
            stripped = true;
        }
    }
    if (auto pointer = type.getAs<clang::PointerTypeLoc>()) {
        return pointer.getPointeeLoc();
    }
    if (auto array = type.getAs<clang::ArrayTypeLoc>()) {
        return array.getElementLoc();
    }
    return {};
}

// "const " before the pointee type of parameter `index` in each declaration.
Edits ParameterEdits(LoweringContext& tu,
                     const std::vector<const clang::FunctionDecl*>& declarations, unsigned index) {
    Edits edits;
    for (const clang::FunctionDecl* declaration : declarations) {
        if (index >= declaration->getNumParams()) {
            edits.possible = false;
            continue;
        }
        const clang::TypeLoc pointee = WrittenPointee(declaration->getParamDecl(index));
        if (!pointee) {
            edits.possible = false;
            continue;
        }
        AddInsert(tu, pointee.getBeginLoc(), "const ", edits);
    }
    return edits;
}

bool SameParameters(clang::ASTContext& ast, const clang::FunctionDecl* a,
                    const clang::FunctionDecl* b, int except) {
    if (a->getNumParams() != b->getNumParams()) {
        return false;
    }
    for (unsigned i = 0; i < a->getNumParams(); ++i) {
        if (static_cast<int>(i) != except &&
            !ast.hasSameType(a->getParamDecl(i)->getType(), b->getParamDecl(i)->getType())) {
            return false;
        }
    }
    return true;
}

// The other functions and function templates of `function`'s name in its
// scope (for a template's instance, the template itself is not another).
std::vector<const clang::FunctionDecl*> Overloads(const clang::FunctionDecl* function) {
    std::vector<const clang::FunctionDecl*> overloads;
    const clang::DeclContext* scope = function->getDeclContext()->getRedeclContext();
    const clang::FunctionTemplateDecl* own = function->getPrimaryTemplate();
    for (const clang::NamedDecl* found : scope->lookup(function->getDeclName())) {
        const auto* other = llvm::dyn_cast<clang::FunctionDecl>(found);
        if (const auto* generic = llvm::dyn_cast<clang::FunctionTemplateDecl>(found)) {
            other = generic->getCanonicalDecl() != (own ? own->getCanonicalDecl() : nullptr)
                        ? generic->getTemplatedDecl()
                        : nullptr;
        }
        if (other != nullptr && other->getCanonicalDecl() != function->getCanonicalDecl()) {
            overloads.push_back(other);
        }
    }
    return overloads;
}

// Whether some call could take either function: their numbers of arguments
// (defaults and `...` counted) overlap.
bool AritiesOverlap(const clang::FunctionDecl* a, const clang::FunctionDecl* b) {
    auto most = [](const clang::FunctionDecl* f) {
        return f->isVariadic() ? ~0U : f->getNumParams();
    };
    return a->getMinRequiredArguments() <= most(b) && b->getMinRequiredArguments() <= most(a);
}

// A const member function of the same parameters exists (const would
// redeclare it), or an overload that is not const and could take the same
// calls (const would make those calls ambiguous).
bool HasConstOverload(clang::ASTContext& ast, const clang::CXXMethodDecl* method,
                      const std::vector<const clang::FunctionDecl*>& overloads) {
    for (const clang::FunctionDecl* overload : overloads) {
        const auto* other = llvm::dyn_cast<clang::CXXMethodDecl>(overload);
        if (other == nullptr) {
            continue;
        }
        if (other->isConst() && other->getRefQualifier() == method->getRefQualifier() &&
            SameParameters(ast, method, other, -1)) {
            return true;
        }
        if (!other->isConst() && AritiesOverlap(method, other)) {
            return true;
        }
    }
    return false;
}

clang::QualType PointeeOf(clang::QualType type) {
    if (type->isPointerType() || type->isArrayType()) {
        return type->isPointerType() ? type->getPointeeType()
                                     : clang::QualType(type->getPointeeOrArrayElementType(), 0);
    }
    return {};
}

// An overload (a function or a function template) that could take the same
// calls: one that differs only in this parameter's constness would be
// redeclared, and for any other a pointer to const ranks below the pointer it
// was, which may leave a call ambiguous.
bool HasParameterOverload(const clang::FunctionDecl* function,
                          const std::vector<const clang::FunctionDecl*>& overloads) {
    for (const clang::FunctionDecl* overload : overloads) {
        if (AritiesOverlap(function, overload)) {
            return true;
        }
    }
    return false;
}

// A member function template with explicit specialisations, or one of them:
// const could only be added to all of them together.
bool InSpecialisationSet(const clang::FunctionDecl* function) {
    if (function->getTemplateSpecializationKind() == clang::TSK_ExplicitSpecialization) {
        return true;
    }
    const clang::FunctionTemplateDecl* primary = function->getPrimaryTemplate();
    if (primary == nullptr) {
        return false;
    }
    for (const clang::FunctionDecl* specialisation : primary->specializations()) {
        if (specialisation->getTemplateSpecializationKind() == clang::TSK_ExplicitSpecialization) {
            return true;
        }
    }
    return false;
}

// Whether code under a preprocessor conditional in the body names the object
// (`this`, or a member of the function's class): another configuration may
// change it there.
bool NamesTheObject(const ConditionalCode& conditional, const clang::CXXMethodDecl* method) {
    if (conditional.Empty()) {
        return false;
    }
    if (conditional.Names("this")) {
        return true;
    }
    for (const clang::Decl* member : method->getParent()->decls()) {
        const auto* named = llvm::dyn_cast<clang::NamedDecl>(member);
        if (named != nullptr && named->getIdentifier() != nullptr &&
            conditional.Names(named->getName())) {
            return true;
        }
    }
    return false;
}

}  // namespace

void RecordConstFacts(LoweringContext& tu, const clang::FunctionDecl* function,
                      IR::Symbol* functionSymbol, const std::vector<IR::Symbol*>& parameters) {
    IR::SymbolManager& globals = tu.ir.GlobalSymbols();
    IR::SymbolManager& locals = tu.ir.LocalSymbols();
    const std::vector<const clang::FunctionDecl*> declarations = EditedDeclarations(tu, function);
    const std::vector<const clang::FunctionDecl*> overloads = Overloads(function);
    // A template that nothing instantiates is lowered as written: what its
    // dependent calls do to the object or the arguments is not known until
    // instantiation, so it gets no const suggestion.
    const bool unsure = InSpecialisationSet(function) || function->isDependentContext();
    // Code that another configuration compiles: const must hold there too.
    const ConditionalCode conditional(tu.ast.getSourceManager(), function->getBody());

    const auto* method = llvm::dyn_cast<clang::CXXMethodDecl>(function);
    if (method != nullptr && method->isInstance() && !method->isConst()) {
        if (HasConstOverload(tu.ast, method, overloads)) {
            Note(globals, functionSymbol, IR::ConstFacts::kConstOverload);
        }
        if (unsure || method->getParent()->isLambda() || NamesTheObject(conditional, method)) {
            Note(globals, functionSymbol, IR::ConstFacts::kNoConstEdit);
        } else {
            Record(globals, functionSymbol, MethodEdits(tu, declarations));
        }
        if (const StateRoot object{function};
            ChangesOwnedState(object) || ChangesMutableState(object)) {
            Note(globals, functionSymbol, IR::ConstFacts::kChangesOwnedState);
        }
    }
    for (unsigned i = 0; i < function->getNumParams() && i < parameters.size(); ++i) {
        const clang::QualType pointee = PointeeOf(function->getParamDecl(i)->getType());
        // Only parameters the checker tracks: pointers to non-const objects.
        if (pointee.isNull() || pointee.isConstQualified() || pointee->isPointerType() ||
            pointee->isVoidType() || pointee->isFunctionType()) {
            continue;
        }
        if (HasParameterOverload(function, overloads)) {
            Note(locals, parameters[i], IR::ConstFacts::kConstOverload);
        }
        const clang::IdentifierInfo* name = function->getParamDecl(i)->getIdentifier();
        if (unsure || (name != nullptr && conditional.Names(name->getName()))) {
            Note(locals, parameters[i], IR::ConstFacts::kNoConstEdit);
        } else {
            Record(locals, parameters[i], ParameterEdits(tu, declarations, i));
        }
        if (const StateRoot pointee{function, function->getParamDecl(i)};
            pointee.parameter->getType()->isPointerType() &&
            pointee.parameter->getType()->getPointeeType()->isRecordType() &&
            (ChangesOwnedState(pointee) || ChangesMutableState(pointee))) {
            Note(locals, parameters[i], IR::ConstFacts::kChangesOwnedState);
        }
    }
}

}  // namespace Qor::FrontEnd
