#pragma once

#include "cfg/storage/StandardStorageManager.h"
#include "cfg/suppress/Suppression.h"

namespace Qor::IR {
class SuppressionManager;
}

namespace Qor::IO {

// Stores the suppressions of one SuppressionManager (section "suppression").
// Record: the count of warning numbers (varint), then each number in
// ascending order (varint). Reading interns the set through the manager, so a
// read suppression is the manager's pointer. A number above 32 bits raises
// IOException "Bad data".
class C_SuppressionStorageManager final : public C_StandardStorageManager<const IR::Suppression> {
public:
    static constexpr std::uint32_t kVersion = 1;

    // Takes a reference on the manager.
    explicit C_SuppressionStorageManager(IR::SuppressionManager* suppressionManager);

protected:
    ~C_SuppressionStorageManager() override;

    bool GetDependencies(const IR::Suppression* suppression,
                         std::vector<const IR::Suppression*>& dependencies) override;
    void WriteObject(Utility::BinaryWriter& writer, const IR::Suppression* suppression) override;
    const IR::Suppression* ReadObject(Utility::BinaryReader& reader) override;

private:
    IR::SuppressionManager* suppressionManager_;
};

}  // namespace Qor::IO
