#pragma once

#include <string>
#include <vector>

namespace Qor::Host {

struct Finding;
class SourceFiles;

// The key under which results carry their fingerprint.
inline constexpr const char* kFingerprintKey = "sentrelFinding/v1";

// A fingerprint per finding that survives edits elsewhere in the file: a
// 64-bit FNV-1a hash (16 hex digits) of the defect id, the message and the
// finding's source line with its surrounding blanks removed, followed by ":"
// and the occurrence number (from 1) of that hash among the findings of the
// same file before it. `findings` must be in report order; the result is in
// the same order. Together with the rule and the file this identifies a
// finding without its line number.
std::vector<std::string> ComputeFingerprints(const std::vector<Finding>& findings,
                                             SourceFiles& sources);

}  // namespace Qor::Host
