/*
 * Works out which fields of its class a helper member function, called from a constructor, assigns
 * on every path through its body. FieldsSetBy checks the call with HelperCalled, then maps the
 * helper's bit vector, indexed by field index, back to FieldDecls. Writes caches one vector per
 * method in writes_ and uses inProgress_ and the depth to cut off recursion. Analyse builds a
 * clang CFG, collects what each block assigns (folding in nested helpers' results at depth + 1),
 * then intersects over paths until nothing changes and reads the exit block's set.
 */
#include "frontend/MemberHelpers.h"

#include <memory>
#include <optional>

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"
#include "clang/Analysis/CFG.h"

namespace Qor::FrontEnd {

namespace {

// FieldsSetBy starts at depth 1, so helpers at depths 1, 2 and 3 are analysed and a fourth level
// yields nothing.
constexpr unsigned kMaxDepth = 3;

bool IsThis(const clang::Expr* expression) {
    return expression != nullptr &&
           llvm::isa<clang::CXXThisExpr>(expression->IgnoreParenImpCasts());
}

// The field of `record` at the root of an assignment target such as `m`,
// `this->m` or `this->m.x`; null for anything else.
const clang::FieldDecl* AssignedField(const clang::Expr* target,
                                      const clang::CXXRecordDecl& record) {
    const clang::FieldDecl* field = nullptr;
    const clang::Expr* current = target != nullptr ? target->IgnoreParenImpCasts() : nullptr;
    // Walks outward through member accesses, so for `this->m.x` it passes `x`, reaches `this->m`
    // and returns `m`, the root field.
    while (const auto* member = llvm::dyn_cast_or_null<clang::MemberExpr>(current)) {
        field = llvm::dyn_cast<clang::FieldDecl>(member->getMemberDecl());
        if (field == nullptr) {
            return nullptr;
        }
        if (IsThis(member->getBase())) {
            // A field declared in a base class has another parent, so writes through it are not
            // credited.
            return field->getParent()->getCanonicalDecl() == record.getCanonicalDecl() ? field
                                                                                       : nullptr;
        }
        current = member->getBase()->IgnoreParenImpCasts();
    }
    // The chain ended somewhere other than `this`, e.g. `other.m` on another object.
    return nullptr;
}

}  // namespace

const clang::CXXMethodDecl* HelperCalled(const clang::CXXMethodDecl& caller,
                                         const clang::CXXMemberCallExpr& call) {
    const clang::CXXMethodDecl* method = call.getMethodDecl();
    // A virtual call may run an override rather than this body, so it is not followed.
    if (method == nullptr || method->isStatic() || method->isVirtual() ||
        !IsThis(call.getImplicitObjectArgument())) {
        return nullptr;
    }
    if (method->getParent()->getCanonicalDecl() != caller.getParent()->getCanonicalDecl()) {
        return nullptr;
    }
    const clang::FunctionDecl* definition = nullptr;
    // hasBody sets `definition` to the redeclaration that carries the body, which may differ from
    // `method`.
    if (!method->hasBody(definition) || definition == nullptr || definition->isInvalidDecl()) {
        return nullptr;
    }
    return llvm::dyn_cast<clang::CXXMethodDecl>(definition);
}

std::vector<const clang::FieldDecl*> MemberHelpers::FieldsSetBy(
    const clang::CXXConstructorDecl& constructor, const clang::CXXMemberCallExpr& call) {
    std::vector<const clang::FieldDecl*> fields;
    const clang::CXXMethodDecl* helper = HelperCalled(constructor, call);
    if (helper == nullptr) {
        return fields;
    }
    // Depth 1: the helper is called straight from the constructor.
    const std::vector<bool>& writes = Writes(*helper, 1);
    for (const clang::FieldDecl* field : helper->getParent()->fields()) {
        // Field indices give each field's position in the record, the same layout Analyse uses for
        // its vectors.
        const unsigned index = field->getFieldIndex();
        if (index < writes.size() && writes[index]) {
            fields.push_back(field);
        }
    }
    return fields;
}

const std::vector<bool>& MemberHelpers::Writes(const clang::CXXMethodDecl& method, unsigned depth) {
    // Being empty, it fails every index bound check, so a cut-off call credits no fields.
    static const std::vector<bool> kNone;
    if (auto found = writes_.find(&method); found != writes_.end()) {
        return found->second;
    }
    // If A calls B and B calls A, the inner A is still in progress and counts as writing nothing.
    if (depth > kMaxDepth || inProgress_.count(&method) != 0) {
        return kNone;
    }
    inProgress_.insert(&method);
    std::vector<bool> writes = Analyse(method, depth);
    inProgress_.erase(&method);
    // A result cut short by the depth or a recursion says less than the whole
    // truth: keeping it only means fewer members are credited.
    return writes_.emplace(&method, std::move(writes)).first->second;
}

std::vector<bool> MemberHelpers::Analyse(const clang::CXXMethodDecl& method, unsigned depth) {
    const clang::CXXRecordDecl& record = *method.getParent();
    const std::size_t fieldCount =
        static_cast<std::size_t>(std::distance(record.field_begin(), record.field_end()));
    std::vector<bool> none(fieldCount, false);
    clang::Stmt* body = method.getBody();
    if (body == nullptr) {
        return none;
    }
    clang::CFG::BuildOptions options;
    options.setAllAlwaysAdd();  // assignments inside conditions and other expressions too
    std::unique_ptr<clang::CFG> cfg = clang::CFG::buildCFG(&method, body, &context_, options);
    if (cfg == nullptr) {
        return none;
    }
    // What each block writes.
    const unsigned blocks = cfg->getNumBlockIDs();
    // One gen-set per block id, each as wide as the field list.
    std::vector<std::vector<bool>> generated(blocks, none);
    for (const clang::CFGBlock* block : *cfg) {
        std::vector<bool>& gen = generated[block->getBlockID()];
        for (const clang::CFGElement& element : *block) {
            // Only statement elements are inspected; other CFG elements, such as implicit
            // destructor calls, are skipped.
            llvm::Optional<clang::CFGStmt> statement = element.getAs<clang::CFGStmt>();
            if (!statement) {
                continue;
            }
            const clang::Stmt* s = statement->getStmt();
            const clang::FieldDecl* field = nullptr;
            // Only plain `=` counts; compound forms such as `+=` are ignored.
            if (const auto* binary = llvm::dyn_cast<clang::BinaryOperator>(s);
                binary != nullptr && binary->getOpcode() == clang::BO_Assign) {
                field = AssignedField(binary->getLHS(), record);
            } else if (const auto* assignment = llvm::dyn_cast<clang::CXXOperatorCallExpr>(s);
                       assignment != nullptr && assignment->getOperator() == clang::OO_Equal &&
                       assignment->getNumArgs() == 2) {
                field = AssignedField(assignment->getArg(0), record);
            } else if (const auto* call = llvm::dyn_cast<clang::CXXMemberCallExpr>(s)) {
                if (const clang::CXXMethodDecl* helper = HelperCalled(method, *call)) {
                    // The reference stays valid even though the recursive call inserts into
                    // writes_, since unordered_map keeps element references stable on insertion.
                    const std::vector<bool>& inner = Writes(*helper, depth + 1);
                    // Bounded by both sizes, so an empty cut-off result adds nothing.
                    for (std::size_t i = 0; i < inner.size() && i < gen.size(); ++i) {
                        gen[i] = gen[i] || inner[i];
                    }
                }
            }
            if (field != nullptr && field->getFieldIndex() < gen.size()) {
                gen[field->getFieldIndex()] = true;
            }
        }
    }
    // Forward, every path: a block's in-set is the intersection of its
    // reachable predecessors' out-sets; unvisited blocks stand for "all".
    std::vector<std::optional<std::vector<bool>>> out(blocks);
    const clang::CFGBlock& entry = cfg->getEntry();
    bool changed = true;
    // A cap on rounds: with 10 blocks at most 48 rounds run, even if the sets have not yet stopped
    // changing.
    for (unsigned round = 0; changed && round < 4 * blocks + 8; ++round) {
        changed = false;
        for (const clang::CFGBlock* block : *cfg) {
            std::optional<std::vector<bool>> in;
            // Nothing is assigned before the body starts.
            if (block == &entry) {
                in = none;
            } else {
                for (const clang::CFGBlock::AdjacentBlock& predecessor : block->preds()) {
                    // Null for an edge the CFG knows cannot be taken; such predecessors are
                    // ignored.
                    const clang::CFGBlock* from = predecessor.getReachableBlock();
                    if (from == nullptr || !out[from->getBlockID()]) {
                        continue;
                    }
                    const std::vector<bool>& other = *out[from->getBlockID()];
                    if (!in) {
                        in = other;
                    } else {
                        for (std::size_t i = 0; i < fieldCount; ++i) {
                            (*in)[i] = (*in)[i] && other[i];
                        }
                    }
                }
            }
            if (!in) {
                continue;  // not reached (yet)
            }
            const std::vector<bool>& gen = generated[block->getBlockID()];
            // Out-set is the in-set plus this block's own writes.
            for (std::size_t i = 0; i < fieldCount; ++i) {
                (*in)[i] = (*in)[i] || gen[i];
            }
            std::optional<std::vector<bool>>& slot = out[block->getBlockID()];
            if (!slot || *slot != *in) {
                slot = std::move(in);
                changed = true;
            }
        }
    }
    // With `if (c) { a = 1; b = 2; } else { a = 3; }`, exit receives {a, b} and {a}, giving {a}.
    // If exit is never reached, no field is credited.
    const std::optional<std::vector<bool>>& atExit = out[cfg->getExit().getBlockID()];
    return atExit ? *atExit : none;
}

}  // namespace Qor::FrontEnd
