/*
 * Parses a whole XML text in one pass into a tree of XmlElement. A Parser keeps a position, a line
 * count and the first error. Parse loops over the text and dispatches on what starts at the
 * position, while a stack of open elements decides where text and new children go. Helpers record
 * failure through Fail and callers stop once ok_ is false, so the reported error is the first one
 * met, prefixed with the line where it was noticed.
 */
#include "host/XmlDocument.h"

#include <cstdint>

namespace Qor::Host {

const std::string* XmlElement::FindAttribute(std::string_view attributeName) const {
    // Linear search returning the first match. The parser refuses repeated attribute names, so a
    // parsed element has at most one of each.
    for (const auto& [key, value] : attributes) {
        if (key == attributeName) {
            return &value;
        }
    }
    return nullptr;
}

const XmlElement* XmlElement::FindChild(std::string_view childName) const {
    // Children are searched in document order, so the first element of that name wins.
    for (const auto& child : children) {
        if (child->name == childName) {
            return child.get();
        }
    }
    return nullptr;
}

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Every byte from 0x80 up counts as a name character, so names in UTF-8 pass without being
// decoded.
bool IsNameChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ':' || u >= 0x80;
}

// Encodes one code point as UTF-8 in one to four bytes; for example 0xE9 gives 0xC3 0xA9. The
// caller passes only values up to 0x10FFFF outside the surrogate range.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::unique_ptr<XmlElement> Parse(std::string& error) {
        std::unique_ptr<XmlElement> root;
        // Pointers into the tree owned by root; the back one is the innermost open element. They
        // stay valid because elements are held by unique_ptr and do not move when the vectors
        // grow.
        std::vector<XmlElement*> open;
        while (ok_ && pos_ < text_.size()) {
            if (text_[pos_] != '<') {
                std::string chars;
                if (!ReadText(chars)) {
                    break;
                }
                // Only blank text may stand before or after the root element.
                if (open.empty()) {
                    if (!IsBlank(chars)) {
                        Fail("text outside the root element");
                    }
                } else {
                    // Text on both sides of child elements is joined into one string, so the
                    // parent's text does not show where its children stood.
                    open.back()->text += chars;
                }
                continue;
            }
            if (Starts("<?")) {
                Skip("?>", "unterminated processing instruction");
            } else if (Starts("<!--")) {
                Skip("-->", "unterminated comment");
            } else if (Starts("<![CDATA[")) {
                std::size_t start = pos_ + 9;
                std::size_t end = text_.find("]]>", start);
                // CDATA is copied raw, without entity resolution, and is allowed only inside an
                // element.
                if (end == std::string_view::npos || open.empty()) {
                    Fail(open.empty() ? "CDATA outside the root element" : "unterminated CDATA");
                    break;
                }
                open.back()->text.append(text_.substr(start, end - start));
                Advance(end + 3);
            } else if (Starts("<!")) {
                // No break is needed here, because Fail clears ok_ and that ends the loop.
                Fail("document type declarations are not supported");
            } else if (Starts("</")) {
                Advance(pos_ + 2);
                std::string name = ReadName();
                SkipSpace();
                if (!ok_ || !Expect('>')) {
                    Fail("malformed end tag");
                    break;
                }
                // An end tag must close the innermost open element, matched by exact name.
                if (open.empty() || open.back()->name != name) {
                    Fail("end tag </" + name + "> does not match");
                    break;
                }
                open.pop_back();
            } else {
                auto element = ReadStartTag();
                if (!element) {
                    break;
                }
                bool selfClosing = element->second;
                XmlElement* raw = element->first.get();
                // The first top-level element becomes the root. A second one is an error, even
                // after the first is closed.
                if (open.empty()) {
                    if (root) {
                        Fail("more than one root element");
                        break;
                    }
                    root = std::move(element->first);
                } else {
                    open.back()->children.push_back(std::move(element->first));
                }
                if (!selfClosing) {
                    // At most kMaxXmlDepth elements may be open at once, so the 65th nested start
                    // tag fails. A self-closing element at that depth is still accepted, since it
                    // is never pushed.
                    if (open.size() >= kMaxXmlDepth) {
                        Fail("elements nested too deeply");
                        break;
                    }
                    open.push_back(raw);
                }
            }
        }
        // These end checks report only when no earlier error was recorded.
        if (ok_ && !open.empty()) {
            Fail("element <" + open.back()->name + "> is not closed");
        }
        if (ok_ && !root) {
            Fail("no root element");
        }
        if (!ok_) {
            // The line is where the parser stood when the first error was recorded.
            error = "line " + std::to_string(line_) + ": " + error_;
            return nullptr;
        }
        return root;
    }

