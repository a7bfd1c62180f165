/*
 * Builds the explanatory steps for findings 26494 and 26495 by searching the function's
 * control-flow graph along forward edges only. NodeAccesses models which variables and members a
 * node reads or writes. FindPath searches breadth first for the shortest path through nodes that
 * leave the variable unwritten. LocalPath starts at the local's declaration, while MemberPath runs
 * from the constructor's entry to its exit. StepMaker turns the symbols and nodes on the chosen
 * path into PathStep entries with file, line and message.
 */
#include "host/findings/WhyPaths.h"

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgNode.h"
#include "cfg/cfg/Location.h"
#include "cfg/expr/Expression.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/Type.h"

namespace Qor::Host {
namespace {

constexpr int kLocalUninitialised = 26494;
constexpr int kMemberUninitialised = 26495;
// Branch notes on one path at most; a path with more names only these.
constexpr std::size_t kMostBranchNotes = 8;
// The function kind of callees whose arguments the type checker does not look at.
constexpr std::uint32_t kUnscannedFunctionKind = 3;

using Node = IR::CfgNode;

// Unwinding nodes are never followed, so paths describe normal execution only.
bool IsExceptional(IR::CfgNodeKind kind) {
    return kind == IR::CfgNodeKind::ExceptionExit || kind == IR::CfgNodeKind::CallUnwind;
}

// The successors a normal path takes forward (no unwinding, no back edge),
// with their slots.
template <typename Visit>
void ForEachForward(const Node& node, Visit visit) {
    for (std::size_t slot = 0; slot < node.GetSuccessorCount(); ++slot) {
        const Node* next = node.GetSuccessor(slot);
        // Only edges to a higher topological id within the same graph count. This drops back
        // edges, so every path found is acyclic.
        if (next != nullptr && next->GetCfg() == node.GetCfg() && !IsExceptional(next->GetKind()) &&
            next->GetTopoId() > node.GetTopoId()) {
            visit(slot, *next);
        }
    }
}

// Whether an argument of `type` lets the callee write what it refers to.
bool WritesThrough(const IR::Type* type) {
    if (type == nullptr) {
        return false;
    }
    // A non-const reference, or one whose referred type is unknown, lets the callee write; so does
    // any pointer, even one to const.
    if (type->IsReference()) {
        const IR::Type* referred = type->GetPointee();
        return referred == nullptr || !referred->IsConst();
    }
    return type->IsPointer();
}

// One access to a variable or member, as the type checker's walk sees it.
struct Access {
    const IR::Expression* expression;  // a Symbol, Dot or Arrow
    bool written;
    bool reachesResult;  // the member access is the written object itself
};

// The accesses of one tree, in the checker's order: assignments write their
// target; a compound assignment's target is not the member written.
template <typename Visit>
void TreeAccesses(const IR::Expression* root, bool written, Visit visit) {
    // Depth-first with an explicit stack. The root starts as the result itself and is written when
    // `written` is set, as for an argument passed by non-const reference.
    std::vector<Access> stack{{root, written, true}};
    auto child = [](const IR::Expression& e, std::size_t i) {
        return i < e.GetChildCount() ? e.GetChild(i) : nullptr;
    };
    while (!stack.empty()) {
        const Access step = stack.back();
        stack.pop_back();
        const IR::Expression* e = step.expression;
        if (e == nullptr) {
            continue;
        }
        const IR::Operator kind = e->GetKind();
        if (kind == IR::Operator::Symbol) {
            visit(step);
        } else if (kind == IR::Operator::Dot || kind == IR::Operator::Arrow) {
            visit(step);
            // The object of a member access inherits the flags, so in `s.m = 1` both `s.m` and `s`
            // are reported written.
            stack.push_back(Access{child(*e, 0), step.written, step.reachesResult});
        } else if (kind == IR::Operator::Assign) {
            // Pushed before the right side, so the right side's reads are visited first and the
            // target after them.
            stack.push_back(Access{child(*e, 0), true, step.reachesResult});
            stack.push_back(Access{child(*e, 1), step.written, step.reachesResult});
        } else if (IR::IsCompoundAssignOperator(kind)) {
            // The target keeps only the outer written flag and loses reachesResult. At statement
            // level, `x += 1` therefore writes neither `x` for WritesLocal nor a member for
            // WritesMember.
            stack.push_back(Access{child(*e, 0), step.written, false});
            stack.push_back(Access{child(*e, 1), step.written, step.reachesResult});
        } else {
            bool last = true;
            // Children are pushed last to first so they pop first to last. Only the last non-null
            // child can still carry reachesResult.
            for (std::size_t i = e->GetChildCount(); i > 0; --i) {
                if (const IR::Expression* c = e->GetChild(i - 1)) {
                    stack.push_back(Access{c, step.written, step.reachesResult && last});
                    last = false;
                }
            }
        }
    }
}

// The accesses of a node. Only Expression and Call nodes can write (as the
// checker walks only those); the trees of other nodes are read.
template <typename Visit>
void NodeAccesses(const Node& node, Visit visit) {
    switch (node.GetKind()) {
        case IR::CfgNodeKind::Expression:
            TreeAccesses(node.GetExpression(), false, visit);
            break;
        case IR::CfgNodeKind::Call: {
            const IR::Symbol* callee = node.GetTarget();
            // A call without a known target counts as scanned. For a callee of the unscanned kind,
            // nothing in its arguments is a write, not even an assignment inside one.
            const bool scanned =
                callee == nullptr || callee->GetFunctionKind() != kUnscannedFunctionKind;
            for (const IR::CallArgument& argument : node.GetArguments()) {
                if (argument.expression != nullptr) {
                    TreeAccesses(argument.expression,
                                 scanned && WritesThrough(argument.expression->GetType()),
                                 [&](const Access& access) {
                                     visit(Access{access.expression, access.written && scanned,
                                                  access.reachesResult});
                                 });
                }
            }
            break;
        }
        case IR::CfgNodeKind::CallReturn:
        case IR::CfgNodeKind::Declaration:
            break;
        default:
            // Every other node kind only reads: the written flag is forced off even for
            // assignments in its trees.
            for (const IR::Expression* expression : node.GetExpressions()) {
                TreeAccesses(expression, false, [&](const Access& access) {
                    visit(Access{access.expression, false, access.reachesResult});
                });
            }
            break;
    }
}

bool WritesLocal(const Node& node, const IR::Symbol* local) {
    bool writes = false;
    NodeAccesses(node, [&](const Access& access) {
        // A written bare Symbol access to the local counts. Because the object inherits the
        // written flag, `s` in `s.m = 1` counts as writing `s`.
        writes =
            writes || (access.written && access.expression->GetKind() == IR::Operator::Symbol &&
                       access.expression->GetSymbol() == local);
    });
    return writes;
}

bool WritesMember(const Node& node, const IR::Symbol* member) {
    bool writes = false;
    NodeAccesses(node, [&](const Access& access) {
        // A written Dot or Arrow whose symbol is `member` counts only when it is the object
        // written, so `this->m = 1` counts and `this->m += 1` does not.
        writes = writes || (access.written && access.reachesResult &&
                            access.expression->GetKind() != IR::Operator::Symbol &&
                            access.expression->GetSymbol() == member);
    });
    return writes;
}

// A path from `start` (excluded) to the first node `isEnd` accepts, through
// nodes `passes` lets through; empty when there is none. Breadth first, so
// the shortest.
template <typename Passes, typename IsEnd>
std::vector<const Node*> FindPath(const Node& start, Passes passes, IsEnd isEnd) {
    // `parent` doubles as the visited set. The first node to reach another becomes its parent,
    // which in breadth-first order gives the shortest path.
    std::unordered_map<const Node*, const Node*> parent{{&start, nullptr}};
    std::deque<const Node*> queue{&start};
    while (!queue.empty()) {
        const Node* node = queue.front();
        queue.pop_front();
        if (node != &start) {
            // The end test runs before the pass test, so a node that `passes` rejects can still
            // end the path, though it is never expanded.
            if (isEnd(*node)) {
                std::vector<const Node*> path;
                // Walks the parent links back to `start`, building the path from the first node
                // after `start` to the end node.
                for (const Node* at = node; at != &start; at = parent[at]) {
                    path.insert(path.begin(), at);
                }
                return path;
            }
            if (!passes(*node)) {
                continue;
            }
        }
        ForEachForward(*node, [&](std::size_t, const Node& next) {
            if (parent.emplace(&next, node).second) {
                queue.push_back(&next);
            }
        });
    }
    return {};
}

// Whether a node `writes` accepts can be reached from `from` (included).
template <typename Writes>
bool Reaches(const Node& from, Writes writes) {
    std::unordered_set<const Node*> seen{&from};
    std::vector<const Node*> stack{&from};
    while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        if (writes(*node)) {
            return true;
        }
        ForEachForward(*node, [&](std::size_t, const Node& next) {
            if (seen.insert(&next).second) {
                stack.push_back(&next);
            }
        });
    }
    return false;
}

class StepMaker {
public:
    explicit StepMaker(const IR::LocationManager* locations) : locations_(locations) {}

