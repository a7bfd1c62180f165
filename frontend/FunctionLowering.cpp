// Function-level lowering: the entry, formals and return variable, constructor
// initialisers, the synthetic "#init#" functions, and the helpers the other
// parts of FunctionLowerer share.

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgManager.h"
#include "cfg/cfg/Location.h"
#include "cfg/expr/ExpressionManager.h"
#include "cfg/symbol/SymbolManager.h"
#include "cfg/type/TypeManager.h"
#include "clang/AST/ASTContext.h"
#include "clang/AST/Attr.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/StmtCXX.h"
#include "frontend/ConstFacts.h"
#include "frontend/DeclSymbols.h"
#include "frontend/FunctionLowerer.h"
#include "frontend/IrContext.h"
#include "frontend/Locations.h"
#include "frontend/LoweringContext.h"
#include "frontend/TypeLowering.h"

namespace Qor::FrontEnd {

// builder_ works on the same cfg_ through the unit's CFG manager, so every node it adds lands in
// this graph. The lowerer holds references to tu and cfg and owns neither.
FunctionLowerer::FunctionLowerer(LoweringContext& tu, IR::Cfg& cfg)
    : tu_(tu), cfg_(cfg), builder_(tu.ir.Cfgs(), cfg) {}

IR::ExpressionManager& FunctionLowerer::Exprs() const {
    return tu_.ir.Expressions();
}

IR::Type* FunctionLowerer::Lower(clang::QualType type) const {
    return tu_.types.Lower(type);
}

// The temporary takes the next name from names_ and is owned by functionSymbol_, so it must be
// created after LowerFunction or LowerGlobalInitialisation has set that symbol.
IR::Symbol* FunctionLowerer::NewTemporary(IR::Type* type) {
    return tu_.ir.LocalSymbols().MakeVariable(names_.NextTemporary(), IR::SymbolKind::Temporary,
                                              type, functionSymbol_);
}

// Chooses the name first. A structured binding is named by its bindings in brackets, so `auto [a,
// b]` gives "[a, b]"; an unnamed formal gives "__formal"; the name then goes through
// names_.Unique. A ParmVarDecl becomes a Parameter symbol, anything else a Local.
IR::Symbol* FunctionLowerer::NewLocal(const clang::VarDecl* variable, IR::Type* type) {
    std::string name;
    if (const auto* decomposition = llvm::dyn_cast<clang::DecompositionDecl>(variable)) {
        name = "[";
        bool first = true;
        for (const clang::BindingDecl* binding : decomposition->bindings()) {
            name += first ? "" : ", ";
            name += binding->getName();
            first = false;
        }
        name += "]";
    } else if (variable->getIdentifier() != nullptr && !variable->getName().empty()) {
        name = variable->getName().str();
    } else {
        name = "__formal";
    }
    IR::SymbolKind kind =
        llvm::isa<clang::ParmVarDecl>(variable) ? IR::SymbolKind::Parameter : IR::SymbolKind::Local;
    IR::Symbol* symbol =
        tu_.ir.LocalSymbols().MakeVariable(names_.Unique(name), kind, type, functionSymbol_);
    // locals_ maps the declaration to its symbol for later uses; lowering the same declaration
    // again overwrites the entry.
    locals_[variable] = symbol;
    tu_.locations.RecordPlace(symbol, variable);
    return symbol;
}

// Records the source place and template name of the function symbol and, for a constructor, of
// each field of its class. Fields already placed are skipped, so each field is placed once however
// many constructors the class has.
void FunctionLowerer::PlaceDeclarations(const clang::FunctionDecl* function) {
    IR::LocationManager& locations = tu_.ir.Locations();
    tu_.locations.RecordNamePlace(functionSymbol_, function);
    locations.SetTemplateName(functionSymbol_, tu_.naming.TemplateName(function));
    if (const auto* constructor = llvm::dyn_cast<clang::CXXConstructorDecl>(function)) {
        for (const clang::FieldDecl* field : constructor->getParent()->fields()) {
            IR::Symbol* symbol = tu_.types.Field(field);
            if (locations.HasPlace(symbol)) {
                continue;  // placed for another constructor
            }
            tu_.locations.RecordPlace(symbol, field);
            locations.SetTemplateName(symbol, tu_.naming.TemplateName(field));
        }
    }
}

IR::Expression* FunctionLowerer::Sym(IR::Symbol* symbol) const {
    return Exprs().MakeSymbol(symbol);
}

// Makes a new expression equal to the given one: a symbol reference is remade from its symbol, and
// any other expression goes through Exprs().Rebuild with an empty list.
IR::Expression* FunctionLowerer::Fresh(IR::Expression* expression) const {
    if (expression->GetKind() == IR::Operator::Symbol && expression->GetSymbol() != nullptr) {
        return Exprs().MakeSymbol(expression->GetSymbol());
    }
    return Exprs().Rebuild(expression, {});
}

// Counts the unsupported construct, under the template fallback statistics when a template's own
// definition is being lowered and through CountFallback otherwise. It then returns an
// inexpressible value of the expression's lowered type, or of the unknown type when there is no
// expression.
IR::Expression* FunctionLowerer::Fallback(const clang::Expr* expression, const char* construct) {
    if (pattern_) {
        ++tu_.stats.templateFallbacks[construct];
    } else {
        tu_.CountFallback(construct);
    }
    return Exprs().MakeInexpressible(expression != nullptr ? Lower(expression->getType())
                                                           : tu_.ir.Types().GetUnknown());
}

// The value of a void expression is an inexpressible of void type.
IR::Expression* FunctionLowerer::VoidValue() const {
    return Exprs().MakeInexpressible(tu_.ir.Types().GetVoid());
}

// A throw unwinds to the innermost enclosing handler, the back of handlers_, or to the graph's
// exception exit when no handler encloses it.
JumpTarget* FunctionLowerer::UnwindTarget() {
    return handlers_.empty() ? builder_.ExceptionExit() : handlers_.back();
}

const IR::Location* FunctionLowerer::Where(clang::SourceLocation location) const {
    return tu_.locations.Map(location);
}

// A null expression gives a null location.
const IR::Location* FunctionLowerer::WhereOf(const clang::Expr* expression) const {
    return expression != nullptr ? Where(expression->getExprLoc()) : nullptr;
}

// Acts only for a lambda's call operator: each captured variable's field goes into captures_, and
// the field holding a captured this goes into thisCapture_ (null when this is not captured). For
// any other function both stay untouched.
void FunctionLowerer::MapCaptures(const clang::FunctionDecl* function) {
    const auto* method = llvm::dyn_cast<clang::CXXMethodDecl>(function);
    if (method == nullptr || !method->getParent()->isLambda()) {
        return;
    }
    llvm::DenseMap<const clang::VarDecl*, clang::FieldDecl*> captures;
    clang::FieldDecl* thisCapture = nullptr;
    method->getParent()->getCaptureFields(captures, thisCapture);
    for (const auto& [variable, field] : captures) {
        captures_[variable] = field;
    }
    thisCapture_ = thisCapture;
}

// Lowers one function definition into cfg_. functionSymbol_ is set first because every local made
// afterwards is owned by it. The formals are then added as the implicit this followed by the
// declared parameters in order, and the return variable after them. Constructor initialisers are
// lowered before the body, and Finish connects whatever is still open to the exit.
void FunctionLowerer::LowerFunction(const clang::FunctionDecl* function) {
    function_ = function;
    // True for a template's own definition; Fallback uses it to count unsupported constructs
    // separately.
    pattern_ = function->isDependentContext();
    const clang::FunctionDecl* canonical = function->getCanonicalDecl();
    cfg_.SetType(tu_.types.FunctionType(canonical));
    functionSymbol_ = cfg_.GetSymbol();
    // The graph's symbol is the function's symbol; give it its kinds.
    IR::Symbol* declared = tu_.symbols.Function(canonical);
    // When the graph's symbol differs from the one declared for the canonical declaration, the
    // function kind is copied onto it. A kind of zero is not set.
    if (functionSymbol_ != declared && functionSymbol_ != nullptr) {
        unsigned kind = DeclSymbols::FunctionKind(function);
        if (kind != 0) {
            tu_.ir.GlobalSymbols().SetFunctionKind(functionSymbol_, kind);
        }
    }
    cfg_.GetEntry()->location_ = Where(function->getLocation());
    PlaceDeclarations(function);
    const clang::Stmt* body = function->getBody();
    // Both the exit and the exception exit are placed at the end of the body, or at the end of the
    // declaration when there is no body.
    const IR::Location* end = Where(body != nullptr ? body->getEndLoc() : function->getEndLoc());
    cfg_.GetExit()->location_ = end;
    cfg_.GetExceptionExit()->location_ = end;

    // Only instance methods get a this formal; static members and free functions do not.
    if (const auto* method = llvm::dyn_cast<clang::CXXMethodDecl>(function);
        method != nullptr && method->isInstance()) {
        thisSymbol_ =
            tu_.ir.LocalSymbols().MakeVariable(names_.Unique("this"), IR::SymbolKind::Parameter,
                                               tu_.types.ThisType(method), functionSymbol_);
        cfg_.AddFormal(Sym(thisSymbol_));
    }
    std::vector<IR::Symbol*> parameters;
    for (const clang::ParmVarDecl* parameter : function->parameters()) {
        IR::Symbol* symbol = NewLocal(parameter, Lower(parameter->getType()));
        parameters.push_back(symbol);
        // Each annotate attribute becomes an annotation on the parameter symbol. Annotations the
        // symbol already has are skipped, so an attribute written twice is recorded once.
        for (const auto* annotate : parameter->specific_attrs<clang::AnnotateAttr>()) {
            IR::Annotation annotation{annotate->getAnnotation().str()};
            bool present = false;
            for (const IR::Annotation& existing : symbol->GetAnnotations()) {
                present = present || existing == annotation;
            }
            if (!present) {
                tu_.ir.LocalSymbols().AddAnnotation(symbol, annotation);
            }
        }
        cfg_.AddFormal(Sym(symbol));
    }
    returnType_ = function->getReturnType();
    // A void function gets no return variable.
    if (!returnType_->isVoidType()) {
        returnSymbol_ = tu_.ir.LocalSymbols().MakeVariable("#return#", IR::SymbolKind::Return,
                                                           Lower(returnType_), functionSymbol_);
        cfg_.SetReturnVariable(Sym(returnSymbol_));
    }
    MapCaptures(function);
    // Const facts are recorded only when the graph has a symbol to attach them to.
    if (functionSymbol_ != nullptr) {
        RecordConstFacts(tu_, function, functionSymbol_, parameters);
    }

    builder_.SetLocation(Where(body != nullptr ? body->getBeginLoc() : function->getLocation()));
    // The initialisers come first. (The handlers of a constructor's
    // function-try-block also cover them; here they are outside the try.)
    if (const auto* constructor = llvm::dyn_cast<clang::CXXConstructorDecl>(function)) {
        ConstructorInitialisers(constructor);
    }
    if (body != nullptr) {
        Statement(body);
    }
    builder_.Finish();
}

// Builds an "#init#" function for a global with a dynamic initialiser: a void function with no
// parameters whose one full expression initialises the global in place. Entry, exit, exception
// exit and every node share the global's declaration location.
void FunctionLowerer::LowerGlobalInitialisation(const clang::VarDecl* global) {
    IR::TypeManager& types = tu_.ir.Types();
    cfg_.SetType(types.MakeFunction(IR::TypeKind::Function, types.GetVoid(), {}));
    functionSymbol_ = cfg_.GetSymbol();
    const IR::Location* location = Where(global->getLocation());
    cfg_.GetEntry()->location_ = location;
    cfg_.GetExit()->location_ = location;
    cfg_.GetExceptionExit()->location_ = location;
    builder_.SetLocation(location);
    Destination destination;
    destination.object = VariableUse(global);
    destination.type = global->getType();
    // InitInto runs between BeginFullExpression and EndFullExpression, as the constructor
    // initialisers below do.
    BeginFullExpression();
    InitInto(destination, global->getInit());
    EndFullExpression();
    builder_.Finish();
}

void FunctionLowerer::ConstructorInitialisers(const clang::CXXConstructorDecl* constructor) {
    for (const clang::CXXCtorInitializer* initialiser : constructor->inits()) {
        MemberInitialiser(constructor, initialiser);
    }
}

// Lowers one constructor initialiser into the initialisation of an object reached through this: a
// base subobject (this cast to a pointer to the base, then dereferenced), the whole object for a
// delegating constructor, or a member. An initialiser with no expression, or one met while there
// is no this symbol, adds nothing.
void FunctionLowerer::MemberInitialiser(const clang::CXXConstructorDecl* constructor,
                                        const clang::CXXCtorInitializer* initialiser) {
    const clang::Expr* init = initialiser->getInit();
    if (init == nullptr || thisSymbol_ == nullptr) {
        return;
    }
    // A default member initialiser is the user's code, placed at the member;
    // members and bases the compiler initialises on its own are generated.
    bool defaultInit = llvm::isa<clang::CXXDefaultInitExpr>(init);
    // Worked cases: a written `: m(1)` is placed at the initialiser and counts as user code. A
    // member declared `int m = 1;` and not written in the list is placed at that expression and is
    // also user code. An implicit base or member initialisation is placed at the constructor and
    // marked generated.
    bool generated = !initialiser->isWritten() && !defaultInit;
    clang::SourceLocation place = initialiser->isWritten() ? initialiser->getSourceLocation()
                                  : defaultInit            ? init->getExprLoc()
                                                           : constructor->getLocation();
    // The location scope and generated region last for the rest of the method, so every node added
    // below gets this place and this flag.
    LocationScope where(builder_, Where(place));
    GeneratedRegion region(builder_, generated);
    IR::TypeManager& types = tu_.ir.Types();

    Destination destination;
    destination.generated = generated;
    if (initialiser->isBaseInitializer()) {
        clang::QualType base(initialiser->getBaseClass(), 0);
        IR::Type* pointer = types.MakePointer(IR::TypeKind::Pointer, Lower(base));
        IR::Expression* address = Exprs().MakeUnary(IR::Operator::ImplicitCast, Sym(thisSymbol_),
                                                    pointer, IR::CastKind::Pointer);
        destination.object = Exprs().MakeUnary(IR::Operator::Dereference, address, Lower(base));
        destination.type = base;
    } else if (initialiser->isDelegatingInitializer()) {
        clang::QualType self = tu_.ast.getRecordType(constructor->getParent());
        destination.object =
            Exprs().MakeUnary(IR::Operator::Dereference, Sym(thisSymbol_), Lower(self));
        destination.type = self;
    } else {
        // Members, also those of anonymous structs and unions (reached through
        // the chain of unnamed members).
        IR::Expression* object = Sym(thisSymbol_);
        IR::Operator access = IR::Operator::Arrow;
        // step extends the access path by one field: the first access from this is an arrow, and
        // every later one is a dot. For an anonymous struct holding x inside a class, the chain
        // gives this->(unnamed member), then .x.
        auto step = [&](const clang::FieldDecl* field) {
            object = Exprs().MakeMemberAccess(access, object, tu_.types.Field(field),
                                              Lower(field->getType()));
            access = IR::Operator::Dot;
        };
        const clang::FieldDecl* member = nullptr;
        if (const clang::IndirectFieldDecl* indirect = initialiser->getIndirectMember()) {
            for (const clang::NamedDecl* link : indirect->chain()) {
                if (const auto* field = llvm::dyn_cast<clang::FieldDecl>(link)) {
                    step(field);
                    member = field;
                }
            }
        } else {
            member = initialiser->getMember();
            if (member != nullptr) {
                step(member);
            }
        }
        // An initialiser that reaches no field is dropped.
        if (member == nullptr) {
            return;
        }
        destination.object = object;
        destination.type = member->getType();
    }
    BeginFullExpression();
    InitInto(destination, init);
    EndFullExpression();
    // Once the delegated constructor has run, every member counts as initialised.
    if (initialiser->isDelegatingInitializer()) {
        DelegatedMembersInitialised(constructor);
    }
}

// The constructor a delegating constructor calls initialises every member.
// Compiler-generated Expression nodes say so, one per member: the member
// assigned the value it already has (`this->m = this->m`), so that nothing
// reports it as left uninitialised.
void FunctionLowerer::DelegatedMembersInitialised(const clang::CXXConstructorDecl* constructor) {
    GeneratedRegion region(builder_);
    for (const clang::FieldDecl* field : constructor->getParent()->fields()) {
        // Unnamed bit-fields cannot be named in an assignment and are skipped.
        if (field->isUnnamedBitfield()) {
            continue;
        }
        IR::Symbol* symbol = tu_.types.Field(field);
        IR::Type* type = Lower(field->getType());
        // The target and the value are built as separate nodes, so the two sides of the assignment
        // share no expression.
        IR::Expression* target =
            Exprs().MakeMemberAccess(IR::Operator::Arrow, Sym(thisSymbol_), symbol, type);
        IR::Expression* value =
            Exprs().MakeMemberAccess(IR::Operator::Arrow, Sym(thisSymbol_), symbol, type);
        builder_.AddExpression(Exprs().MakeBinary(IR::Operator::Assign, target, value, type));
    }
}

}  // namespace Qor::FrontEnd
