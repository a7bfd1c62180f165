#pragma once

namespace Qor::IR {

// Opaque per-unit object handed to the local symbol manager by the graph
// manager. It holds nothing today; hosts may derive from it.
class Auxiliary {
public:
    virtual ~Auxiliary() = default;
};

}  // namespace Qor::IR