    void At(const IR::Location* location, std::string message) {
        // Locations without a file name or line are dropped, so a path can hold fewer steps than
        // were asked for.
        if (location != nullptr && !location->fileName.empty() && location->line != 0) {
            steps_.push_back(PathStep{
                SourcePoint{std::string(location->fileName), location->line, location->column},
                std::move(message)});
        }
    }
    void At(const Node& node, std::string message) { At(node.GetLocation(), std::move(message)); }
    // At the symbol's or expression's recorded place, else at the node.
    template <typename Entity>
    void At(const Entity* entity, const Node* node, std::string message) {
        const IR::SourcePlace* place =
            locations_ != nullptr && entity != nullptr ? locations_->GetPlace(entity) : nullptr;
        // The entity's own recorded place is used unless it is missing or inside a system macro;
        // then the node's location is used.
        if (place != nullptr && place->focus != nullptr && !place->inSystemMacro) {
            At(place->focus, std::move(message));
        } else if (node != nullptr) {
            At(*node, std::move(message));
        }
    }
    std::vector<PathStep> Take() { return std::move(steps_); }

private:
    const IR::LocationManager* locations_;
    std::vector<PathStep> steps_;
};

std::string Quoted(std::string_view name) {
    return "'" + std::string(name) + "'";
}

std::vector<PathStep> LocalPath(const Node& declaration, const IR::Symbol* local,
                                std::string_view name, StepMaker& steps) {
    // The type checker carries the local through calls, their returns and
    // declarations, and reports it at the first other node it reaches unwritten.
    auto passes = [&](const Node& node) {
        const IR::CfgNodeKind kind = node.GetKind();
        // A call that writes the local neither passes nor ends the path, so the search drops that
        // way.
        return kind == IR::CfgNodeKind::CallReturn || kind == IR::CfgNodeKind::Declaration ||
               (kind == IR::CfgNodeKind::Call && !WritesLocal(node, local));
    };
    auto isEnd = [&](const Node& node) {
        const IR::CfgNodeKind kind = node.GetKind();
        if (kind == IR::CfgNodeKind::CallReturn || kind == IR::CfgNodeKind::Declaration ||
            kind == IR::CfgNodeKind::Call) {
            return false;
        }
        // Any other node ends the path unless it is an Expression that writes the local. Such an
        // Expression neither ends nor passes, so ways that assign first are cut off; if every way
        // assigns, the result is empty.
        return kind != IR::CfgNodeKind::Expression || !WritesLocal(node, local);
    };
    const std::vector<const Node*> path = FindPath(declaration, passes, isEnd);
    if (path.empty()) {
        return {};
    }
    steps.At(local, &declaration, Quoted(name) + " is declared without an initializer");
    bool read = false;
    for (const Node* node : path) {
        // Each unwritten Symbol access to the local on the path becomes a step at the access's
        // place.
        NodeAccesses(*node, [&](const Access& access) {
            if (!access.written && access.expression->GetKind() == IR::Operator::Symbol &&
                access.expression->GetSymbol() == local) {
                steps.At(access.expression, node, Quoted(name) + " is read before it is assigned");
                read = true;
            }
        });
    }
    const Node& end = *path.back();
    if (read) {
        return steps.Take();
    }
    // With no read on the path, a two-way Branch at the end is explained by which arm can still
    // reach an assignment. Slot 0 is the true arm: if only it reaches one, the note says the
    // assignment is skipped when the condition is false.
    if (end.GetKind() == IR::CfgNodeKind::Branch && end.GetSuccessorCount() == 2) {
        auto assigns = [&](std::size_t slot) {
            const Node* next = end.GetSuccessor(slot);
            return next != nullptr && !IsExceptional(next->GetKind()) &&
                   next->GetTopoId() > end.GetTopoId() &&
                   Reaches(*next, [&](const Node& n) { return WritesLocal(n, local); });
        };
        const bool whenTrue = assigns(0);
        const bool whenFalse = assigns(1);
        // When both arms or neither reach an assignment, the branch explains nothing and the
        // generic note follows.
        if (whenTrue != whenFalse) {
            steps.At(end, "the assignment to " + Quoted(name) +
                              " is skipped when this condition is " +
                              (whenTrue ? "false" : "true"));
            return steps.Take();
        }
    }
    steps.At(end, Quoted(name) + " is still unassigned here");
    return steps.Take();
}

std::vector<PathStep> MemberPath(const IR::Cfg& cfg, const IR::Symbol* member,
                                 std::string_view name, StepMaker& steps) {
    const Node* entry = cfg.GetEntry();
    const Node* exit = cfg.GetExit();
    if (entry == nullptr || exit == nullptr) {
        return {};
    }
    // The exit is accepted by the end test before `unwritten` is applied, so any way from entry to
    // exit with no write of the member qualifies.
    auto unwritten = [&](const Node& node) { return !WritesMember(node, member); };
    const std::vector<const Node*> path =
        FindPath(*entry, unwritten, [&](const Node& node) { return &node == exit; });
    if (path.empty()) {
        return {};
    }
    // The first step sits at the constructor's symbol, or at the entry node when the symbol has no
    // usable place.
    steps.At(cfg.GetSymbol(), entry, Quoted(name) + " is not assigned by this constructor");
    std::size_t branches = 0;
    const Node* previous = entry;
    for (const Node* node : path) {
        // `previous` is the node before `node` on the path, starting at the entry, so each branch
        // or switch is judged together with the arm the path took.
        const IR::CfgNodeKind kind = previous->GetKind();
        if ((kind == IR::CfgNodeKind::Branch || kind == IR::CfgNodeKind::Switch) &&
            branches < kMostBranchNotes) {
            std::size_t taken = 0;
            bool otherWrites = false;
            // A note is due only if some other forward arm can reach a write of the member.
            // `taken` is the slot that leads to `node`, and slot 0 is the true arm.
            ForEachForward(*previous, [&](std::size_t slot, const Node& next) {
                if (&next == node) {
                    taken = slot;
                } else if (!otherWrites) {
                    otherWrites =
                        Reaches(next, [&](const Node& n) { return WritesMember(n, member); });
                }
            });
            if (otherWrites) {
                ++branches;
                if (kind == IR::CfgNodeKind::Branch) {
                    steps.At(*previous, "the assignment to " + Quoted(name) +
                                            " is skipped when this condition is " +
                                            (taken == 0 ? "true" : "false"));
                } else {
                    steps.At(*previous, "the assignment to " + Quoted(name) +
                                            " is skipped on one of the ways out of this switch");
                }
            }
        }
        previous = node;
    }
    // This is the node before the exit. A path holding only the exit has none, and the final note
    // then goes to the exit.
    const Node* last = path.size() >= 2 ? path[path.size() - 2] : nullptr;
    if (last != nullptr && last->GetKind() == IR::CfgNodeKind::Return) {
        steps.At(*last, "the constructor returns here with " + Quoted(name) + " unassigned");
    } else {
        steps.At(*exit, "the constructor ends here with " + Quoted(name) + " unassigned");
    }
    return steps.Take();
}

}  // namespace

std::vector<PathStep> FindWhyPath(const CollectedDefect& defect, const IR::Symbol* declared,
                                  std::string_view name) {
    if (declared == nullptr || defect.node == nullptr ||
        (defect.id != kLocalUninitialised && defect.id != kMemberUninitialised)) {
        return {};
    }
    const IR::Cfg* cfg = defect.node->GetCfg();
    if (cfg == nullptr) {
        return {};
    }
    StepMaker steps(cfg->GetLocationManager());
    if (defect.id == kLocalUninitialised) {
        // For 26494, the defect's node is taken as the local's declaration. For 26495, the whole
        // constructor graph of that node is searched.
        return LocalPath(*defect.node, declared, name, steps);
    }
    return MemberPath(*cfg, declared, name, steps);
}

}  // namespace Qor::Host
