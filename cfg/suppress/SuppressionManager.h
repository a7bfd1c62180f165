#pragma once

#include <cstdint>

#include "cfg/suppress/Suppression.h"
#include "utility/ReferenceCounted.h"

namespace Qor::IR {

// Interns suppressions. Every result stays valid for the life of the manager.
class SuppressionManager : public Utility::ReferenceCounted {
public:
    virtual const Suppression* GetEmptySuppression() = 0;
    // Null suppression is the internal error "cSupp".
    virtual const Suppression* AddNumber(const Suppression* suppression, std::uint32_t number) = 0;
    virtual const Suppression* RemoveNumber(const Suppression* suppression,
                                            std::uint32_t number) = 0;
    // Null is the internal error "supp".
    virtual const Suppression* Intern(const Suppression* suppression) = 0;
};

// Makes a C_SuppressionManager (reference count 1, owned by the caller).
SuppressionManager* CreateSuppressionManager();

}  // namespace Qor::IR
