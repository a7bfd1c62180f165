#pragma once

namespace clang {
class Stmt;
}

namespace Qor::FrontEnd {

// Whether the code under `root` (a function body or an initialiser) holds
// what a failed compile leaves behind: an expression Clang built only to
// recover from an error, or a declaration it marked invalid. Lowering such
// code would report findings about what the user did not write (an
// uninitialised variable whose initialiser failed). Walks with an explicit
// stack; a null root holds no errors.
bool ContainsCompileErrors(const clang::Stmt* root);

}  // namespace Qor::FrontEnd
