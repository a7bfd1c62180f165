/*
 * Reads and compares type records. Most class queries first follow the underlying links of
 * Modifier and Alias wrapper records to reach the record holding bases, methods, fields and
 * qualifier. SkipModifiers and SkipAliases each strip one wrapper family, with set rules about the
 * other family. FindMember and IsDerivedFrom search base classes depth-first with an explicit
 * stack and a visited set. CompareTypes gives a three-way order by kind and then per-kind fields,
 * queuing function return and parameter pairs on a stack instead of recursing.
 */
#include "cfg/type/Type.h"

#include <unordered_set>

#include "cfg/symbol/Symbol.h"
#include "utility/Assert.h"

namespace Qor::IR {

namespace {

bool IsWrapper(const Type* t) {
    TypeKind k = t->GetKind();
    return k == TypeKind::Modifier || k == TypeKind::Alias;
}

// Follows Modifier records (never Alias records) to the first other record.
const Type* StripModifierRecords(const Type* t) {
    // A wrapper with a null underlying stops the walk and is returned itself.
    while (t->GetKind() == TypeKind::Modifier && t->Record().underlying != nullptr) {
        t = t->Record().underlying;
    }
    return t;
}

// Follows Alias records (never Modifier records) to the first other record.
const Type* StripAliasRecords(const Type* t) {
    while (t->GetKind() == TypeKind::Alias && t->Record().underlying != nullptr) {
        t = t->Record().underlying;
    }
    return t;
}

// A null name symbol gives an empty name, which CompareNames sorts before any non-empty name.
std::string_view NameOf(const Symbol* symbol) {
    return symbol == nullptr ? std::string_view() : symbol->GetDisplayName();
}

int Sign(std::uint64_t a, std::uint64_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

const Type* Type::FirstNonWrapper() const {
    const Type* t = this;
    // Both wrapper kinds are followed, so Modifier → Alias → Class returns the Class.
    while (IsWrapper(t) && t->record_.underlying != nullptr) {
        t = t->record_.underlying;
    }
    return t;
}

Type* Type::GetPointee() const {
    // Reads the first non-wrapper's underlying, so a const or aliased pointer still yields the
    // pointer's target.
    return FirstNonWrapper()->record_.underlying;
}

Type* Type::GetElementType() const {
    return FirstNonWrapper()->record_.underlying;
}

Type* Type::GetModifiedType() const {
    // Strips only aliases: Alias → Modifier → Int gives Int, but Modifier → Alias → Int gives the
    // Alias.
    return StripAliasRecords(this)->record_.underlying;
}

Type* Type::GetAliasedType() const {
    // The mirror of GetModifiedType: Alias → Modifier → Int gives the Modifier.
    return StripModifierRecords(this)->record_.underlying;
}

Type* Type::GetThisType() const {
    // Checks this record's resolvedKind, so a wrapper resolving to Method passes; any other type
    // gives null.
    if (record_.resolvedKind != TypeKind::Method) {
        return nullptr;
    }
    // Wrappers over a method type do not carry its parameter list: read the method's own.
    const std::vector<Type*>& parameterTypes = FirstNonWrapper()->record_.parameterTypes;
    // A method type must list its this type as parameter 0; an empty list is an internal error.
    RUK_ASSERT(!parameterTypes.empty());
    return parameterTypes.front();
}

Utility::CheckedSpan<Symbol*> Type::GetBaseClasses() const {
    return FirstNonWrapper()->record_.baseClasses;
}

Utility::CheckedSpan<Symbol*> Type::GetMethods() const {
    return FirstNonWrapper()->record_.methods;
}

Utility::CheckedSpan<Symbol*> Type::GetFields() const {
    return FirstNonWrapper()->record_.fields;
}

Symbol* Type::GetQualifier() const {
    return FirstNonWrapper()->record_.qualifier;
}

bool Type::AreMethodsKnown() const {
    return FirstNonWrapper()->record_.methodsKnown;
}

bool Type::AreFieldsKnown() const {
    return FirstNonWrapper()->record_.fieldsKnown;
}

namespace {

Symbol* FindOwnMember(const TypeRecord& r, std::string_view name) {
    // membersByName is searched first, so a name present in both tables resolves to its entry
    // there.
    if (auto it = r.membersByName.find(name); it != r.membersByName.end()) {
        return it->second;
    }
    // The second table is keyed by std::string, so a lookup builds a temporary string; an empty
    // table skips that cost.
    if (!r.secondMemberTable.empty()) {
        if (auto it = r.secondMemberTable.find(std::string(name));
            it != r.secondMemberTable.end()) {
            return it->second;
        }
    }
    return nullptr;
}

}  // namespace

Symbol* Type::FindMember(std::string_view name) const {
    const TypeRecord& own = FirstNonWrapper()->record_;
    // Fast path: a hit in the type's own tables, or a type with no bases, needs neither stack nor
    // set.
    if (Symbol* found = FindOwnMember(own, name); found != nullptr || own.baseClasses.empty()) {
        return found;
    }
    // Depth-first over the base classes in declaration order, as a recursive
    // search would go, but with an explicit stack and without revisiting.
    std::vector<const Type*> pending{this};
    std::unordered_set<const Type*> visited;
    while (!pending.empty()) {
        // For D : A, B with A : C, the visits go D, A, C, B, because bases are pushed in reverse
        // and the first declared is popped first.
        const Type* t = pending.back()->FirstNonWrapper();
        pending.pop_back();
        // A base reached again by another path is skipped, which also ends any cycle.
        if (!visited.insert(t).second) {
            continue;
        }
        const TypeRecord& r = t->record_;
        if (Symbol* found = FindOwnMember(r, name); found != nullptr) {
            return found;
        }
        for (auto base = r.baseClasses.rbegin(); base != r.baseClasses.rend(); ++base) {
            // Bases without a symbol or a type are skipped rather than failing the search.
            if (*base != nullptr && (*base)->GetType() != nullptr) {
                pending.push_back((*base)->GetType());
            }
        }
    }
    return nullptr;
}

bool Type::HasModifierBeneathAliases() const {
    return StripAliasRecords(this)->GetKind() == TypeKind::Modifier;
}

bool Type::HasAliasBeneathModifiers() const {
    return StripModifierRecords(this)->GetKind() == TypeKind::Alias;
}

const Type* Type::SkipModifiers() const {
    // Stated recursively: strip the modifiers; at an Alias, skip the modifiers
    // of its aliased type too and return that result if it differs from the
    // aliased type, else the Alias itself. Unrolled: below a chain of aliases
    // with modifiers between them, the result is the bottom record when
    // modifiers stand directly below the last alias, and otherwise the topmost
    // alias of the last run of aliases with no modifiers between them.
    const Type* t = this;
    const Type* runStart = nullptr;
    for (;;) {
        bool sawModifiers = false;
        // Examples: Modifier → Alias → Int gives the Alias; Alias → Alias → Modifier → Int gives
        // Int; Alias1 → Modifier → Alias2 → Int gives Alias2.
        while (t->GetKind() == TypeKind::Modifier && t->record_.underlying != nullptr) {
            t = t->record_.underlying;
            sawModifiers = true;
        }
        if (t->GetKind() != TypeKind::Alias || t->record_.underlying == nullptr) {
            return runStart == nullptr || sawModifiers ? t : runStart;
        }
        // A new run starts at the first alias, or at an alias reached through modifiers.
        if (runStart == nullptr || sawModifiers) {
            runStart = t;
        }
        t = t->record_.underlying;
    }
}

const Type* Type::SkipAliases() const {
    const Type* t = this;
    for (;;) {
        // Any record with a null underlying ends the walk, even an Alias or a Modifier.
        if (t->record_.underlying == nullptr) {
            return t;
        }
        if (t->GetKind() == TypeKind::Alias) {
            t = t->record_.underlying;
        } else if (t->GetKind() == TypeKind::Modifier && t->HasAliasBeneathModifiers()) {
            t = t->record_.underlying;
        } else {
            return t;
        }
    }
}

int CompareNames(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Bytes compare as signed char, so bytes 0x80 and above sort before ASCII.
        auto ca = static_cast<signed char>(a[i]);
        auto cb = static_cast<signed char>(b[i]);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    // On an equal prefix the shorter name is less: "ab" < "abc".
    return Sign(a.size(), b.size());
}

namespace {

using TypePair = std::pair<const Type*, const Type*>;

// Compares one pair. Pairs whose comparison must follow (return and parameter
// types of functions) are pushed on `pending`, first to compare on top.
int ComparePair(const Type* a, const Type* b, bool skipAliases, bool skipModifiers,
                std::vector<TypePair>& pending) {
    for (;;) {
        if (a == b) {
            return 0;
        }
        // A null type sorts before any non-null one.
        if (a == nullptr) {
            return -1;
        }
        if (b == nullptr) {
            return 1;
        }
        if (skipAliases) {
            a = a->SkipAliases();
            b = b->SkipAliases();
        }
        if (skipModifiers) {
            a = a->SkipModifiers();
            b = b->SkipModifiers();
        }
        // Identity is checked again because stripping wrappers can make two distinct pointers
        // meet.
        if (a == b) {
            return 0;
        }
        const TypeRecord& ra = a->Record();
        const TypeRecord& rb = b->Record();
        if (ra.kind != rb.kind) {
            // Different kinds order by the difference of their enum values, so the result can be
            // any non-zero int; only its sign carries meaning.
            return static_cast<int>(ra.kind) - static_cast<int>(rb.kind);
        }
        switch (ra.kind) {
            case TypeKind::Unknown:
            case TypeKind::Void:
            case TypeKind::Bool:
            case TypeKind::Char:
            case TypeKind::Int:
            case TypeKind::Float:
                // Same-kind basic types order by size, then signed before unsigned, then by name.
                if (int r = Sign(ra.size, rb.size); r != 0) {
                    return r;
                }
                if (ra.isUnsigned != rb.isUnsigned) {
                    return ra.isUnsigned ? 1 : -1;
                }
                return CompareNames(NameOf(ra.nameSymbol), NameOf(rb.nameSymbol));
            case TypeKind::Pointer:
            case TypeKind::Reference:
                if (int r = Sign(ra.size, rb.size); r != 0) {
                    return r;
                }
                // Pointers and references loop on their targets instead of recursing.
                a = ra.underlying;
                b = rb.underlying;
                continue;
            case TypeKind::Function:
            case TypeKind::Method: {
                // Fewer parameters sort first.
                if (int r = Sign(ra.parameterTypes.size(), rb.parameterTypes.size()); r != 0) {
                    return r;
                }
                // Parameters are pushed last to first and the return type on top, so CompareTypes
                // pops the return type first and then parameters 0, 1 and so on. For int(char)
                // against int(long), the return pair matches, then char is compared with long.
                for (std::size_t i = ra.parameterTypes.size(); i-- > 0;) {
                    pending.emplace_back(ra.parameterTypes[i], rb.parameterTypes[i]);
                }
                pending.emplace_back(ra.returnType, rb.returnType);
                return 0;
            }
            case TypeKind::Class:
            case TypeKind::Struct:
            case TypeKind::Union:
            case TypeKind::Interface:
            case TypeKind::Enum:
                // Class-like types compare by name only, so two distinct records with the same
                // name compare equal.
                return CompareNames(NameOf(ra.nameSymbol), NameOf(rb.nameSymbol));
            case TypeKind::Array:
                if (ra.elementCount != rb.elementCount) {
                    return ra.elementCount < rb.elementCount ? -1 : 1;
                }
                a = ra.underlying;
                b = rb.underlying;
                continue;
            case TypeKind::PointerToDataMember:
            case TypeKind::PointerToMemberFunction:
                // Member pointers compare by size only.
                return Sign(ra.size, rb.size);
            case TypeKind::Modifier:
                // Non-const sorts before const, then non-volatile before volatile, then the
                // modified types are compared.
                if (ra.isConst != rb.isConst) {
                    return ra.isConst ? 1 : -1;
                }
                if (ra.isVolatile != rb.isVolatile) {
                    return ra.isVolatile ? 1 : -1;
                }
                a = ra.underlying;
                b = rb.underlying;
                continue;
            case TypeKind::Alias:
                if (int r = CompareNames(NameOf(ra.nameSymbol), NameOf(rb.nameSymbol)); r != 0) {
                    return r;
                }
                a = ra.underlying;
                b = rb.underlying;
                continue;
        }
        // Kinds not named in the switch compare equal.
        return 0;
    }
}

}  // namespace

int CompareTypes(const Type* a, const Type* b, bool skipAliases, bool skipModifiers) {
    // Function types compare their return and parameter types in order; the
    // pending stack keeps that order without recursion.
    std::vector<TypePair> pending;
    for (;;) {
        // A popped pair can push more pairs, so nested function types are compared depth-first;
        // the first non-zero result wins, and 0 means every queued pair matched.
        if (int r = ComparePair(a, b, skipAliases, skipModifiers, pending); r != 0) {
            return r;
        }
        if (pending.empty()) {
            return 0;
        }
        std::tie(a, b) = pending.back();
        pending.pop_back();
    }
}

bool IsDerivedFrom(const Type* type, const Symbol* baseNameSymbol) {
    // A type is not counted as derived from its own name symbol unless it lists that symbol among
    // its bases.
    if (type == nullptr || baseNameSymbol == nullptr) {
        return false;
    }
    const Type* baseType = baseNameSymbol->GetType();
    // A base name symbol with no type gives size 0, which turns off the size filter below.
    std::uint64_t baseSize = baseType == nullptr ? 0 : baseType->FirstNonWrapper()->GetSize();
    std::vector<const Type*> pending{type};
    std::unordered_set<const Type*> visited;
    while (!pending.empty()) {
        const Type* t = pending.back();
        pending.pop_back();
        // Nulls, types failing IsCsu() and types already searched are dropped, which also ends
        // cycles.
        if (t == nullptr || !t->IsCsu() || !visited.insert(t).second) {
            continue;
        }
        // A wrapper may have been made before the class body (and its size) was known.
        if (t->FirstNonWrapper()->GetSize() < baseSize) {
            // A type smaller than the base cannot contain it, so its bases are not searched: with
            // a base size of 8, a 4-byte class is skipped.
            continue;
        }
        for (Symbol* base : t->GetBaseClasses()) {
            if (base == nullptr || base->GetType() == nullptr) {
                continue;
            }
            Symbol* n = base->GetType()->GetSymbol();
            // Bases match by the name symbol of their type, not by the Type pointer.
            if (n == baseNameSymbol) {
                return true;
            }
            // A base whose name symbol leads back to t is not queued again; a base type with no
            // name symbol is not searched further.
            if (n != nullptr && n->GetType() != t) {
                pending.push_back(n->GetType());
            }
        }
    }
    return false;
}

}  // namespace Qor::IR
