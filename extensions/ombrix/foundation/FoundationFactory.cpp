// The plug-in's entry for the const and annotation checker, which its module
// does not register: a host that wants the checker asks for one here.
#include <new>

#include "extensions/ombrix/foundation/FoundationProfileXtension.h"
#include "qorx/ExtensionFactory.h"

extern "C" __attribute__((visibility("default"))) Qor::Qorx::QorXtension*
CreateFoundationProfileXtension() {
    try {
        return new (std::nothrow) Qor::Ombrix::FoundationProfileXtension();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
