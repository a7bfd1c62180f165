// Debug and declaration forms of types. Both walk nested types without
// recursion, so arbitrarily deep pointer or array chains print safely.

#include <string>
#include <vector>

#include "cfg/symbol/Symbol.h"
#include "cfg/type/TypeManager.h"

namespace Qor::IR {

namespace {

// One step of the debug printer: a literal text or a type to print.
struct DebugItem {
    // A non-null text is output as is. Otherwise the type is printed, and a null type prints
    // "<NULL>".
    const char* text = nullptr;
    const Type* type = nullptr;
};

// Any kind other than Class, Struct or Union gives "interface ", so callers pass only class-like
// kinds.
const char* CsuPrefix(TypeKind kind) {
    switch (kind) {
        case TypeKind::Class:
            return "class ";
        case TypeKind::Struct:
            return "struct ";
        case TypeKind::Union:
            return "union ";
        default:
            return "interface ";
    }
}

}  // namespace

// Uses an explicit stack instead of recursion. Each type writes its opening text at once, then
// pushes its nested types and closing text. For ptr(int), popping the pointer writes "ptr(" and
// pushes int and ")"; int then writes "int", and ")" closes it to "ptr(int)".
std::string ToDebugString(const Type* type) {
    std::string out;
    std::vector<DebugItem> pending{{nullptr, type}};
    std::vector<DebugItem> parts;
    while (!pending.empty()) {
        DebugItem item = pending.back();
        pending.pop_back();
        if (item.text != nullptr) {
            out += item.text;
            continue;
        }
        const Type* t = item.type;
        if (t == nullptr) {
            out += "<NULL>";
            continue;
        }
        const TypeRecord& r = t->Record();
        // Cleared for every item, so a leaf type pushes nothing at the end of the loop.
        parts.clear();
        switch (r.kind) {
            case TypeKind::Unknown:
            case TypeKind::Void:
            case TypeKind::Bool:
            case TypeKind::Char:
            case TypeKind::Int:
            case TypeKind::Float:
                if (r.nameSymbol == nullptr) {
                    out += "<mystery type>";
                } else {
                    out += r.nameSymbol->GetDisplayName();
                }
                break;
            case TypeKind::Pointer:
            case TypeKind::Reference:
                out += r.kind == TypeKind::Pointer ? "ptr(" : "ref(";
                parts = {{nullptr, r.underlying}, {")", nullptr}};
                break;
            case TypeKind::Function:
            case TypeKind::Method: {
                bool isMethod = r.kind == TypeKind::Method;
                out += isMethod ? "method(" : "function(";
                parts.push_back({nullptr, r.returnType});
                parts.push_back({"; ", nullptr});
                for (std::size_t i = 0; i < r.parameterTypes.size(); ++i) {
                    if (i > 0) {
                        // A method's first parameter is the this-pointer type, and only it is set
                        // off by "; ". In "method(void; ptr(class A); int, int)" the parameter at
                        // index 1 gets "; " and the one at index 2 gets ", ".
                        parts.push_back({isMethod && i == 1 ? "; " : ", ", nullptr});
                    }
                    parts.push_back({nullptr, r.parameterTypes[i]});
                }
                parts.push_back({")", nullptr});
                break;
            }
            case TypeKind::Class:
            case TypeKind::Struct:
            case TypeKind::Union:
            case TypeKind::Interface:
                out += CsuPrefix(r.kind);
                out += t->GetBaseName();
                if (r.qualifier != nullptr) {
                    out += '[';
                    out += r.qualifier->GetName();
                    out += ']';
                }
                break;
            case TypeKind::Enum:
                out += "enum ";
                out += t->GetBaseName();
                break;
            case TypeKind::Array:
                out += "array(";
                out += std::to_string(r.elementCount);
                out += ',';
                parts = {{nullptr, r.underlying}, {")", nullptr}};
                break;
            case TypeKind::PointerToDataMember:
            case TypeKind::PointerToMemberFunction:
                out += r.kind == TypeKind::PointerToDataMember ? "pdm(" : "pmf(";
                out += std::to_string(r.size);
                out += ')';
                break;
            case TypeKind::Modifier:
                out += "mod";
                out += r.isConst ? "_const" : "";
                out += r.isVolatile ? "_volatile" : "";
                out += '(';
                parts = {{nullptr, r.underlying}, {")", nullptr}};
                break;
            case TypeKind::Alias:
                out += "alias(";
                out += t->GetBaseName();
                out += ", ";
                parts = {{nullptr, r.underlying}, {")", nullptr}};
                break;
            default:
                out += "<mystery type>";
                break;
        }
        // Parts are pushed in reverse so that the first part ends up on top and is printed first.
        pending.insert(pending.end(), parts.rbegin(), parts.rend());
    }
    return out;
}

namespace {

std::string QualifierText(const Type* t) {
    std::string q;
    if (t->IsConst()) {
        q += "const ";
    }
    if (t->IsVolatile()) {
        q += "volatile ";
    }
    return q;
}

}  // namespace

// Builds the declarator from the inside out: pointers prefix d, arrays suffix it, and type steps
// down to the base. limit holds the level of the last wrap (2 for pointer, 3 for array). A deeper
// level that follows a lower one needs parentheses. For ptr(array(4,int)) with "p": "*p", then
// "(*p)[4] ", then "int (*p)[4] ". For array(4,ptr(int)): "p[4] ", then "*p[4] ", because 3 is not
// below 2.
std::string ToDeclarationString(const Type* type, std::string_view declarator) {
    std::string d(declarator);
    // Starts above every level, so the first wrap is never parenthesised. Leaf types have level 0
    // and never wrap.
    int limit = 100;
    // Qualifiers of an array apply to its elements: they are handed down to
    // the element type's qualifier text.
    std::string inherited;
    for (;;) {
        // A null type at any depth drops the text built so far.
        if (type == nullptr) {
            return "{unknown}";
        }
        // Qualifiers handed down from an enclosing array are written before this type's own
        // qualifiers.
        std::string q = std::move(inherited);
        inherited.clear();
        bool modifierBeneathAliases = type->HasModifierBeneathAliases();
        bool aliasBeneathModifiers = type->HasAliasBeneathModifiers();
        // Modifiers sit beneath aliases but no alias sits beneath modifiers. Their qualifiers move
        // into q and the modifier layers are skipped.
        if (modifierBeneathAliases && !aliasBeneathModifiers) {
            q += QualifierText(type);
            type = type->SkipModifiers();
        } else if (type->GetKind() == TypeKind::Modifier && aliasBeneathModifiers) {
            // const over a typedef: keep the typedef name and its qualifiers.
            q += QualifierText(type);
            // Strips only modifier layers, so the alias beneath them stays and its name is
            // printed.
            while (type->GetKind() == TypeKind::Modifier && type->Record().underlying != nullptr) {
                type = type->Record().underlying;
            }
        }
        TypeKind kind = type->GetKind();
        // An alias prints by name and ends the walk; its underlying type is not expanded.
        if (kind == TypeKind::Alias) {
            std::string out = q;
            out += type->GetBaseName();
            if (!d.empty()) {
                out += ' ';
                out += d;
            }
            return out;
        }
        int level = 0;
        if (kind == TypeKind::Pointer || kind == TypeKind::Reference) {
            level = 2;
        } else if (kind == TypeKind::Array) {
            level = 3;
        }
        if (limit < level) {
            d = "(" + d + ")";
        }
        if (level == 2) {
            // A pointer's own qualifiers follow the star: a const pointer named p gives "*const
            // p".
            d = (kind == TypeKind::Pointer ? "*" : "&") + q + d;
            limit = 2;
            type = type->Record().underlying;
            continue;
        }
        if (level == 3) {
            std::int64_t count = type->Record().elementCount;
            // A count of 0 prints as "[]". Each array suffix carries a trailing space.
            d += count == 0 ? std::string("[] ") : "[" + std::to_string(count) + "] ";
            // An array's qualifiers describe its elements, so they move to the element type.
            inherited = std::move(q);
            limit = 3;
            type = type->Record().underlying;
            continue;
        }
        std::string out = q;
        // With an empty declarator the result ends in a space.
        out += type->GetName();
        out += ' ';
        out += d;
        return out;
    }
}

}  // namespace Qor::IR
