#include "tools/sentrel/FrontEndSettings.h"

namespace Qor::Sentrel {

FrontEnd::CallBehaviourNames LoadCallBehaviourNames() {
    FrontEnd::CallBehaviourNames names;
    names.exitFunctions = {"exit",       "abort",          "_Exit",
                           "quick_exit", "std::terminate", "std::abort",
                           "std::exit",  "std::_Exit",     "std::quick_exit"};
    return names;
}

}  // namespace Qor::Sentrel
