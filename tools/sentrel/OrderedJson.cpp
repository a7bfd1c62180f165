/*
 * Reads JSON into JsonNode trees that keep object member order, and writes such trees back through
 * the LLVM JSON writer. ReadOrderedJson checks nesting, then strict syntax with llvm::json::parse.
 * Only then does it read the same bytes again with the YAML stream reader, whose nodes Convert
 * turns into JsonNodes recursively. WriteOrderedJson walks a tree into an OStream, and
 * OrderedJsonText wraps that into a string.
 */
#include "tools/sentrel/OrderedJson.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "llvm/ADT/SmallString.h"
#include "llvm/Support/Error.h"
#include "llvm/Support/JSON.h"
#include "llvm/Support/SourceMgr.h"
#include "llvm/Support/YAMLParser.h"
#include "llvm/Support/raw_ostream.h"
#include "tools/sentrel/JsonNesting.h"

namespace Qor::Sentrel {
namespace {

// The JSON reader keeps no member order; JSON is YAML's flow style, whose
// reader does. The text has passed the JSON reader, so every node is a
// mapping, a sequence or a scalar written as JSON writes it.
std::optional<JsonNode> Convert(llvm::yaml::Node* node, std::string& error) {
    JsonNode result;
    // dyn_cast_or_null lets a null node fall through every branch to the error at the end.
    if (auto* mapping = llvm::dyn_cast_or_null<llvm::yaml::MappingNode>(node)) {
        result.kind = JsonNode::Kind::Object;
        for (llvm::yaml::KeyValueNode& member : *mapping) {
            auto* key = llvm::dyn_cast_or_null<llvm::yaml::ScalarNode>(member.getKey());
            if (key == nullptr) {
                error = "an object key that is not a string";
                return std::nullopt;
            }
            llvm::SmallString<64> storage;
            // getValue may decode escapes into `storage`, so the name is copied out before
            // `storage` goes out of scope.
            std::string name = key->getValue(storage).str();
            std::optional<JsonNode> value = Convert(member.getValue(), error);
            if (!value) {
                return std::nullopt;
            }
            result.members.emplace_back(std::move(name), std::move(*value));
        }
        return result;
    }
    if (auto* sequence = llvm::dyn_cast_or_null<llvm::yaml::SequenceNode>(node)) {
        result.kind = JsonNode::Kind::Array;
        for (llvm::yaml::Node& item : *sequence) {
            std::optional<JsonNode> value = Convert(&item, error);
            if (!value) {
                return std::nullopt;
            }
            result.items.push_back(std::move(*value));
        }
        return result;
    }
    if (auto* scalar = llvm::dyn_cast_or_null<llvm::yaml::ScalarNode>(node)) {
        // The raw spelling decides the kind. A quoted scalar is a string, and bare null, true and
        // false keep their kinds. Any other bare scalar, such as 1e3 or -0, is a number kept
        // exactly as written.
        const llvm::StringRef raw = scalar->getRawValue().trim();
        if (raw.startswith("\"")) {
            llvm::SmallString<256> storage;
            result.kind = JsonNode::Kind::String;
            result.text = scalar->getValue(storage).str();
        } else if (raw == "null") {
            result.kind = JsonNode::Kind::Null;
        } else if (raw == "true" || raw == "false") {
            result.kind = JsonNode::Kind::Boolean;
            result.text = raw.str();
        } else {
            result.kind = JsonNode::Kind::Number;
            result.text = raw.str();
        }
        return result;
    }
    error = "a value that is not JSON";
    return std::nullopt;
}

}  // namespace

const JsonNode* JsonNode::Find(std::string_view key) const {
    for (const auto& [name, value] : members) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

JsonNode* JsonNode::Find(std::string_view key) {
    // The non-const overload reuses the const search. Casting the const away is valid because this
    // object is non-const here.
    return const_cast<JsonNode*>(std::as_const(*this).Find(key));
}

const JsonNode* JsonNode::Path(std::initializer_list<std::string_view> keys) const {
    const JsonNode* node = this;
    for (std::string_view key : keys) {
        // Once a key misses, `node` stays null for the remaining keys. Path({"a","b"}) on {"a":1}
        // yields null, because a number has no members.
        node = node == nullptr ? nullptr : node->Find(key);
    }
    return node;
}

std::optional<JsonNode> ReadOrderedJson(std::string_view text, std::string& error) {
    if (JsonNestsDeeperThan(text, kMaxJsonNesting)) {
        error = "nested too deeply";
        return std::nullopt;
    }
    const llvm::StringRef bytes(text.data(), text.size());
    llvm::Expected<llvm::json::Value> parsed = llvm::json::parse(bytes);
    if (!parsed) {
        error = llvm::toString(parsed.takeError());
        // Newlines in the reader's message become spaces so the error is one line.
        for (char& c : error) {
            c = c == '\n' ? ' ' : c;
        }
        return std::nullopt;
    }
    llvm::SourceMgr sources;
    std::string problem;
    // Only the first YAML diagnostic is kept; the handler's context pointer is the `problem`
    // string.
    sources.setDiagHandler(
        [](const llvm::SMDiagnostic& diagnostic, void* context) {
            std::string& first = *static_cast<std::string*>(context);
            if (first.empty()) {
                first = diagnostic.getMessage().str();
            }
        },
        &problem);
    llvm::yaml::Stream stream(bytes, sources);
    llvm::yaml::document_iterator document = stream.begin();
    std::optional<JsonNode> result;
    // An empty stream leaves `result` unset. That fails below with "cannot be read" unless a
    // diagnostic was stored.
    if (document != stream.end()) {
        result = Convert(document->getRoot(), error);
    }
    // A diagnostic or a failed stream rejects the document even when Convert produced a tree. An
    // error already set by Convert takes precedence over the diagnostic text.
    if (!problem.empty() || stream.failed() || !result) {
        if (error.empty()) {
            error = problem.empty() ? "cannot be read" : problem;
        }
        for (char& c : error) {
            c = c == '\n' ? ' ' : c;
        }
        return std::nullopt;
    }
    return result;
}

void WriteOrderedJson(llvm::json::OStream& json, const JsonNode& node) {
    switch (node.kind) {
        case JsonNode::Kind::Null:
            json.value(nullptr);
            return;
        case JsonNode::Kind::Boolean:
            json.value(node.text == "true");
            return;
        case JsonNode::Kind::Number: {
            // Written back as the JSON writer writes numbers it is given.
            std::int64_t integer = 0;
            const char* end = node.text.data() + node.text.size();
            // Text that from_chars consumes fully as an int64, such as "42", is written as an
            // integer. Anything else goes through strtod and is written as a double, so its
            // spelling may change. That includes "1.5", "1e3" and integers past the int64 range.
            if (std::from_chars(node.text.data(), end, integer).ptr == end) {
                json.value(integer);
            } else {
                json.value(std::strtod(node.text.c_str(), nullptr));
            }
            return;
        }
        case JsonNode::Kind::String:
            json.value(node.text);
            return;
        case JsonNode::Kind::Array:
            json.array([&] {
                for (const JsonNode& item : node.items) {
                    WriteOrderedJson(json, item);
                }
            });
            return;
        case JsonNode::Kind::Object:
            json.object([&] {
                for (const auto& [key, value] : node.members) {
                    // Members go out in stored order, each value written recursively between
                    // attributeBegin and attributeEnd.
                    json.attributeBegin(key);
                    WriteOrderedJson(json, value);
                    json.attributeEnd();
                }
            });
            return;
    }
}

std::string OrderedJsonText(const JsonNode& node, unsigned indent) {
    std::string text;
    llvm::raw_string_ostream raw(text);
    llvm::json::OStream json(raw, indent);
    WriteOrderedJson(json, node);
    // Flushing makes sure everything written has reached `text` before it is returned.
    raw.flush();
    return text;
}

}  // namespace Qor::Sentrel
