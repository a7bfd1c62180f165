#include "extensions/ombrix/OmbrixModule.h"

#include <memory>
#include <new>

#include "extensions/ombrix/bounds/BoundsProfileXtension.h"
#include "extensions/ombrix/types/TypesProfileXtension.h"
#include "qorx/ExtensionRegistry.h"

namespace {

using Qor::Ombrix::BoundsProfileXtension;
using Qor::Ombrix::TypesProfileXtension;
using Qor::Qorx::AnalysisExtension;
using Qor::Qorx::ExtensionRegistry;

// Module-wide state. An extension still held when the library is unloaded is
// destroyed with its holder, without any call on a registry.
bool registrationDone = false;
std::unique_ptr<TypesProfileXtension> typesExtension;
std::unique_ptr<BoundsProfileXtension> boundsExtension;

// A new extension from the host allocator (through the module's operator
// new), or null when memory runs out.
template <typename Extension>
std::unique_ptr<Extension> CreateExtension() {
    try {
        return std::unique_ptr<Extension>(new (std::nothrow) Extension());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

template <typename Extension>
void Offer(ExtensionRegistry& registry, std::unique_ptr<Extension>& holder) {
    holder = CreateExtension<Extension>();
    if (!holder) {
        return;
    }
    AnalysisExtension* extension = holder.get();
    if (!registry.AddExtension(extension) || !registry.EnableExtension(extension)) {
        registry.RemoveExtension(extension);
        holder.reset();
    }
}

template <typename Extension>
void Withdraw(ExtensionRegistry& registry, std::unique_ptr<Extension>& holder) {
    if (!holder) {
        return;
    }
    AnalysisExtension* extension = holder.get();
    registry.DisableExtension(extension);
    registry.RemoveExtension(extension);
    holder.reset();
}

}  // namespace

// The module object is its virtual-table pointer and nothing else.
static_assert(sizeof(OmbrixModule) == sizeof(void*));

OmbrixModule::~OmbrixModule() = default;

void OmbrixModule::RegisterExtensions(ExtensionRegistry& registry) {
    if (registrationDone) {
        return;
    }
    registrationDone = true;
    Offer(registry, typesExtension);
    Offer(registry, boundsExtension);
}

void OmbrixModule::UnregisterExtensions(ExtensionRegistry& registry) {
    Withdraw(registry, typesExtension);
    Withdraw(registry, boundsExtension);
}
