#include "extensions/ombrix/types/StatelessTypes.h"

#include "cfg/symbol/Symbol.h"
#include "cfg/type/Type.h"

namespace Qor::Ombrix {

namespace {

// Deep enough for tuples and allocators built of several layers of bases.
constexpr unsigned kMaxDepth = 12;
// Types looked at for one question; wide trees of empty classes beyond it
// count as data rather than make the question costly.
constexpr unsigned kMaxVisits = 256;

class StatelessQuery {
public:
    bool IsStateless(const IR::Type* type, unsigned depth) {
        if (type == nullptr || depth > kMaxDepth || ++visits_ > kMaxVisits) {
            return false;
        }
        // Kind queries and class bodies look through const, volatile and aliases.
        if (type->IsArray()) {
            return IsStateless(type->GetElementType(), depth + 1);
        }
        if (!type->IsCsu() || !type->AreFieldsKnown()) {
            return false;
        }
        for (const IR::Symbol* field : type->GetFields()) {
            if (field == nullptr || !IsStateless(field->GetType(), depth + 1)) {
                return false;
            }
        }
        for (const IR::Symbol* base : type->GetBaseClasses()) {
            if (base == nullptr || !IsStateless(base->GetType(), depth + 1)) {
                return false;
            }
        }
        return true;
    }

private:
    unsigned visits_ = 0;
};

}  // namespace

bool IsStateless(const IR::Type* type) {
    return StatelessQuery().IsStateless(type, 0);
}

}  // namespace Qor::Ombrix