private:
    static bool IsBlank(std::string_view s) {
        for (char c : s) {
            if (!IsSpace(c)) {
                return false;
            }
        }
        return true;
    }

    void Fail(std::string message) {
        // Keeps the first message, so a caller's generic message after a helper has failed does
        // not hide the more precise one.
        if (ok_) {
            ok_ = false;
            error_ = std::move(message);
        }
    }

    bool Starts(std::string_view prefix) const { return text_.substr(pos_).starts_with(prefix); }

    // Moves to `to`, counting lines on the way.
    void Advance(std::size_t to) {
        // Line counting happens only here, so text that may hold newlines is passed over with
        // Advance.
        for (; pos_ < to && pos_ < text_.size(); ++pos_) {
            if (text_[pos_] == '\n') {
                ++line_;
            }
        }
    }

    void Skip(std::string_view terminator, const char* message) {
        std::size_t end = text_.find(terminator, pos_);
        if (end == std::string_view::npos) {
            Fail(message);
            return;
        }
        Advance(end + terminator.size());
    }

    void SkipSpace() {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) {
            Advance(pos_ + 1);
        }
    }

    bool Expect(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    std::string ReadName() {
        std::size_t start = pos_;
        while (pos_ < text_.size() && IsNameChar(text_[pos_])) {
            ++pos_;
        }
        // An empty name fails but still returns, leaving callers to check ok_.
        if (pos_ == start) {
            Fail("name expected");
        }
        return std::string(text_.substr(start, pos_ - start));
    }

    // Character data up to the next '<' (or a quote `stop`), entities resolved.
    bool ReadChars(std::string& out, char stop) {
        while (pos_ < text_.size() && text_[pos_] != stop) {
            char c = text_[pos_];
            // In attribute values a raw '<' is an error; in text it simply ends the run.
            if (c == '<' && stop != '<') {
                Fail("'<' in an attribute value");
                return false;
            }
            if (c != '&') {
                out.push_back(c);
                Advance(pos_ + 1);
                continue;
            }
            std::size_t end = text_.find(';', pos_);
            // The ';' must lie at most 12 bytes after the '&', so an entity name has at most 11
            // characters.
            if (end == std::string_view::npos || end - pos_ > 12) {
                Fail("malformed entity reference");
                return false;
            }
            std::string_view entity = text_.substr(pos_ + 1, end - pos_ - 1);
            if (entity == "lt") {
                out.push_back('<');
            } else if (entity == "gt") {
                out.push_back('>');
            } else if (entity == "amp") {
                out.push_back('&');
            } else if (entity == "quot") {
                out.push_back('"');
            } else if (entity == "apos") {
                out.push_back('\'');
            } else if (entity.size() > 1 && entity[0] == '#') {
                bool hex = entity[1] == 'x';
                std::string_view digits = entity.substr(hex ? 2 : 1);
                std::uint32_t code = 0;
                for (char d : digits) {
                    int v = d >= '0' && d <= '9'          ? d - '0'
                            : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                            : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                          : -1;
                    // Once the value passes 0x10FFFF it is marked invalid with 0x110000 before the
                    // next multiply, so long digit strings cannot wrap the 32-bit value. A
                    // non-digit is marked the same way.
                    if (v < 0 || code > 0x10FFFF) {
                        code = 0x110000;
                        break;
                    }
                    code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
                }
                // Rejects an empty digit list (as in &#x;), zero, values beyond Unicode and UTF-16
                // surrogates. For example, &#x41; gives 65, the letter A.
                if (digits.empty() || code == 0 || code > 0x10FFFF ||
                    (code >= 0xD800 && code <= 0xDFFF)) {
                    Fail("bad character reference");
                    return false;
                }
                AppendUtf8(out, code);
            } else {
                Fail("unknown entity &" + std::string(entity) + ";");
                return false;
            }
            pos_ = end + 1;
        }
        return true;
    }

    bool ReadText(std::string& out) { return ReadChars(out, '<'); }

    // A start tag; the flag tells a self-closing one.
    std::optional<std::pair<std::unique_ptr<XmlElement>, bool>> ReadStartTag() {
        Advance(pos_ + 1);
        auto element = std::make_unique<XmlElement>();
        element->name = ReadName();
        while (ok_) {
            SkipSpace();
            if (Expect('>')) {
                return std::make_pair(std::move(element), false);
            }
            if (Starts("/>")) {
                pos_ += 2;
                return std::make_pair(std::move(element), true);
            }
            std::string key = ReadName();
            SkipSpace();
            if (!ok_ || !Expect('=')) {
                Fail("attribute without value");
                break;
            }
            SkipSpace();
            // Either quote may open the value, and only the same quote closes it.
            char quote = pos_ < text_.size() ? text_[pos_] : '\0';
            if (quote != '"' && quote != '\'') {
                Fail("attribute value must be quoted");
                break;
            }
            ++pos_;
            std::string value;
            if (!ReadChars(value, quote) || !Expect(quote)) {
                Fail("unterminated attribute value");
                break;
            }
            // The duplicate check comes after the value is read, so the error's line is at the end
            // of the repeated attribute.
            if (element->FindAttribute(key) != nullptr) {
                Fail("attribute " + key + " given twice");
                break;
            }
            element->attributes.emplace_back(std::move(key), std::move(value));
        }
        if (ok_) {
            Fail("unterminated start tag");
        }
        return std::nullopt;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    bool ok_ = true;
    std::string error_;
};

}  // namespace

std::unique_ptr<XmlElement> ParseXml(std::string_view document, std::string& error) {
    // Drops a UTF-8 byte-order mark so it is not taken as text outside the root element.
    if (document.starts_with("\xEF\xBB\xBF")) {
        document.remove_prefix(3);
    }
    return Parser(document).Parse(error);
}

}  // namespace Qor::Host
