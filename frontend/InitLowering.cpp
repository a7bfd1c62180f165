// Initialising an object: everything the initialiser evaluates comes first,
// then the variable's Declaration node (when there is one), then at once the
// node that initialises it: the Expression node assigning the value, or the
// constructor call with the object's address. A trivial default constructor
// initialises nothing, so no node follows the declaration.

#include "cfg/expr/ExpressionManager.h"
#include "cfg/type/TypeManager.h"
#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "frontend/FunctionLowerer.h"
#include "frontend/IrContext.h"
#include "frontend/LoweringContext.h"
#include "frontend/TypeLowering.h"

namespace Qor::FrontEnd {

using IR::Operator;

namespace {

// Wrappers around the expression that makes a class object in place.
const clang::Expr* StripForObject(const clang::Expr* e) {
    // Peels one wrapper per pass until none matches. For example, a ParenExpr around a
    // CXXBindTemporaryExpr around a CXXConstructExpr yields the construct expression. Casts are
    // stripped only for constructor conversions and for no-op casts to record types, so any other
    // conversion stays and is lowered as a value.
    while (e != nullptr) {
        if (const auto* paren = llvm::dyn_cast<clang::ParenExpr>(e)) {
            e = paren->getSubExpr();
        } else if (const auto* constant = llvm::dyn_cast<clang::ConstantExpr>(e)) {
            e = constant->getSubExpr();
        } else if (const auto* cleanups = llvm::dyn_cast<clang::ExprWithCleanups>(e)) {
            e = cleanups->getSubExpr();
        } else if (const auto* materialize = llvm::dyn_cast<clang::MaterializeTemporaryExpr>(e)) {
            e = materialize->getSubExpr();
        } else if (const auto* defaultInit = llvm::dyn_cast<clang::CXXDefaultInitExpr>(e)) {
            // A default member initialiser stands in for the expression it holds, so the object is
            // built from that expression.
            e = defaultInit->getExpr();
        } else if (const auto* bind = llvm::dyn_cast<clang::CXXBindTemporaryExpr>(e)) {
            e = bind->getSubExpr();
        } else if (const auto* cast = llvm::dyn_cast<clang::CastExpr>(e);
                   cast != nullptr &&
                   (cast->getCastKind() == clang::CK_ConstructorConversion ||
                    (cast->getCastKind() == clang::CK_NoOp && cast->getType()->isRecordType()))) {
            e = cast->getSubExpr();
        } else {
            break;
        }
    }
    return e;
}

}  // namespace

// Nothing is declared when the destination names no variable. The location scope stamps the
// Declaration node with the declaration's own location, or keeps the current one when that
// location is null, and puts the previous location back afterwards.
void FunctionLowerer::Declare(const Destination& destination) {
    if (destination.declare == nullptr) {
        return;
    }
    LocationScope where(builder_, destination.declarationLocation);
    builder_.AddDeclaration(destination.declare, destination.userVariable);
}

// Declaring first and assigning right after keeps the order this file requires: the declaration is
// immediately followed by the node that initialises the variable.
void FunctionLowerer::AssignInto(const Destination& destination, IR::Expression* value) {
    Declare(destination);
    IR::Expression* target = Fresh(destination.object);
    builder_.AddExpression(
        Exprs().MakeBinary(Operator::Assign, target, value, Lower(destination.type)));
}

IR::Expression* FunctionLowerer::AddressOf(IR::Expression* object, clang::QualType type) {
    IR::ExpressionManager& x = Exprs();
    IR::TypeManager& types = tu_.ir.Types();
    // The address of *p is p; a reference keeps its Dereference under the Address.
    if (object->GetKind() == Operator::Dereference && object->GetChildCount() == 1 &&
        object->GetChild(0)->GetType() != nullptr && object->GetChild(0)->GetType()->IsPointer()) {
        return object->GetChild(0);
    }
    const clang::ArrayType* array = tu_.ast.getAsArrayType(type);
    if (array == nullptr) {
        return x.MakeAddress(object, types.MakePointer(IR::TypeKind::Pointer, Lower(type)));
    }
    // An array of objects: the address of the whole array (its elements are
    // all constructed or destroyed), converted to a pointer to its innermost
    // element.
    IR::Expression* whole =
        x.MakeAddress(object, types.MakePointer(IR::TypeKind::Pointer, Lower(type)));
    clang::QualType element = array->getElementType();
    while (const clang::ArrayType* inner = tu_.ast.getAsArrayType(element)) {
        element = inner->getElementType();
    }
    return x.MakeUnary(Operator::ImplicitCast, whole,
                       types.MakePointer(IR::TypeKind::Pointer, Lower(element)),
                       IR::CastKind::Pointer);
}

// With no initialiser, only the Declaration node is made. Otherwise the nodes are marked
// compiler-generated if the destination asks for it or the surrounding region was already
// generated.
void FunctionLowerer::InitInto(const Destination& destination, const clang::Expr* initialiser) {
    if (initialiser == nullptr) {
        Declare(destination);
        return;
    }
    GeneratedRegion region(builder_, destination.generated);
    // A reference is not constructed: its initialiser is evaluated and bound, then assigned.
    if (destination.type->isReferenceType()) {
        IR::Expression* value = Value(initialiser);
        AssignInto(destination, BindReference(value, destination.type));
        return;
    }
    const clang::Expr* e = StripForObject(initialiser);
    if (const auto* construct = llvm::dyn_cast<clang::CXXConstructExpr>(e)) {
        const clang::CXXConstructorDecl* constructor = construct->getConstructor();
        // Initialising directly from the elided copy's argument means the temporary is never made.
        if (construct->isElidable() && construct->getNumArgs() >= 1) {
            // The copy of a temporary that was never made.
            InitInto(destination, construct->getArg(0));
            return;
        }
        // A trivial default constructor under value-initialisation becomes an assignment of zero.
        // Otherwise it initialises nothing, so only the declaration is emitted.
        if (constructor != nullptr && constructor->isTrivial()) {
            if (constructor->isDefaultConstructor()) {
                if (construct->requiresZeroInitialization()) {
                    AssignInto(destination, ZeroValue(destination.type));
                } else {
                    Declare(destination);
                }
                return;
            }
            // A trivial copy or move is lowered as a plain assignment of the source value.
            if (constructor->isCopyOrMoveConstructor() && construct->getNumArgs() >= 1) {
                IR::Expression* source = Value(construct->getArg(0));
                AssignInto(destination, source);
                return;
            }
        }
        // Any other constructor is called with the object's address, and the destination is passed
        // along with it.
        Construct(construct, AddressOf(Fresh(destination.object), destination.type),
                  destination.generated, &destination);
        return;
    }
    // Implicit value-initialisation assigns the zero value of its own type.
    if (const auto* implicit = llvm::dyn_cast<clang::ImplicitValueInitExpr>(e)) {
        AssignInto(destination, ZeroValue(implicit->getType()));
        return;
    }
    IR::Expression* value = Value(e);
    AssignInto(destination, value);
}

void FunctionLowerer::AddCleanup(std::vector<Cleanup>& list, IR::Symbol* object,
                                 clang::QualType type) {
    // Using the base element type means an array of class objects needs cleanup when its element
    // class does. Classes that are incomplete, trivially destructible, or have no destructor or a
    // deleted one are skipped.
    const clang::CXXRecordDecl* record = type->getBaseElementTypeUnsafe()->getAsCXXRecordDecl();
    if (record == nullptr || !record->hasDefinition() || record->hasTrivialDestructor()) {
        return;
    }
    const clang::CXXDestructorDecl* destructor = record->getDestructor();
    if (destructor == nullptr || destructor->isDeleted()) {
        return;
    }
    list.push_back(Cleanup{object, type, destructor});
}

void FunctionLowerer::EmitCleanupList(const std::vector<Cleanup>& list) {
    // Walking in reverse destroys objects in the opposite order to their registration: objects
    // added as a then b are destroyed b, then a.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        EmitDestructorCall(AddressOf(Sym(it->object), it->type), it->destructor, true);
    }
}

}  // namespace Qor::FrontEnd
