/*
 * Stores suppressions as a count followed by their numbers. On reading, the numbers are collected
 * into a std::set, wrapped in a temporary NumberSet, and passed to the SuppressionManager's
 * Intern; the returned pointer is whatever Intern gives back. Suppressions refer to no other
 * stored object, so GetDependencies adds nothing. The constructor takes a reference on the
 * manager, and the destructor releases it.
 */
#include "cfg/storage/SuppressionStorageManager.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "cfg/suppress/SuppressionManager.h"
#include "utility/Assert.h"

namespace Qor::IO {

namespace {

// The numbers read for one suppression, handed to the manager to intern.
class NumberSet final : public IR::Suppression {
public:
    // Copying from a std::set leaves numbers_ ascending and free of repeats, which binary_search
    // in IsSuppressed needs.
    explicit NumberSet(const std::set<std::uint32_t>& numbers)
        : numbers_(numbers.begin(), numbers.end()) {}
    std::size_t GetCount() const override { return numbers_.size(); }
    std::uint32_t Get(std::size_t i) const override {
        RUK_ASSERT(i < numbers_.size());
        return numbers_[i];
    }
    bool IsSuppressed(std::uint32_t number) const override {
        return std::binary_search(numbers_.begin(), numbers_.end(), number);
    }
    // For example, {3, 17} becomes "3, 17".
    std::string ToString() const override {
        std::string text;
        for (std::uint32_t n : numbers_) {
            if (!text.empty()) {
                text += ", ";
            }
            text += std::to_string(n);
        }
        return text;
    }

private:
    std::vector<std::uint32_t> numbers_;
};

}  // namespace

C_SuppressionStorageManager::C_SuppressionStorageManager(IR::SuppressionManager* suppressionManager)
    : C_StandardStorageManager<const IR::Suppression>("suppression", kVersion),
      suppressionManager_(suppressionManager) {
    RUK_ASSERT(suppressionManager_);
    suppressionManager_->AddRef();
}

C_SuppressionStorageManager::~C_SuppressionStorageManager() {
    suppressionManager_->Release();
}

bool C_SuppressionStorageManager::GetDependencies(const IR::Suppression*,
                                                  std::vector<const IR::Suppression*>&) {
    return false;
}

void C_SuppressionStorageManager::WriteObject(Utility::BinaryWriter& writer,
                                              const IR::Suppression* suppression) {
    std::size_t count = suppression->GetCount();
    writer.WriteVarint(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Numbers are written in the order Get yields them.
        writer.WriteVarint(suppression->Get(i));
    }
}

const IR::Suppression* C_SuppressionStorageManager::ReadObject(Utility::BinaryReader& reader) {
    std::uint64_t count = reader.ReadVarint();
    // The count goes to reader.CheckCount before any number is read.
    reader.CheckCount(count);
    std::set<std::uint32_t> numbers;
    for (std::uint64_t i = 0; i < count; ++i) {
        // Repeated numbers collapse in the set: a stored list of 3, 5, 3 becomes {3, 5}.
        numbers.insert(reader.ReadVarint32());
    }
    // `read` lives only until this function returns, so callers rely only on the pointer Intern
    // returns.
    NumberSet read(numbers);
    return suppressionManager_->Intern(&read);
}

}  // namespace Qor::IO
