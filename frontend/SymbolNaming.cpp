#include "frontend/SymbolNaming.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/raw_ostream.h"

namespace Qor::FrontEnd {

// Prints only the base name of files in the names of unnamed entities, so that
// names do not depend on where the sources are.
struct SymbolNaming::BaseNameCallbacks : clang::PrintingCallbacks {
    std::string remapPath(llvm::StringRef path) const override {
        return llvm::sys::path::filename(path).str();
    }
};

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
    return ScopeName(scope) + "::" + name;
}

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

const clang::FunctionDecl* SymbolNaming::EnclosingFunction(const clang::Decl* decl) {
    return llvm::dyn_cast_or_null<clang::FunctionDecl>(decl->getParentFunctionOrMethod());
}

std::string SymbolNaming::FieldName(std::string_view ownerName, const clang::FieldDecl* field,
                                    unsigned index) {
    std::string name(ownerName);
    name += "::";
    if (field->getIdentifier() != nullptr && !field->getName().empty()) {
        name += field->getName();
    } else {
        name += "(anonymous ";
        name += std::to_string(index);
        name += ")";
    }
    return name;
}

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

std::string LocalNames::NextTemporary() {
    ++temporaries_;
    return "#t" + std::to_string(temporaries_) + "#";
}

}  // namespace Qor::FrontEnd
