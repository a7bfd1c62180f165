/*
 * Interns suppression records by their number sets, so equal sets always yield one shared pointer.
 * Add, remove and intern each copy the numbers out of the given suppression through its ordered
 * Get, change the copy, and pass it to Make. Make returns the stored record for that set, or
 * stores a new one. The records are owned by the manager's set and live as long as the manager
 * does.
 */
#include "cfg/suppress/SuppressionManager.h"

#include <memory>
#include <set>

#include "cfg/suppress/C_Suppression.h"
#include "utility/Assert.h"

namespace Qor::IR {

namespace {

using Numbers = std::set<std::uint32_t>;

// Orders interned records by their number sets; lookups take a bare set.
struct ByNumbers {
    using is_transparent = void;
    static const Numbers& Of(const std::unique_ptr<C_Suppression>& s) { return s->Numbers(); }
    static const Numbers& Of(const Numbers& n) { return n; }
    // The transparent comparator lets find take a bare number set, so a lookup builds no record.
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
        return Of(a) < Of(b);
    }
};

Numbers NumbersOf(const Suppression& s) {
    Numbers numbers;
    for (std::size_t i = 0, n = s.GetCount(); i < n; ++i) {
        // Get yields numbers in ascending order, so inserting with the end hint places each one
        // without a search.
        numbers.insert(numbers.end(), s.Get(i));
    }
    return numbers;
}

class C_SuppressionManager final : public Utility::C_ReferenceCounted<SuppressionManager> {
public:
    // The empty record is interned at construction, so GetEmptySuppression returns the same
    // pointer that Make would give for an empty set.
    C_SuppressionManager() { empty_ = Make({}); }

    const Suppression* GetEmptySuppression() override { return empty_; }

    const Suppression* AddNumber(const Suppression* suppression, std::uint32_t number) override {
        const Suppression* cSupp = suppression;
        RUK_ASSERT(cSupp);
        Numbers numbers = NumbersOf(*cSupp);
        numbers.insert(number);
        return Make(std::move(numbers));
    }

    const Suppression* RemoveNumber(const Suppression* suppression, std::uint32_t number) override {
        const Suppression* cSupp = suppression;
        RUK_ASSERT(cSupp);
        Numbers numbers = NumbersOf(*cSupp);
        numbers.erase(number);
        return Make(std::move(numbers));
    }

    const Suppression* Intern(const Suppression* supp) override {
        RUK_ASSERT(supp);
        return Make(NumbersOf(*supp));
    }

private:
    const C_Suppression* Make(Numbers numbers) {
        if (auto it = interned_.find(numbers); it != interned_.end()) {
            return it->get();
        }
        // The set is moved into the new record only after find has failed, so this insert always
        // adds a new entry.
        return interned_.insert(std::make_unique<C_Suppression>(std::move(numbers))).first->get();
    }

    std::set<std::unique_ptr<C_Suppression>, ByNumbers> interned_;
    const C_Suppression* empty_ = nullptr;
};

}  // namespace

SuppressionManager* CreateSuppressionManager() {
    return new C_SuppressionManager();
}

}  // namespace Qor::IR
