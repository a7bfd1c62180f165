// Name undecoration for display names: the name only, without parameter
// lists, return types or qualifiers of the function type.

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cfg/symbol/Symbol.h"

namespace Qor::IR {

namespace {

// Results are cut to what fits a 1000-byte buffer with its terminating NUL.
constexpr std::size_t kMaxResult = 999;
// The runtime's demangler keeps work arrays proportional to the input on the
// stack; longer names are not handed to it.
constexpr std::size_t kMaxDemangleInput = 4096;

bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$';
}

// "?name@scope@outer@@<type>" gives "outer::scope::name". Anything beyond plain
// identifiers (operators, templates, back-references, nested encodings) fails.
bool UndecorateSimple(std::string_view s, std::string& out) {
    std::vector<std::string_view> parts;
    std::size_t pos = 1;
    for (;;) {
        std::size_t at = s.find('@', pos);
        if (at == std::string_view::npos) {
            return false;
        }
        std::string_view part = s.substr(pos, at - pos);
        pos = at + 1;
        if (part.empty()) {
            break;
        }
        // Digits are back-references and "$" starts a template name.
        if ((part.front() >= '0' && part.front() <= '9') || part.front() == '$') {
            return false;
        }
        for (char c : part) {
            if (!IsIdentifierChar(c)) {
                return false;
            }
        }
        parts.push_back(part);
    }
    if (parts.empty()) {
        return false;
    }
    out.clear();
    for (std::size_t i = parts.size(); i-- > 0;) {
        out += parts[i];
        if (i > 0) {
            out += "::";
        }
    }
    return true;
}

constexpr std::string_view kOperatorSymbols[] = {
    "<<=", ">>=", "->*", "<=>", "()", "[]", "<<", ">>", "<=", ">=", "==", "!=", "&&",
    "||",  "++",  "--",  "->",  "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", ",",
    "<",   ">",   "+",   "-",   "*",  "/",  "%",  "&",  "|",  "^",  "~",  "!",  "="};

// Reduces a demangled function or variable name to the qualified name: drops
// a leading return type and the trailing parameter list with whatever follows.
bool ReduceToName(std::string_view s, std::string& out) {
    std::vector<char> open;  // brackets open at the scan position
    std::size_t nameStart = 0;
    std::size_t nameEnd = s.size();
    std::size_t parenAt = 0;
    bool inOperatorName = false;  // "operator new", conversion operators: spaces belong to the name
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        bool top = open.empty();
        if (top && s.compare(i, 8, "operator") == 0 && (i == 0 || !IsIdentifierChar(s[i - 1])) &&
            (i + 8 >= s.size() || !IsIdentifierChar(s[i + 8]))) {
            i += 8;
            std::string_view rest = s.substr(i);
            bool symbolic = false;
            for (std::string_view op : kOperatorSymbols) {
                if (rest.starts_with(op)) {
                    i += op.size();
                    symbolic = true;
                    break;
                }
            }
            inOperatorName = !symbolic;
            // Template arguments of an operator template: "operator< <int>".
            if (symbolic && s.compare(i, 2, " <") == 0) {
                ++i;
            }
            --i;
            continue;
        }
        switch (c) {
            case '(':
                if (top) {
                    parenAt = i;
                }
                open.push_back(c);
                break;
            case '[':
            case '{':
                open.push_back(c);
                break;
            case '<':
                if (top || open.back() != '(') {
                    open.push_back(c);
                }
                break;
            case '>':
                if (!top && open.back() == '<') {
                    open.pop_back();
                }
                break;
            case ')':
            case ']':
            case '}': {
                char match = c == ')' ? '(' : (c == ']' ? '[' : '{');
                if (top || open.back() != match) {
                    return false;
                }
                open.pop_back();
                // A group that is not followed by "::" is the parameter list.
                if (open.empty() && c == ')' && s.compare(i + 1, 2, "::") != 0 &&
                    nameEnd == s.size()) {
                    nameEnd = parenAt;
                }
                break;
            }
            case ':':
                if (top) {
                    inOperatorName = false;
                }
                break;
            case ' ':
                if (top && !inOperatorName && nameEnd == s.size()) {
                    nameStart = i + 1;
                }
                break;
            default:
                break;
        }
    }
    if (!open.empty() || nameStart >= nameEnd) {
        return false;
    }
    std::string_view name = s.substr(nameStart, nameEnd - nameStart);
    // A return type written around the name (pointers to functions) is not reduced.
    if (name.front() == '(' && !name.starts_with("(anonymous namespace)")) {
        return false;
    }
    out.assign(name);
    return true;
}

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

bool UndecorateItanium(std::string_view s, std::string& out) {
    if (s.size() > kMaxDemangleInput) {
        return false;
    }
    std::string input(s);
    int status = 0;
    std::unique_ptr<char, FreeDeleter> demangled(
        abi::__cxa_demangle(input.c_str(), nullptr, nullptr, &status));
    if (status != 0 || demangled == nullptr) {
        return false;
    }
    std::string_view text(demangled.get());
    // Special names ("vtable for X", "guard variable for x", thunks) have no
    // parameter list of their own: they are shown whole.
    if (s.size() > 2 && (s[2] == 'T' || s[2] == 'G')) {
        out.assign(text);
        return !out.empty();
    }
    return ReduceToName(text, out);
}

}  // namespace

bool UndecorateName(std::string_view decorated, std::string& nameOnly) {
    if (decorated.find('\0') != std::string_view::npos) {
        return false;
    }
    std::string result;
    bool ok = false;
    if (decorated.starts_with("_Z")) {
        ok = UndecorateItanium(decorated, result);
    } else if (decorated.starts_with("?")) {
        ok = UndecorateSimple(decorated, result);
    }
    if (!ok || result.empty()) {
        return false;
    }
    if (result.size() > kMaxResult) {
        result.resize(kMaxResult);
    }
    nameOnly = std::move(result);
    return true;
}

}  // namespace Qor::IR
