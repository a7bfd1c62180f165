/*
 * Works out, for each reported defect, which piece of source raised it. For declaration rules it
 * looks for the declaration whose quoted display name appears in the message. For bounds and cast
 * rules it walks the reported node's expression trees once per node and walk kind, caching the
 * resulting candidates as index ranges of one shared vector. It then picks the candidate whose
 * position among same-id, message-matching candidates equals the number of earlier identical
 * reports at that node. A NodeCandidates instance keeps its walk stacks and the current location
 * manager between nodes, so UseLocations must be called before each walk.
 */
#include "host/findings/DefectPlaces.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgNode.h"
#include "cfg/cfg/Location.h"
#include "cfg/expr/CastTests.h"
#include "cfg/expr/Expression.h"
#include "cfg/expr/ExpressionPrinter.h"
#include "cfg/expr/PointerArithmeticOperators.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/Type.h"
#include "utility/PointerMap.h"
#include "utility/WideString.h"

namespace Qor::Host {
namespace {

// The defects whose places are found, by id.
constexpr int kParamCouldBeConstFirst = 26400;
// With kParamCouldBeConstFirst this bounds the id range that NamedDeclaration reads, for function
// defects, as naming a parameter or the function itself.
constexpr int kConstRulesLast = 26452;
constexpr int kMemberFunctionCouldBeConst = 26404;
constexpr int kPointerArithmetic = 26481;
constexpr int kDynamicIndex = 26482;
constexpr int kIndexOutOfRange = 26483;
constexpr int kDecay = 26485;
// IsCastRule tests the range from kReinterpretCast to kCStyleCast, so the four cast ids must stay
// contiguous.
constexpr int kReinterpretCast = 26490;
constexpr int kStaticDowncast = 26491;
constexpr int kConstCast = 26492;
constexpr int kCStyleCast = 26493;
constexpr int kLocalUninitialised = 26494;
constexpr int kMemberUninitialised = 26495;

// An expression a rule may have reported. Places are named by the expression
// that has them (the candidate's own or the nearest enclosing one), and worked
// out only for the candidates chosen.
struct Candidate {
    int id = 0;
    const IR::Expression* expression = nullptr;
    // The expression whose recorded place is used: the candidate itself or the nearest enclosing
    // expression that has a place.
    const IR::Expression* placed = nullptr;
    // The expression the message must name in quotes; null lets any message match.
    const IR::Expression* subject = nullptr;
    const IR::Expression* subjectPlaced = nullptr;
};

// Its walks' stacks are kept from one node to the next.
class NodeCandidates {
public:
    // The location manager of the nodes walked next.
    void UseLocations(const IR::LocationManager* locations) { locations_ = locations; }

    // The expression whose place `expression` takes: itself when it has one.
    const IR::Expression* PlaceOf(const IR::Expression* expression,
                                  const IR::Expression* enclosing) const {
        // With no location manager set, every expression takes the enclosing one's place, which is
        // null at a root.
        const bool placed =
            locations_ != nullptr && expression != nullptr && locations_->HasPlace(expression);
        return placed ? expression : enclosing;
    }

