#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace llvm::json {
class OStream;
}  // namespace llvm::json

namespace Qor::Sentrel {

// A JSON value that keeps its object members in the order they were written,
// so that a document read and written again with the same writer settings
// comes out byte for byte as it went in.
struct JsonNode {
    enum class Kind { Null, Boolean, Number, String, Array, Object };

    Kind kind = Kind::Null;
    std::string text = {};  // String: its text; Number and Boolean: the literal as written
    std::vector<JsonNode> items = {};                            // Array
    std::vector<std::pair<std::string, JsonNode>> members = {};  // Object, in order

    // The member `key` of an object; null when absent or not an object.
    const JsonNode* Find(std::string_view key) const;
    JsonNode* Find(std::string_view key);
    // Find(a)->Find(b)->...; null when a member is missing.
    const JsonNode* Path(std::initializer_list<std::string_view> keys) const;
    // The text of a String node, else empty.
    std::string_view String() const { return kind == Kind::String ? text : std::string_view(); }
};

// Reads strict JSON (the syntax is checked first, nesting is bounded).
// Nullopt with a one-line `error` otherwise.
std::optional<JsonNode> ReadOrderedJson(std::string_view text, std::string& error);

// Writes `node` as the next value of `json`.
void WriteOrderedJson(llvm::json::OStream& json, const JsonNode& node);

// The text of `node`, indented by `indent` spaces per level (0: one line).
std::string OrderedJsonText(const JsonNode& node, unsigned indent);

}  // namespace Qor::Sentrel
