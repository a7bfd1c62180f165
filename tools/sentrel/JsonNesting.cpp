/*
 * Tracks bracket depth in one pass and skips string contents. It returns as soon as an opening
 * bracket takes the depth past `limit`.
 */
#include "tools/sentrel/JsonNesting.h"

namespace Qor::Sentrel {

bool JsonNestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // This skips the escaped character, so \" inside a string does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return true;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

}  // namespace Qor::Sentrel