    // The walk of the bounds rules: pre-order; an Address's operand after its
    // decay; an Index's base and index before the Index itself.
    void Bounds(const IR::Expression* root, std::vector<Candidate>& out) {
        std::vector<Step>& stack = boundsStack_;
        // The member stack is reset but keeps its capacity, so walking many nodes does not
        // reallocate.
        stack.assign(1, Step{root, nullptr, false});
        while (!stack.empty()) {
            const Step step = stack.back();
            stack.pop_back();
            const IR::Expression* e = step.expression;
            if (e == nullptr) {
                continue;
            }
            const IR::Expression* place = PlaceOf(e, step.enclosing);
            // This step was pushed beneath the base and index, so the Index candidate is recorded
            // after any candidates inside them, in the checker's order.
            if (step.indexCheck) {
                IndexCandidate(*e, place, out);
                continue;
            }
            const IR::Operator kind = e->GetKind();
            if (kind == IR::Operator::Address) {
                const IR::Expression* operand = e->GetChildCount() > 0 ? e->GetChild(0) : nullptr;
                if (operand == nullptr) {
                    continue;
                }
                const IR::Type* type = operand->GetType();
                // Taking the address of an array operand is a decay, and the array is the subject
                // the message must name.
                if (type != nullptr && type->IsArray()) {
                    out.push_back(Candidate{kDecay, e, place, operand, PlaceOf(operand, place)});
                }
                stack.push_back(Step{operand, place, false});
            } else if (kind == IR::Operator::Index) {
                if (e->GetChildCount() < 2 || e->GetChild(0) == nullptr ||
                    e->GetChild(1) == nullptr) {
                    continue;
                }
                // Pops last: the base, then the index, then this check. The check recomputes its
                // place from the outer enclosing expression.
                stack.push_back(Step{e, step.enclosing, true});
                stack.push_back(Step{e->GetChild(1), place, false});
                // IndexBase looks through an Address of the array, so an indexed array's own
                // Address is never walked and yields no decay candidate.
                stack.push_back(Step{IndexBase(*e), place, false});
            } else {
                // Only arithmetic whose result resolves to a pointer is a candidate.
                if (IR::IsPointerArithmeticOperator(kind) && e->GetType() != nullptr &&
                    Resolved(e->GetType())->GetKind() == IR::TypeKind::Pointer) {
                    out.push_back(Candidate{kPointerArithmetic, e, place, nullptr, nullptr});
                }
                // Children are pushed in reverse so they pop left to right, keeping the walk
                // pre-order.
                for (std::size_t i = e->GetChildCount(); i > 0; --i) {
                    stack.push_back(Step{e->GetChild(i - 1), place, false});
                }
            }
        }
    }

    // The walk of the cast rules: a cast before its operand; the value of an
    // assignment before its target.
    void Casts(const IR::Expression* root, std::vector<Candidate>& out) {
        std::vector<std::pair<const IR::Expression*, const IR::Expression*>>& stack = castStack_;
        stack.assign(1, {root, nullptr});
        while (!stack.empty()) {
            const auto [e, enclosing] = stack.back();
            stack.pop_back();
            if (e == nullptr) {
                continue;
            }
            const IR::Expression* place = PlaceOf(e, enclosing);
            const IR::Operator kind = e->GetKind();
            auto child = [e](std::size_t i) {
                return i < e->GetChildCount() ? e->GetChild(i) : nullptr;
            };
            // Symbol leaves have nothing below them to search.
            if (kind == IR::Operator::Symbol) {
                continue;
            }
            if (kind == IR::Operator::Assign || IR::IsCompoundAssignOperator(kind)) {
                // The target is pushed first so the assigned value, pushed last, is walked before
                // it.
                stack.emplace_back(child(0), place);
                stack.emplace_back(child(1), place);
                continue;
            }
            // Recorded before the children are pushed, so an outer cast precedes the casts nested
            // in it.
            if (const int id = CastRule(*e); id != 0) {
                out.push_back(Candidate{id, e, place, nullptr, nullptr});
            }
            for (std::size_t i = e->GetChildCount(); i > 0; --i) {
                stack.emplace_back(e->GetChild(i - 1), place);
            }
        }
    }

private:
    static const IR::Type* Resolved(const IR::Type* type) {
        // SkipModifiers may give null, so aliases are skipped only on a non-null type.
        type = type->SkipModifiers();
        return type != nullptr ? type->SkipAliases() : nullptr;
    }

    // The rule that reports the cast, as the type checker tests it; 0: none.
    static int CastRule(const IR::Expression& cast) {
        switch (cast.GetKind()) {
            case IR::Operator::StaticCast:
                return IR::MayBeDowncast(cast) ? kStaticDowncast : 0;
            case IR::Operator::ReinterpretCast:
                return kReinterpretCast;
            case IR::Operator::ConstCast:
                return IR::RemovesConst(cast) ? kConstCast : 0;
            case IR::Operator::TypeCast:
                return IR::RemovesConst(cast) || IR::MayBeDowncast(cast) ? kCStyleCast : 0;
            default:
                return 0;
        }
    }

