#pragma once

#include <string_view>
#include <vector>

namespace clang {
class SourceManager;
class Stmt;
}  // namespace clang

namespace Qor::FrontEnd {

// The text of a function body that lies between preprocessor conditionals
// (`#if` ... `#endif`, the directive lines included), whichever branch this
// configuration compiles. What such code does in another configuration is
// not known here: a name it mentions may be used there in any way.
class ConditionalCode {
public:
    // Empty when the body has no conditional directive of its own, or is not
    // plain text in one file (spelled in a macro).
    ConditionalCode(const clang::SourceManager& sources, const clang::Stmt* body);

    // Whether `name` appears in the conditional text as a whole identifier.
    bool Names(std::string_view name) const;
    bool Empty() const { return lines_.empty(); }

private:
    std::vector<std::string_view> lines_;
};

}  // namespace Qor::FrontEnd
