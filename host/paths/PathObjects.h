#pragma once

#include <cstdint>
#include <vector>

#include "qorx/LocationList.h"
#include "qorx/PathExpr.h"
#include "qorx/PathOutcome.h"
#include "qorx/PathSource.h"
#include "utility/ReferenceCounted.h"

namespace Qor::Host {

// The small host objects handed to path-analysis callbacks.

// A list of location ids (reference count 1 when made).
class LocationIdList final : public Utility::C_ReferenceCounted<Qorx::LocationList> {
public:
    explicit LocationIdList(std::vector<std::uint64_t> ids) : ids_(std::move(ids)) {}

    std::size_t Count() const override { return ids_.size(); }
    // std::out_of_range for an index not below Count().
    std::uint64_t Get(std::size_t index) const override;

private:
    std::vector<std::uint64_t> ids_;
};

// One operand's path.
class FixedPathSource final : public Qorx::PathSource {
public:
    explicit FixedPathSource(Qorx::PathExpr path) : path_(path) {}
    const Qorx::PathExpr* GetPath() override { return &path_; }

private:
    Qorx::PathExpr path_;
};

// How the walk of a function ended.
class FixedPathOutcome final : public Qorx::PathOutcome {
public:
    explicit FixedPathOutcome(std::uint32_t status) : status_(status) {}
    std::uint32_t GetStatus() override { return status_; }

private:
    std::uint32_t status_;
};

// Status of a walk that reached the function's exit.
inline constexpr std::uint32_t kPathReachedExit = 0;
// Status of a walk whose function cannot reach its exit (it always throws or
// never returns).
inline constexpr std::uint32_t kPathMissedExit = 3;

}  // namespace Qor::Host
