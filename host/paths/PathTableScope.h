#pragma once

namespace Qor::Host {

class PathTable;

// Makes `table` answer the PathExpr operations of the current thread for the
// life of the scope (the previous table of the thread comes back afterwards).
//
// The process has one path model (Qorx::SetPathModel); the first scope installs
// the host's, which hands each operation to the table of the calling thread,
// and it stays installed for the life of the process. Outside every scope the
// operations of that thread answer the empty path, null or false. Scopes nest
// and may be open on several threads at once, each with its own table.
class PathTableScope {
public:
    explicit PathTableScope(PathTable& table);
    PathTableScope(const PathTableScope&) = delete;
    PathTableScope& operator=(const PathTableScope&) = delete;
    ~PathTableScope();

    // The table of the calling thread's innermost scope, or null.
    static PathTable* GetCurrentTable();

private:
    PathTable* previous_;
};

}  // namespace Qor::Host
