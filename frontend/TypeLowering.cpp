/*
 * Maps Clang types to IR types in the unit's type manager. Results are cached by Clang's opaque
 * qualified-type pointer, by canonical record declaration, by field and by function declaration. A
 * record gets an empty struct, class or union type as soon as it is named, and its definition goes
 * on a pending stack. The public requests (Lower, Record and FunctionType) count their nesting
 * with DepthGuard, and Drain fills pending bodies only when the outermost request ends. A class
 * that reaches itself through a pointer, a field or a method therefore finds its existing type
 * instead of recursing. Filling a body sets its size, bases, a virtual-table pointer field, its
 * fields with their offsets and, when allowed, its methods. Types with no IR counterpart are
 * approximated and counted.
 */
#include "frontend/TypeLowering.h"

#include "cfg/symbol/ConstFacts.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/TypeManager.h"
#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/RecordLayout.h"
#include "frontend/DeclSymbols.h"
#include "frontend/FrontEndStats.h"
#include "frontend/SymbolNaming.h"
#include "frontend/TypeSize.h"
#include "llvm/Support/raw_ostream.h"

namespace Qor::FrontEnd {

using IR::TypeKind;

namespace {

// Counts nesting of public requests; bodies are filled when the outermost ends.
class DepthGuard {
public:
    // The count drops in the destructor, so it is restored even when lowering throws.
    explicit DepthGuard(unsigned& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    unsigned& depth_;
};

}  // namespace

TypeLowering::TypeLowering(clang::ASTContext& context, IR::TypeManager& types, SymbolNaming& naming,
                           FrontEndStats& stats,
                           std::function<bool(const clang::RecordDecl*)> recordMethods)
    : context_(context),
      types_(types),
      typeSymbols_(*types.GetSymbolManager()),
      naming_(naming),
      stats_(stats),
      recordMethods_(std::move(recordMethods)) {
    // The target's pointer size becomes the default only when it is 4 or 8 bytes; any other size
    // leaves the type manager's default in place.
    std::uint64_t pointerSize = context.getTypeSizeInChars(context.VoidPtrTy).getQuantity();
    if (pointerSize == 4 || pointerSize == 8) {
        types_.SetDefaultPointerSize(pointerSize);
    }
}

// The guard is scoped so that `depth_` is back to its outer value before the check. A top-level
// call goes 0 to 1 to 0 and drains, while a call made during FillBody still sees at least 1 and
// leaves draining to the loop already running.
IR::Type* TypeLowering::Lower(clang::QualType type) {
    IR::Type* result = nullptr;
    {
        DepthGuard guard(depth_);
        result = LowerUncached(type);
    }
    if (depth_ == 0) {
        Drain();
    }
    return result;
}

IR::Type* TypeLowering::Record(const clang::RecordDecl* record) {
    IR::Type* result = nullptr;
    {
        DepthGuard guard(depth_);
        result = RecordNoDrain(record);
    }
    if (depth_ == 0) {
        Drain();
    }
    return result;
}

// Goes through Lower, so it is cached and drains like any other request.
IR::Type* TypeLowering::SizeType() {
    return Lower(context_.getSizeType());
}

IR::Type* TypeLowering::Bool() {
    return types_.GetBool();
}

// A null type lowers to Unknown and is not cached.
IR::Type* TypeLowering::LowerUncached(clang::QualType type) {
    if (type.isNull()) {
        return types_.GetUnknown();
    }
    // The opaque pointer carries the local qualifiers, so `int` and `const int` are separate cache
    // entries.
    void* key = type.getAsOpaquePtr();
    if (auto found = cache_.find(key); found != cache_.end()) {
        return found->second;
    }
    clang::Qualifiers qualifiers = type.getLocalQualifiers();
    IR::Type* result = LowerUnqualified(type.getTypePtr());
    // Only const and volatile survive as a modifier; other qualifiers are dropped.
    if (qualifiers.hasConst() || qualifiers.hasVolatile()) {
        result = types_.MakeModified(result, qualifiers.hasConst(), qualifiers.hasVolatile());
    }
    // The entry is written only after lowering. A record reached again while its own type is being
    // lowered is found through `records_`, not this cache.
    cache_[key] = result;
    return result;
}

// The type keeps Clang's printed spelling and its size, with Unknown kind, and the construct name
// is counted once per approximation.
IR::Type* TypeLowering::Approximate(const clang::Type* type, const char* construct) {
    ++stats_.approximatedTypes[construct];
    std::string name = clang::QualType(type, 0).getAsString(naming_.Policy());
    return types_.MakeBuiltin(name, SizeInBytesOrZero(context_, clang::QualType(type, 0)),
                              TypeKind::Unknown, false);
}

IR::Type* TypeLowering::LowerUnqualified(const clang::Type* type) {
    using clang::Type;
    switch (type->getTypeClass()) {
        case Type::Builtin:
            return LowerBuiltin(llvm::cast<clang::BuiltinType>(type));
        case Type::Pointer:
            // Pointers and references share MakePointer and differ only in kind; the pointee is
            // lowered without draining.
            return types_.MakePointer(TypeKind::Pointer, LowerUncached(type->getPointeeType()));
        case Type::LValueReference:
        case Type::RValueReference:
            return types_.MakePointer(
                TypeKind::Reference,
                LowerUncached(llvm::cast<clang::ReferenceType>(type)->getPointeeType()));
        case Type::MemberPointer:
            // Only the kind (function or data member) and the size are kept; neither the class nor
            // the pointee is lowered.
            return types_.MakeMemberPointer(type->isMemberFunctionPointerType()
                                                ? TypeKind::PointerToMemberFunction
                                                : TypeKind::PointerToDataMember,
                                            SizeInBytesOrZero(context_, clang::QualType(type, 0)));
        case Type::ConstantArray: {
            const auto* array = llvm::cast<clang::ConstantArrayType>(type);
            return types_.MakeArray(LowerUncached(array->getElementType()),
                                    static_cast<std::int64_t>(array->getSize().getZExtValue()));
        }
        case Type::IncompleteArray:
        case Type::VariableArray:
        case Type::DependentSizedArray:
            // An array without a constant bound gets length 0, so `int[]` and `int[n]` both become
            // an array of int of length 0.
            return types_.MakeArray(
                LowerUncached(llvm::cast<clang::ArrayType>(type)->getElementType()), 0);
        case Type::FunctionProto:
        case Type::FunctionNoProto: {
            const auto* function = llvm::cast<clang::FunctionType>(type);
            std::vector<IR::Type*> parameters;
            // A function without a prototype has no parameter list, so its parameters stay empty.
            if (const auto* proto = llvm::dyn_cast<clang::FunctionProtoType>(function)) {
                parameters.reserve(proto->getNumParams());
                for (clang::QualType parameter : proto->getParamTypes()) {
                    parameters.push_back(LowerUncached(parameter));
                }
            }
            return types_.MakeFunction(TypeKind::Function, LowerUncached(function->getReturnType()),
                                       parameters);
        }
        case Type::Record:
            // Records go through RecordNoDrain, so their bodies wait until the outermost request
            // ends.
            return RecordNoDrain(llvm::cast<clang::RecordType>(type)->getDecl());
        case Type::InjectedClassName:
            return RecordNoDrain(llvm::cast<clang::InjectedClassNameType>(type)->getDecl());
        case Type::Enum: {
            const clang::EnumDecl* decl = llvm::cast<clang::EnumType>(type)->getDecl();
            clang::QualType underlying = decl->getIntegerType();
            // When the enum has no integer type yet, int is used as the base.
            IR::Type* integer = underlying.isNull() ? types_.GetInt() : LowerUncached(underlying);
            return types_.MakeEnum(naming_.TagName(decl), integer);
        }
        case Type::Typedef: {
            const clang::TypedefNameDecl* decl = llvm::cast<clang::TypedefType>(type)->getDecl();
            IR::Type* aliased = LowerUncached(decl->getUnderlyingType());
            return types_.MakeAlias(naming_.QualifiedName(decl), aliased);
        }
        case Type::TemplateSpecialization: {
            const auto* specialization = llvm::cast<clang::TemplateSpecializationType>(type);
            // A specialisation that is not an alias falls through to the desugaring below. An
            // alias becomes a named alias, such as the alias template's qualified name followed by
            // "<int>".
            if (!specialization->isTypeAlias()) {
                break;
            }
            IR::Type* aliased = LowerUncached(specialization->getAliasedType());
            std::string name;
            llvm::raw_string_ostream out(name);
            if (const clang::TemplateDecl* alias =
                    specialization->getTemplateName().getAsTemplateDecl()) {
                out << naming_.QualifiedName(alias);
            }
            clang::printTemplateArgumentList(out, specialization->template_arguments(),
                                             naming_.Policy());
            out.flush();
            return types_.MakeAlias(name, aliased);
        }
        case Type::SubstTemplateTypeParm:
            // Substituted parameters, atomics and decayed or adjusted types all lower as the type
            // they stand for.
            return LowerUncached(
                llvm::cast<clang::SubstTemplateTypeParmType>(type)->getReplacementType());
        case Type::Atomic:
            return LowerUncached(llvm::cast<clang::AtomicType>(type)->getValueType());
        case Type::Decayed:
        case Type::Adjusted:
            return LowerUncached(llvm::cast<clang::AdjustedType>(type)->getAdjustedType());
        case Type::BitInt: {
            const auto* bits = llvm::cast<clang::BitIntType>(type);
            std::string name = clang::QualType(type, 0).getAsString(naming_.Policy());
            // `_BitInt` types stay integers under their printed name, with Clang's size and
            // signedness.
            return types_.MakeBuiltin(name, SizeInBytesOrZero(context_, clang::QualType(type, 0)),
                                      TypeKind::Int, bits->isUnsigned());
        }
        case Type::Vector:
        case Type::ExtVector:
            return Approximate(type, "Vector");
        case Type::Complex:
            return Approximate(type, "Complex");
        case Type::BlockPointer:
            return Approximate(type, "BlockPointer");
        default:
            break;
    }
    // Any other sugar is peeled one step and retried. A type that does not change when desugared
    // is approximated under its type class name.
    clang::QualType desugared = type->getLocallyUnqualifiedSingleStepDesugaredType();
    if (desugared.getTypePtrOrNull() != nullptr && desugared.getTypePtr() != type) {
        return LowerUncached(desugared);
    }
    return Approximate(type, type->getTypeClassName());
}

IR::Type* TypeLowering::LowerBuiltin(const clang::BuiltinType* type) {
    using clang::BuiltinType;
    auto kind = type->getKind();
    if (kind == BuiltinType::Void) {
        return types_.GetVoid();
    }
    // Placeholder and dependent types have no size to use, so they lower to Unknown.
    if (type->isPlaceholderType() || type->isDependentType() || kind == BuiltinType::Dependent) {
        return types_.GetUnknown();
    }
    std::uint64_t size = SizeInBytesOrZero(context_, clang::QualType(type, 0));
    // The IR built-in of the same name when its size is the target's, otherwise
    // a built-in under the C++ spelling with the target's size.
    auto same = [&](IR::Type* builtin, const char* name, TypeKind typeKind, bool isUnsigned) {
        if (builtin != nullptr && builtin->GetSize() == size) {
            return builtin;
        }
        return types_.MakeBuiltin(name, size, typeKind, isUnsigned);
    };
    switch (kind) {
        case BuiltinType::Bool:
            return same(types_.GetBool(), "bool", TypeKind::Bool, false);
        case BuiltinType::Char_S:
        case BuiltinType::Char_U:
            // Plain char takes its signedness from the target's Char_U or Char_S kind.
            return same(types_.GetChar(), "char", TypeKind::Char, kind == BuiltinType::Char_U);
        case BuiltinType::SChar:
            return same(types_.GetSignedChar(), "signed char", TypeKind::Char, false);
        case BuiltinType::UChar:
            return same(types_.GetUnsignedChar(), "unsigned char", TypeKind::Char, true);
        case BuiltinType::WChar_S:
        case BuiltinType::WChar_U:
            return same(types_.GetWchar(), "wchar_t", TypeKind::Char, kind == BuiltinType::WChar_U);
        case BuiltinType::Char8:
            return same(nullptr, "char8_t", TypeKind::Char, true);
        case BuiltinType::Char16:
            return same(nullptr, "char16_t", TypeKind::Char, true);
        case BuiltinType::Char32:
            return same(nullptr, "char32_t", TypeKind::Char, true);
        case BuiltinType::Short:
            return same(types_.GetShort(), "short", TypeKind::Int, false);
        case BuiltinType::UShort:
            return same(types_.GetUnsignedShort(), "unsigned short", TypeKind::Int, true);
        case BuiltinType::Int:
            return same(types_.GetInt(), "int", TypeKind::Int, false);
        case BuiltinType::UInt:
            return same(types_.GetUnsignedInt(), "unsigned int", TypeKind::Int, true);
        case BuiltinType::Long:
            return same(types_.GetLong(), "long", TypeKind::Int, false);
        case BuiltinType::ULong:
            return same(types_.GetUnsignedLong(), "unsigned long", TypeKind::Int, true);
        case BuiltinType::LongLong:
            return same(nullptr, "long long", TypeKind::Int, false);
        case BuiltinType::ULongLong:
            return same(nullptr, "unsigned long long", TypeKind::Int, true);
        case BuiltinType::Int128:
            return same(types_.GetInt128(), "__int128", TypeKind::Int, false);
        case BuiltinType::UInt128:
            return same(types_.GetUnsignedInt128(), "unsigned __int128", TypeKind::Int, true);
        case BuiltinType::Half:
            return same(nullptr, "__fp16", TypeKind::Float, false);
        case BuiltinType::Float16:
            return same(nullptr, "_Float16", TypeKind::Float, false);
        case BuiltinType::BFloat16:
            return same(nullptr, "__bf16", TypeKind::Float, false);
        case BuiltinType::Float:
            return same(types_.GetFloat(), "float", TypeKind::Float, false);
        case BuiltinType::Double:
            return same(types_.GetDouble(), "double", TypeKind::Float, false);
        case BuiltinType::LongDouble:
            return same(types_.GetLongDouble(), "long double", TypeKind::Float, false);
        case BuiltinType::Float128:
            return same(nullptr, "__float128", TypeKind::Float, false);
        case BuiltinType::Ibm128:
            return same(nullptr, "__ibm128", TypeKind::Float, false);
        case BuiltinType::NullPtr:
            // `std::nullptr_t` keeps its size but gets Unknown kind.
            return same(nullptr, "std::nullptr_t", TypeKind::Unknown, false);
        default:
            return Approximate(type, "Builtin");
    }
}

IR::Type* TypeLowering::RecordNoDrain(const clang::RecordDecl* record) {
    // Keying by the canonical declaration lets a forward declaration and its definition share one
    // type.
    const auto* canonical = llvm::cast<clang::RecordDecl>(record->getCanonicalDecl());
    if (auto found = records_.find(canonical); found != records_.end()) {
        return found->second;
    }
    TypeKind kind = TypeKind::Struct;
    if (record->isUnion()) {
        kind = TypeKind::Union;
    } else if (record->isClass()) {
        kind = TypeKind::Class;
    } else if (record->isInterface()) {
        kind = TypeKind::Interface;
    }
    // The type is registered before its body is queued, so references to the record made while
    // filling its body find this type.
    IR::Type* type = types_.MakeCSU(kind, naming_.TagName(canonical));
    records_[canonical] = type;
    const auto* definition = llvm::cast_or_null<clang::RecordDecl>(record->getDefinition());
    // Only a valid, non-dependent definition is queued; an incomplete class keeps a type whose
    // fields are never marked known.
    if (definition != nullptr && !definition->isInvalidDecl() && !definition->isDependentType()) {
        pendingBodies_.emplace_back(definition, type);
    }
    return type;
}

void TypeLowering::Drain() {
    // Filling a body may make further classes; each gets filled in turn.
    while (!pendingBodies_.empty()) {
        // The stack is taken from the back, so the most recently named record is filled first.
        auto [record, type] = pendingBodies_.back();
        pendingBodies_.pop_back();
        // The guard keeps requests made while filling from draining on their own; bodies they
        // queue are taken by this loop.
        DepthGuard guard(depth_);
        FillBody(record, type);
    }
}

void TypeLowering::FillBody(const clang::RecordDecl* record, IR::Type* type) {
    // Two declarations with one printed name (rare, e.g. after errors) share the
    // interned type; the first body wins.
    if (type->AreFieldsKnown()) {
        return;
    }
    const clang::ASTRecordLayout& layout = context_.getASTRecordLayout(record);
    // The size comes from Clang's layout of the definition.
    types_.SetSize(type, static_cast<std::uint64_t>(layout.getSize().getQuantity()));
    const auto* cxx = llvm::dyn_cast<clang::CXXRecordDecl>(record);
    if (cxx != nullptr) {
        for (const clang::CXXBaseSpecifier& base : cxx->bases()) {
            IR::Type* baseType = LowerUncached(base.getType());
            // A base may come wrapped in modifiers or aliases; it is added only when its unwrapped
            // type carries a symbol.
            IR::Type* csu = baseType->SkipModifiers()->SkipAliases();
            if (csu != nullptr && csu->GetSymbol() != nullptr) {
                types_.AddBaseClass(type, csu->GetSymbol());
            }
        }
        // A dynamic class with a primary base reaches the table pointer through that base, so only
        // a class without one gets its own field.
        if (cxx->isDynamicClass() && layout.getPrimaryBase() == nullptr) {
            if (vfptrType_ == nullptr) {
                // One shared type, a pointer to a pointer to a function returning int, is made the
                // first time any class needs it.
                IR::Type* slot = types_.MakeFunction(TypeKind::Function, types_.GetInt(), {});
                vfptrType_ = types_.MakePointer(TypeKind::Pointer,
                                                types_.MakePointer(TypeKind::Pointer, slot));
            }
            types_.AddField(type, typeSymbols_.MakeField(type, vfptrType_, "{vfptr}", 0));
        }
    }
    // Lambda closures name their fields after what they capture.
    llvm::DenseMap<const clang::FieldDecl*, std::string> captureNames;
    if (cxx != nullptr && cxx->isLambda()) {
        llvm::DenseMap<const clang::VarDecl*, clang::FieldDecl*> captures;
        clang::FieldDecl* thisCapture = nullptr;
        // Clang maps each captured variable to its field; a captured `this` comes back separately.
        cxx->getCaptureFields(captures, thisCapture);
        for (const auto& [variable, field] : captures) {
            captureNames[field] = variable->getName().str();
        }
        if (thisCapture != nullptr) {
            captureNames[thisCapture] = "this";
        }
    }
    std::string_view recordName = type->GetName();
    unsigned index = 0;
    for (const clang::FieldDecl* field : record->fields()) {
        // The position counts every field, unnamed bit-fields included, because getFieldOffset
        // expects that index. For fields `a`, an unnamed `:3` and `b`, `b` is at position 2.
        unsigned position = index++;
        if (field->isUnnamedBitfield()) {
            continue;
        }
        IR::Type* fieldType = LowerUncached(field->getType());
        std::string name;
        if (auto capture = captureNames.find(field); capture != captureNames.end()) {
            // A capture field is named by the closure and the captured variable, as in "(lambda at
            // a.cpp:3:14)::x".
            name = std::string(recordName) + "::" + capture->second;
        } else {
            name = SymbolNaming::FieldName(recordName, field, position);
        }
        // The offset is converted from bits to characters; for a bit-field at bit 12 of an
        // 8-bit-char target this gives 1.
        std::uint64_t offset =
            context_.toCharUnitsFromBits(static_cast<std::int64_t>(layout.getFieldOffset(position)))
                .getQuantity();
        IR::Symbol* symbol = typeSymbols_.MakeField(type, fieldType, name, offset);
        // The mutable annotation is added only if the field symbol does not already have it.
        if (field->isMutable() && !IR::ConstFacts::Has(symbol, IR::ConstFacts::kMutable)) {
            typeSymbols_.AddAnnotation(symbol,
                                       IR::Annotation{std::string(IR::ConstFacts::kMutable)});
        }
        types_.AddField(type, symbol);
        // Recorded here so that Field can find it later without laying the class out again.
        fields_[field] = symbol;
    }
    // Fields are marked known before methods are added, so another declaration sharing this type
    // stops at the check above.
    types_.SetFieldsKnown(type, true);
    // Methods are recorded only when a predicate is set and accepts the class, and the declaration
    // symbols are attached; invalid methods are skipped.
    if (cxx != nullptr && recordMethods_ && recordMethods_(cxx) && symbols_ != nullptr) {
        for (const clang::CXXMethodDecl* method : cxx->methods()) {
            if (method->isInvalidDecl()) {
                continue;
            }
            types_.AddMethod(type, symbols_->Function(method));
        }
        types_.SetMethodsKnown(type, true);
    }
}

IR::Symbol* TypeLowering::Field(const clang::FieldDecl* field) {
    if (auto found = fields_.find(field); found != fields_.end()) {
        return found->second;
    }
    // Record fills the body when it is the outermost request, and the second lookup then finds the
    // field.
    IR::Type* owner = Record(field->getParent());
    if (auto found = fields_.find(field); found != fields_.end()) {
        return found->second;
    }
    // A field of a class whose body could not be laid out (invalid code).
    IR::Symbol* symbol = typeSymbols_.MakeField(
        owner, Lower(field->getType()),
        SymbolNaming::FieldName(owner->GetName(), field, field->getFieldIndex()), 0);
    fields_[field] = symbol;
    return symbol;
}

IR::Type* TypeLowering::ThisType(const clang::CXXMethodDecl* method) {
    return Lower(method->getThisType());
}

// The cache is keyed by the declaration rather than its type, because an instance method's type
// depends on its class.
IR::Type* TypeLowering::FunctionType(const clang::FunctionDecl* function) {
    if (auto found = functions_.find(function); found != functions_.end()) {
        return found->second;
    }
    IR::Type* result = nullptr;
    {
        DepthGuard guard(depth_);
        std::vector<IR::Type*> parameters;
        parameters.reserve(function->getNumParams() + 1);
        TypeKind kind = TypeKind::Function;
        if (const auto* method = llvm::dyn_cast<clang::CXXMethodDecl>(function);
            method != nullptr && method->isInstance()) {
            // An instance method gets Method kind, with the `this` type placed first: `int
            // C::f(long)` becomes a Method returning int with parameters `C*` and long.
            kind = TypeKind::Method;
            parameters.push_back(LowerUncached(method->getThisType()));
        }
        for (const clang::ParmVarDecl* parameter : function->parameters()) {
            parameters.push_back(LowerUncached(parameter->getType()));
        }
        result = types_.MakeFunction(kind, LowerUncached(function->getReturnType()), parameters);
    }
    // The result is cached before draining, and only the outermost request drains.
    functions_[function] = result;
    if (depth_ == 0) {
        Drain();
    }
    return result;
}

}  // namespace Qor::FrontEnd
