#pragma once

#include <string>
#include <vector>

#include "host/DefectCollector.h"

namespace Qor::IR {
class LocationManager;
class Symbol;
struct SourcePlace;
}  // namespace Qor::IR

namespace Qor::Host {

// Where in the source a defect was raised, as far as the host can tell.
struct DefectPlace {
    // The code that raised the defect: the pointer arithmetic, the indexing,
    // the decayed operand, the cast, the declaration of the local or member,
    // the parameter or function. Null: only the node's location is known.
    const IR::SourcePlace* place = nullptr;
    // The code the message names (the decayed operand, the indexed array), or null.
    const IR::SourcePlace* subject = nullptr;
    // The declaration the message names (a local, member, parameter or
    // function), or null.
    const IR::Symbol* declaration = nullptr;
    // The defect's message in UTF-8.
    std::string message;
};

// The message with the declaration it names, when that comes from a template
// instantiation, named as the template declares it: "'Stack<T>::size'" for
// "'Stack<int>::size'". Other messages are returned as they are.
std::string NameAsInTemplate(std::string message, const DefectPlace& place,
                             const IR::LocationManager* locations);

// Finds, for each defect one function's extensions reported, the code within
// the reported node (or, for a function defect, the function's declarations)
// that raised it. Checkers report a node and an id; the host looks in the
// node's expression trees for the expressions that id is about, in the order
// the checker walks them, and takes the n-th of them for the n-th report of
// that id and message at that node. Messages that name an expression or a
// declaration narrow the choice to those they name. An expression without a
// recorded place takes that of the nearest enclosing expression that has one.
// Must run while the defects' graphs are alive. One entry per defect.
std::vector<DefectPlace> FindDefectPlaces(const std::vector<CollectedDefect>& defects);

}  // namespace Qor::Host
