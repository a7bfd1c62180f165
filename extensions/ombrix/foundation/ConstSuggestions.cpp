/*
 * Decides whether a const suggestion may be made, from fact annotations the front end wrote on
 * symbols and from the function's virtual kind. It also reads the setting that switches logical
 * constness. ConstEdits collects the symbol's annotations that start with the edit prefix and
 * strips that prefix.
 */
#include "extensions/ombrix/foundation/ConstSuggestions.h"

#include "cfg/configuration/Context.h"
#include "cfg/configuration/Registry.h"
#include "cfg/configuration/Setting.h"
#include "cfg/symbol/ConstFacts.h"
#include "cfg/symbol/Symbol.h"
#include "utility/ValueError.h"

namespace Qor::Ombrix {
namespace {

bool IsVirtual(const IR::Symbol* function) {
    return function != nullptr && function->GetVirtualKind() != IR::VirtualKind::None;
}

}  // namespace

bool MayBecomeConst(const IR::Symbol& function, bool logicalConstness) {
    using namespace IR::ConstFacts;
    return !IsVirtual(&function) && !Has(&function, kConstOverload) &&
           !Has(&function, kNoConstEdit) &&
           !(logicalConstness && Has(&function, kChangesOwnedState));
}

bool ParameterMayBecomeConst(const IR::Symbol* function, const IR::Symbol& parameter,
                             bool logicalConstness) {
    using namespace IR::ConstFacts;
    // Unlike MayBecomeConst, the facts are read from the parameter's symbol. Only the virtual
    // check looks at the function, and a null function counts as not virtual.
    return !IsVirtual(function) && !Has(&parameter, kConstOverload) &&
           !Has(&parameter, kNoConstEdit) &&
           !(logicalConstness && Has(&parameter, kChangesOwnedState));
}

std::string ConstEdits(const IR::Symbol& symbol) {
    std::string edits;
    for (const IR::Annotation& annotation : symbol.GetAnnotations()) {
        if (annotation.name.starts_with(IR::ConstFacts::kConstEditPrefix)) {
            edits += annotation.name.substr(IR::ConstFacts::kConstEditPrefix.size());
            edits += '\n';
        }
    }
    return edits;
}

bool LogicalConstness() {
    const Configuration::Setting* setting = Configuration::FindSetting("ConstLogical");
    if (setting == nullptr) {
        // A missing setting, or one that cannot be read as a boolean, leaves logical constness on.
        return true;
    }
    try {
        return setting->GetBool(Configuration::Context());
    } catch (const Utility::ValueError&) {
        return true;
    }
}

}  // namespace Qor::Ombrix
