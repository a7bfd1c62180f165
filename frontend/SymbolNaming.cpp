/*
 * Builds textual names for declarations that do not depend on where the sources live. The
 * constructor sets up one printing policy, with file paths cut to base names, inline namespaces,
 * tag keywords and default template arguments left out, and every method prints through it.
 * QualifiedName, TagName and ScopeName call one another for entities inside functions, so such
 * names carry the enclosing function's name and parameter types. TemplateName names a template
 * member instantiation by the template code it came from. The static helpers and LocalNames build
 * synthetic names marked with '#' or '@', which cannot be C++ identifier characters.
 */
#include "frontend/SymbolNaming.h"

#include <vector>

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/raw_ostream.h"

namespace Qor::FrontEnd {

// Prints only the base name of files in the names of unnamed entities, so that
// names do not depend on where the sources are.
struct SymbolNaming::BaseNameCallbacks : clang::PrintingCallbacks {
    // Keeps only the last path component: "/src/app/main.cpp" becomes "main.cpp".
    std::string remapPath(llvm::StringRef path) const override {
        return llvm::sys::path::filename(path).str();
    }
};

// policy_ keeps a raw pointer to callbacks_, which this object owns, so the policy is valid only
// while this SymbolNaming lives.
SymbolNaming::SymbolNaming(const clang::ASTContext& context)
    : callbacks_(std::make_unique<BaseNameCallbacks>()), policy_(context.getPrintingPolicy()) {
    policy_.SuppressInlineNamespace = true;
    policy_.SuppressTagKeyword = true;
    policy_.AnonymousTagLocations = true;
    policy_.SuppressDefaultTemplateArgs = true;
    policy_.SplitTemplateClosers = false;
    policy_.PrintCanonicalTypes = false;
    policy_.Callbacks = callbacks_.get();
}

SymbolNaming::~SymbolNaming() = default;

// Handles three cases. Lambda members are named after the closure. Declarations inside a function
// are prefixed by their class (TagName) or by the function's signature (ScopeName), since plain
// qualified printing does not name the function. Everything else uses qualified printing. Example:
// member x of a class S local to n::f(int) gives "n::f(int)::S::x".
std::string SymbolNaming::QualifiedName(const clang::NamedDecl* decl) const {
    std::string text;
    llvm::raw_string_ostream out(text);
    if (const auto* method = llvm::dyn_cast<clang::CXXMethodDecl>(decl);
        method != nullptr && method->getParent()->isLambda()) {
        // A lambda's members go by the closure's name, which says where it is.
        out << TagName(method->getParent()) << "::";
        method->getNameForDiagnostic(out, policy_, /*Qualified=*/false);
        out.flush();
        return text;
    }
    if (const clang::FunctionDecl* scope = EnclosingFunction(decl)) {
        const clang::DeclContext* context = decl->getDeclContext();
        if (const auto* tag = llvm::dyn_cast<clang::TagDecl>(context)) {
            out << TagName(tag);
        } else {
            out << ScopeName(scope);
        }
        out << "::";
        decl->getNameForDiagnostic(out, policy_, /*Qualified=*/false);
        out.flush();
        return text;
    }
    decl->getNameForDiagnostic(out, policy_, /*Qualified=*/true);
    out.flush();
    return text;
}

std::string SymbolNaming::TagName(const clang::TagDecl* tag) const {
    // The type printer names the enclosing classes but not the function.
    std::string name = tag->getASTContext().getTagDeclType(tag).getAsString(policy_);
    const clang::FunctionDecl* scope = EnclosingFunction(tag);
    if (scope == nullptr) {
        return name;
    }
    // A closure's name says where it is written, which tells it apart unless
    // a template instantiation repeats it.
    if (const auto* record = llvm::dyn_cast<clang::CXXRecordDecl>(tag);
        record != nullptr && record->isLambda() && !scope->isTemplateInstantiation()) {
        return name;
    }
    // Example: a class S declared in n::f(int) prints as "S" and becomes "n::f(int)::S".
    return ScopeName(scope) + "::" + name;
}

// Appends the parameter types, printed with policy_, to the qualified name: f in namespace n with
// one int parameter gives "n::f(int)".
std::string SymbolNaming::ScopeName(const clang::FunctionDecl* function) const {
    std::string text = QualifiedName(function);
    llvm::raw_string_ostream out(text);
    out << "(";
    bool first = true;
    for (const clang::ParmVarDecl* parameter : function->parameters()) {
        out << (first ? "" : ", ");
        parameter->getType().print(out, policy_);
        first = false;
    }
    out << ")";
    out.flush();
    return text;
}

namespace {

// The field of `pattern`, the class `field`'s class was instantiated from,
// that `field` was instantiated from: the one at the same position.
const clang::FieldDecl* PatternField(const clang::FieldDecl* field) {
    // A null result means the owner is not an instantiated C++ class, or it is its own pattern.
    const auto* owner = llvm::dyn_cast<clang::CXXRecordDecl>(field->getParent());
    const clang::CXXRecordDecl* pattern =
        owner != nullptr ? owner->getTemplateInstantiationPattern() : nullptr;
    if (pattern == nullptr || pattern == owner) {
        return nullptr;
    }
    for (const clang::FieldDecl* candidate : pattern->fields()) {
        if (candidate->getFieldIndex() == field->getFieldIndex()) {
            return candidate;
        }
    }
    return nullptr;
}

// "<T, U>": the parameters of `parameters` by name.
void PrintParameters(llvm::raw_ostream& out, const clang::TemplateParameterList* parameters) {
    out << "<";
    bool first = true;
    for (const clang::NamedDecl* parameter : *parameters) {
        out << (first ? "" : ", ") << parameter->getName();
        first = false;
    }
    out << ">";
}

// The scopes of `context` as a template's code names them ("ns::Outer<T, N>::"),
// or false when one of them has no name to print (a function, an unnamed class).
bool PrintPatternScopes(llvm::raw_ostream& out, const clang::DeclContext* context,
                        const clang::PrintingPolicy& policy) {
    std::vector<const clang::NamedDecl*> scopes;
    for (; context != nullptr && !context->isTranslationUnit(); context = context->getParent()) {
        if (const auto* space = llvm::dyn_cast<clang::NamespaceDecl>(context)) {
            if (!space->isInline()) {
                scopes.push_back(space);
            }
        } else if (const auto* record = llvm::dyn_cast<clang::CXXRecordDecl>(context)) {
            if (record->getIdentifier() == nullptr) {
                return false;
            }
            scopes.push_back(record);
        } else if (!llvm::isa<clang::LinkageSpecDecl>(context)) {
            return false;
        }
    }
    for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope) {
        const clang::NamedDecl* decl = *scope;
        if (const auto* space = llvm::dyn_cast<clang::NamespaceDecl>(decl)) {
            out << (space->isAnonymousNamespace() ? "(anonymous namespace)" : space->getName());
        } else if (const auto* partial =
                       llvm::dyn_cast<clang::ClassTemplatePartialSpecializationDecl>(decl)) {
            out << partial->getName();
            clang::printTemplateArgumentList(out, partial->getTemplateArgsAsWritten()->arguments(),
                                             policy);
        } else if (llvm::isa<clang::ClassTemplateSpecializationDecl>(decl)) {
            decl->getNameForDiagnostic(out, policy, /*Qualified=*/false);
        } else {
            out << decl->getName();
            const auto* record = llvm::cast<clang::CXXRecordDecl>(decl);
            if (const clang::ClassTemplateDecl* described = record->getDescribedClassTemplate()) {
                PrintParameters(out, described->getTemplateParameters());
            }
        }
        out << "::";
    }
    return true;
}

}  // namespace