    // The indexed object, looked through the Address of an array.
    static const IR::Expression* IndexBase(const IR::Expression& index) {
        const IR::Expression* base = index.GetChild(0);
        // An Address with no operand gives null, which the callers skip.
        if (base->GetKind() == IR::Operator::Address) {
            return base->GetChildCount() > 0 ? base->GetChild(0) : nullptr;
        }
        return base;
    }

    void IndexCandidate(const IR::Expression& e, const IR::Expression* place,
                        std::vector<Candidate>& out) const {
        const IR::Expression* base = IndexBase(e);
        const IR::Expression* index = e.GetChild(1);
        if (base == nullptr || base->GetType() == nullptr) {
            return;
        }
        const IR::Type* type = Resolved(base->GetType());
        if (type == nullptr) {
            return;
        }
        // Example: indexing a pointer is pointer arithmetic, indexing an array with a constant is
        // an out-of-range candidate with the array as subject, and any other index on an array is
        // dynamic. Other base types give no candidate.
        if (type->GetKind() == IR::TypeKind::Pointer) {
            out.push_back(Candidate{kPointerArithmetic, &e, place, nullptr, nullptr});
        } else if (type->GetKind() == IR::TypeKind::Array) {
            if (index->GetKind() != IR::Operator::Constant) {
                out.push_back(Candidate{kDynamicIndex, &e, place, nullptr, nullptr});
            } else {
                out.push_back(Candidate{kIndexOutOfRange, &e, place, base, PlaceOf(base, place)});
            }
        }
    }

    struct Step {
        const IR::Expression* expression;
        const IR::Expression* enclosing;
        bool indexCheck;
    };

