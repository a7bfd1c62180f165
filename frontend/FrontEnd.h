#pragma once

// The front end's public entry: lowers one C++ translation unit into the IR.
// Everything Clang-specific stays behind this header.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/FrontEndStats.h"

namespace Qor::IR {
class Cfg;
class CfgManager;
}  // namespace Qor::IR

namespace Qor::FrontEnd {

// How one translation unit is compiled.
struct CompileCommand {
    // Working directory of the compile; relative paths are taken from it. Empty
    // means the current directory.
    std::string directory;
    // The main source file.
    std::string file;
    // The full command line; arguments[0] is the compiler. It may name the
    // source file or not (it is added when missing). Output and code generation
    // options are ignored: the unit is only parsed and analysed.
    std::vector<std::string> arguments;
};

// Which calls never return or never throw, by function name. A name matches a
// callee whose qualified name equals it ("exit", "std::terminate"); a name with
// no "::" also matches the unqualified name of a function at global or std
// scope. Functions declared [[noreturn]] or noexcept need no entry.
struct CallBehaviourNames {
    std::vector<std::string> exitFunctions;
    std::vector<std::string> noThrowFunctions;
};

struct FrontEndOptions {
    // Lower the bodies of functions defined in system headers as well.
    bool includeSystemFunctions = false;
    // When set, only functions whose IR name it accepts are lowered (and
    // "#init#" functions by their synthetic name). Must be callable from the
    // lowering thread.
    std::function<bool(std::string_view functionName)> functionFilter;
    CallBehaviourNames callBehaviour;
    // Clang's resource directory (its own headers such as <stddef.h>); empty
    // means the one of the Clang this was built with.
    std::string resourceDir;
    // Record the member functions of the classes the user owns (of all classes
    // when system functions are lowered too), making their methods known.
    // Fields, bases and sizes are recorded for every class. Method lists of the
    // standard library's classes would cost more than all the rest of lowering.
    bool recordMethods = true;
    // When set, called once per unit before its first graph with the manager
    // that builds every graph of the unit (for a caller that stores the unit's
    // graphs together). Take a reference to keep it past the unit.
    std::function<void(IR::CfgManager& manager)> unitManagerSink;
    // Places of expressions and declarations are worked out when first asked
    // for, while the unit's source is at hand (in the sink). When set, those not
    // asked for are worked out before the unit is torn down, so graphs kept past
    // the unit carry every place; off, they carry only the places asked for in
    // the sink (cheaper when only findings need places).
    bool placesAfterUnit = true;
    // Largest expression nesting lowered; deeper subexpressions become a
    // counted fallback rather than exhausting the stack.
    unsigned maxExpressionDepth = 20000;
    // A constructor that calls a non-virtual member function of its class
    // defined in the unit is credited with the members that function sets on
    // every path (a compiler-generated assignment of each follows the call).
    // Off: only the constructor's own writes count.
    bool membersSetByHelpers = true;
};

// Receives every finished graph (FinishCfg and EnsureTopoIds done) while the
// unit's IR managers are alive. The graph belongs to the front end and is
// released after the call; take a reference (AddRef) to keep it, which also
// keeps its managers alive.
using FunctionSink = std::function<void(IR::Cfg& cfg)>;

struct TranslationUnitResult {
    // False when the unit could not be read or parsed at all (a missing file,
    // unusable arguments, or a fatal error). Units with ordinary compile errors
    // are still lowered; their error diagnostics are in `diagnostics`.
    bool parsed = false;
    bool hadErrors = false;
    // Error and fatal diagnostics as "file:line:col: error: text" lines.
    std::vector<std::string> diagnostics;
    FrontEndStats stats;
};

// Parses the unit and lowers every function with a body that the user owns
// (see FunctionSelection.h), calling `sink` once per graph in definition order.
// Safe to call from several threads at once for different units: each call
// builds its own Clang instance and its own set of IR managers, on a thread of
// its own with a large stack (deeply nested code is parsed recursively).
// Exceptions thrown by the sink are passed on after the unit is torn down.
TranslationUnitResult LowerTranslationUnit(const CompileCommand& command,
                                           const FrontEndOptions& options,
                                           const FunctionSink& sink);

}  // namespace Qor::FrontEnd