// Only functions and fields outside functions get a name. A result is empty when the declaration
// is not an instantiation or a scope cannot be printed. Example: f of ns::Box<int>, instantiated
// from ns::Box<T>, gives "ns::Box<T>::f". A function template g in ns gives "ns::g<T>".
std::string SymbolNaming::TemplateName(const clang::NamedDecl* decl) const {
    if (decl == nullptr || EnclosingFunction(decl) != nullptr) {
        return {};
    }
    const clang::NamedDecl* pattern = nullptr;
    if (const auto* function = llvm::dyn_cast<clang::FunctionDecl>(decl)) {
        pattern = function->getTemplateInstantiationPattern();
    } else if (const auto* field = llvm::dyn_cast<clang::FieldDecl>(decl)) {
        pattern = PatternField(field);
    }
    if (pattern == nullptr || pattern == decl) {
        return {};
    }
    std::string text;
    llvm::raw_string_ostream out(text);
    if (!PrintPatternScopes(out, pattern->getDeclContext(), policy_)) {
        return {};
    }
    pattern->getNameForDiagnostic(out, policy_, /*Qualified=*/false);
    if (const auto* function = llvm::dyn_cast<clang::FunctionDecl>(pattern)) {
        if (const clang::FunctionTemplateDecl* described =
                function->getDescribedFunctionTemplate()) {
            PrintParameters(out, described->getTemplateParameters());
        }
    }
    out.flush();
    return text;
}

const clang::FunctionDecl* SymbolNaming::EnclosingFunction(const clang::Decl* decl) {
    // Null when the declaration is not inside a function, or when its parent is not a
    // FunctionDecl.
    return llvm::dyn_cast_or_null<clang::FunctionDecl>(decl->getParentFunctionOrMethod());
}

std::string SymbolNaming::FieldName(std::string_view ownerName, const clang::FieldDecl* field,
                                    unsigned index) {
    std::string name(ownerName);
    name += "::";
    // Unnamed fields are told apart by `index`: the third unnamed member of S is "S::(anonymous
    // 2)" when index counts from 0.
    if (field->getIdentifier() != nullptr && !field->getName().empty()) {
        name += field->getName();
    } else {
        name += "(anonymous ";
        name += std::to_string(index);
        name += ")";
    }
    return name;
}

// Example: variable n in function F with repeat 2 gives "#static#n#F@2"; repeat 0 adds no suffix.
std::string SymbolNaming::StaticLocalName(std::string_view variableName,
                                          std::string_view functionName, unsigned repeat) {
    std::string name = "#static#";
    name += variableName;
    name += "#";
    name += functionName;
    if (repeat != 0) {
        name += "@";
        name += std::to_string(repeat);
    }
    return name;
}

std::string SymbolNaming::InitFunctionName(std::string_view globalName) {
    std::string name = "#init#";
    name += globalName;
    return name;
}

// The first use of a name returns it unchanged, and later uses get "@1", "@2" and so on. The
// counts are kept per exact name string.
std::string LocalNames::Unique(std::string_view name) {
    unsigned& count = uses_[std::string(name)];
    std::string result(name);
    if (count != 0) {
        result += "@";
        result += std::to_string(count);
    }
    ++count;
    return result;
}

// The counter is incremented before printing, so each call within one LocalNames gives a new name
// of the form "#tN#".
std::string LocalNames::NextTemporary() {
    ++temporaries_;
    return "#t" + std::to_string(temporaries_) + "#";
}

}  // namespace Qor::FrontEnd
