#pragma once

#include <set>
#include <unordered_map>
#include <vector>

namespace clang {
class ASTContext;
class CXXConstructorDecl;
class CXXMemberCallExpr;
class CXXMethodDecl;
class FieldDecl;
}  // namespace clang

namespace Qor::FrontEnd {

// Members a constructor sets through a helper: a call, on the object under
// construction, of a non-virtual member function of the same class defined in
// the unit (`VersionEdit() { Clear(); }`). The helper's writes are those
// fields it assigns (directly, `m = v`, `this->m.x = v`, or by a class type's
// assignment operator) on every path from its entry to its return, together
// with what the helpers it calls in the same way write, to a depth of three;
// a helper reached again while it is being looked at adds nothing.
class MemberHelpers {
public:
    explicit MemberHelpers(clang::ASTContext& context) : context_(context) {}
    MemberHelpers(const MemberHelpers&) = delete;
    MemberHelpers& operator=(const MemberHelpers&) = delete;

    // The fields `call`, made in the body of `constructor`, sets on every path:
    // empty when the call is not of such a helper.
    std::vector<const clang::FieldDecl*> FieldsSetBy(const clang::CXXConstructorDecl& constructor,
                                                     const clang::CXXMemberCallExpr& call);

private:
    // Fields of `method`'s class set on every path through its body, by field
    // index; computed once per method.
    const std::vector<bool>& Writes(const clang::CXXMethodDecl& method, unsigned depth);
    std::vector<bool> Analyse(const clang::CXXMethodDecl& method, unsigned depth);

    clang::ASTContext& context_;
    std::unordered_map<const clang::CXXMethodDecl*, std::vector<bool>> writes_;
    std::set<const clang::CXXMethodDecl*> inProgress_;
};

// Whether `call` is made on `this` of `caller`'s class and calls a helper as
// MemberHelpers means it: non-virtual, non-static, of the same class, with a
// body in the unit.
const clang::CXXMethodDecl* HelperCalled(const clang::CXXMethodDecl& caller,
                                         const clang::CXXMemberCallExpr& call);

}  // namespace Qor::FrontEnd
