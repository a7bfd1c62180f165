#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Qor::Sentrel {

// One SARIF log to merge: where it came from (for messages) and its text.
struct SarifLog {
    std::string name;
    std::string text;
};

// Merges the logs `sentrel check --format=sarif` wrote for parts of one
// project (--shard=K/N, every part with the same options and source root)
// into the log of one run: the first log's run, with the rules of every log
// (each id once, in id order) and the results of every log ordered as one run
// orders its findings (file, point, rule id, message). Results are merged as
// one run merges the findings of its units: a finding with a region once per
// place and rule; identical findings without one as many times as the log
// holding most of them has them. Rule indexes are renumbered. The merged log
// of every part is byte for byte the log of one run over them all.
//
// Nullopt with a one-line `error` naming the log for text that is not a SARIF
// 2.1.0 log of one run, or logs of another tool, version or source root than
// the first.
std::optional<std::string> MergeSarifLogs(const std::vector<SarifLog>& logs, std::string& error);

}  // namespace Qor::Sentrel