    // Set by UseLocations and read by PlaceOf during the walks.
    const IR::LocationManager* locations_ = nullptr;
    std::vector<Step> boundsStack_;
    std::vector<std::pair<const IR::Expression*, const IR::Expression*>> castStack_;
};

// Takes the defect's own graph, or else its node's graph; null when neither is known.
const IR::LocationManager* LocationsOf(const CollectedDefect& defect) {
    const IR::Cfg* cfg = defect.cfg;
    if (cfg == nullptr && defect.node != nullptr) {
        cfg = defect.node->GetCfg();
    }
    return cfg != nullptr ? cfg->GetLocationManager() : nullptr;
}

// Matches only the name in single quotes, so "buf" matches "'buf'" but neither "'buf2'" nor an
// unquoted "buf". An empty name never matches.
bool Names(std::string_view message, std::string_view name) {
    if (name.empty()) {
        return false;
    }
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted.append(1, '\'').append(name).append(1, '\'');
    return message.find(quoted) != std::string_view::npos;
}

// Whether the message names the candidate's subject as the checker prints it.
bool NamesSubject(std::string_view message, const Candidate& candidate) {
    // A candidate with no subject matches any message.
    if (candidate.subject == nullptr) {
        return true;
    }
    return Names(message, IR::Print(candidate.subject, IR::kPrintDefault));
}

const IR::SourcePlace* SymbolPlace(const IR::LocationManager* locations, const IR::Symbol* symbol) {
    return locations != nullptr && symbol != nullptr ? locations->GetPlace(symbol) : nullptr;
}

// The declaration a message about a local, member, parameter or function names.
const IR::Symbol* NamedDeclaration(const CollectedDefect& defect, std::string_view message) {
    const IR::Cfg* cfg = defect.cfg != nullptr    ? defect.cfg
                         : defect.node != nullptr ? defect.node->GetCfg()
                                                  : nullptr;
    auto named = [&](const IR::Symbol* symbol) {
        return symbol != nullptr && Names(message, symbol->GetDisplayName());
    };
    // For an uninitialised local, the first of the node's operands named in the message wins. When
    // none is named, no further search is made.
    if (defect.id == kLocalUninitialised && defect.node != nullptr) {
        for (const IR::Symbol* variable : defect.node->GetOperands()) {
            if (named(variable)) {
                return variable;
            }
        }
        return nullptr;
    }
    if (cfg == nullptr) {
        return nullptr;
    }
    const IR::Symbol* function = cfg->GetSymbol();
    // For an uninitialised member, the fields searched are those of the type that the function's
    // this pointer points to.
    if (defect.id == kMemberUninitialised) {
        const IR::Type* type = function != nullptr ? function->GetType() : nullptr;
        const IR::Type* thisType = type != nullptr ? type->GetThisType() : nullptr;
        const IR::Type* constructed =
            thisType != nullptr && thisType->IsPointer() ? thisType->GetPointee() : nullptr;
        if (constructed == nullptr) {
            return nullptr;
        }
        for (const IR::Symbol* field : constructed->GetFields()) {
            if (named(field)) {
                return field;
            }
        }
        return nullptr;
    }
    // Only function defects in the const range reach here. The member-function rule names the
    // function itself, and the others search the formals for the named parameter.
    if (defect.node == nullptr && defect.id >= kParamCouldBeConstFirst &&
        defect.id <= kConstRulesLast) {
        if (defect.id == kMemberFunctionCouldBeConst) {
            return function;
        }
        for (const IR::Expression* formal : cfg->GetFormals()) {
            if (formal != nullptr && named(formal->GetSymbol())) {
                return formal->GetSymbol();
            }
        }
    }
    return nullptr;
}

bool IsBoundsRule(int id) {
    return id == kPointerArithmetic || id == kDynamicIndex || id == kIndexOutOfRange ||
           id == kDecay;
}

bool IsCastRule(int id) {
    return id >= kReinterpretCast && id <= kCStyleCast;
}

// Whether two texts are equal, compared as bytes (char16_t's own comparison
// goes unit by unit).
bool SameText(std::u16string_view a, std::u16string_view b) {
    // memcmp is skipped for empty texts, whose data pointers may be null.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}

// Reports at one node of one id and message; the message is viewed in the
// defect that has it.
struct ReportKey {
    const IR::CfgNode* node;
    int id;
    // Views the defect's own text, so a key is valid only while `defects` is.
    std::u16string_view message;
    std::size_t messageHash;  // std::hash of the message

    bool operator==(const ReportKey& other) const {
        return node == other.node && id == other.id && SameText(message, other.message);
    }
};

struct ReportKeyHash {
    // Mixes the stored message hash with the node and the id. Equal keys have equal text and so
    // equal messageHash, which keeps the hash consistent with operator==.
    std::size_t operator()(const ReportKey& key) const {
        std::size_t hash = key.messageHash;
        hash ^=
            std::hash<const void*>()(key.node) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
        return hash ^ (static_cast<std::size_t>(key.id) * 0x9e3779b97f4a7c15ULL);
    }
};

}  // namespace

std::vector<DefectPlace> FindDefectPlaces(const std::vector<CollectedDefect>& defects) {
    // Defects left unplaced keep null place, subject and declaration.
    std::vector<DefectPlace> places(defects.size());
    // The candidates of each node, by walk: a range of `candidates`, built
    // when first needed.
    std::vector<Candidate> candidates;
    struct Range {
        std::size_t begin = 0;
        std::size_t end = 0;
        bool built = false;
    };
    struct NodeRanges {
        Range bounds;
        Range casts;
    };
    // Created on first lookup with both ranges unbuilt; each walk kind is built at most once per
    // node.
    Utility::PointerMap<IR::CfgNode, NodeRanges> ranges;
    // Reports so far at one node of one id and message.
    std::unordered_map<ReportKey, std::size_t, ReportKeyHash> seen;
    seen.reserve(defects.size());
    NodeCandidates finder;
    // Defects in a row often share their message (one rule over generated
    // code): the first of the run is converted and hashed for the rest.
    std::size_t runStart = defects.size();
    std::size_t runHash = 0;

    for (std::size_t i = 0; i < defects.size(); ++i) {
        const CollectedDefect& defect = defects[i];
        // Example: three defects in a row with one message convert and hash it once at i = 0, and
        // i = 1 and 2 copy places[0].message and reuse the hash.
        if (runStart == defects.size() || !SameText(defects[runStart].message, defect.message)) {
            runStart = i;
            runHash = std::hash<std::u16string_view>()(defect.message);
            places[i].message = Utility::Utf16ToUtf8(defect.message);
        } else {
            places[i].message = places[runStart].message;
        }
        const std::string& message = places[i].message;
        if (!IsBoundsRule(defect.id) && !IsCastRule(defect.id)) {
            places[i].declaration = NamedDeclaration(defect, message);
            places[i].place = SymbolPlace(LocationsOf(defect), places[i].declaration);
            continue;
        }
        const IR::CfgNode* node = defect.node;
        // A bounds or cast defect without a node has no expressions to search and keeps a null
        // place.
        if (node == nullptr) {
            continue;
        }
        // Counts earlier reports with the same node, id and message text. Example: the second such
        // report gets ordinal 1 and takes the second matching candidate.
        const std::size_t ordinal = seen[ReportKey{node, defect.id, defect.message, runHash}]++;
        const IR::LocationManager* locations = LocationsOf(defect);
        // Must precede the walks below, whose candidates store the places found with these
        // locations.
        finder.UseLocations(locations);
        const bool bounds = IsBoundsRule(defect.id);
        Range& range = bounds ? ranges[node].bounds : ranges[node].casts;
        if (!range.built) {
            range.begin = candidates.size();
            if (bounds) {
                // Bounds walks every expression of the node, while cast walks only call arguments
                // or an expression node's expression. Other node kinds get an empty cast range.
                for (const IR::Expression* expression : node->GetExpressions()) {
                    finder.Bounds(expression, candidates);
                }
            } else if (node->GetKind() == IR::CfgNodeKind::Call) {
                for (const IR::CallArgument& argument : node->GetArguments()) {
                    finder.Casts(argument.expression, candidates);
                }
            } else if (node->GetKind() == IR::CfgNodeKind::Expression) {
                finder.Casts(node->GetExpression(), candidates);
            }
            range.end = candidates.size();
            range.built = true;
        }
        // The ordinal-th candidate of the defect's id that the message names.
        const Candidate* chosen = nullptr;
        std::size_t before = ordinal;
        for (std::size_t c = range.begin; c < range.end; ++c) {
            const Candidate& candidate = candidates[c];
            if (candidate.id == defect.id && NamesSubject(message, candidate)) {
                if (before == 0) {
                    chosen = &candidate;
                    break;
                }
                --before;
            }
        }
        // With more reports than matching candidates none is chosen, and the place stays null.
        if (chosen != nullptr) {
            auto placeOf = [locations](const IR::Expression* placed) {
                return placed != nullptr && locations != nullptr ? locations->GetPlace(placed)
                                                                 : nullptr;
            };
            places[i].place = placeOf(chosen->placed);
            places[i].subject = placeOf(chosen->subjectPlaced);
        }
    }
    return places;
}

std::string NameAsInTemplate(std::string message, const DefectPlace& place,
                             const IR::LocationManager* locations) {
    if (place.declaration == nullptr || locations == nullptr) {
        return message;
    }
    const std::string_view templateName = locations->GetTemplateName(place.declaration);
    if (templateName.empty()) {
        return message;
    }
    const std::string quoted = "'" + std::string(place.declaration->GetDisplayName()) + "'";
    // Only the first quoted occurrence of the display name is replaced, and a message without it
    // comes back unchanged.
    const std::size_t at = message.find(quoted);
    if (at != std::string::npos) {
        message.replace(at, quoted.size(), "'" + std::string(templateName) + "'");
    }
    return message;
}

}  // namespace Qor::Host
