#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Qor::Host {

// A small XML reader for the documents plug-ins carry (the defect catalogue).
// Understands elements, attributes (either quote), character and the five
// predefined entity references, CDATA sections, comments and processing
// instructions (skipped). Document type declarations are refused. Input is
// treated as untrusted: malformed text gives an error, never a crash, and
// nesting deeper than kMaxDepth is refused.
struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    // The element's own character data, concatenated (entities resolved).
    std::string text;
    std::vector<std::unique_ptr<XmlElement>> children;

    // The attribute's value, or null.
    const std::string* FindAttribute(std::string_view attributeName) const;
    // The first child of that name, or null.
    const XmlElement* FindChild(std::string_view childName) const;
};

inline constexpr std::size_t kMaxXmlDepth = 64;

// The root element of `document`, or null with `error` set ("line N: ...").
// A leading UTF-8 byte-order mark is skipped.
std::unique_ptr<XmlElement> ParseXml(std::string_view document, std::string& error);

}  // namespace Qor::Host
