/*
 * Merges several SARIF logs into the log of one run. Read parses each log into a ReadLog that owns
 * its tree and points at its only run and driver. MergeSarifLogs checks every log against the
 * first for driver name, version and originalUriBaseIds, gathers the rules by RuleOrder, rewrites
 * ruleIndex in copies of every result, then builds a Result sort key for each copy and sorts them.
 * Results with an end line are kept once per place and rule; the others once per distinct text,
 * repeated as often as the log holding most of them. The first log's tree, with rules and results
 * replaced, is written back as text.
 */
#include "tools/sentrel/SarifMerge.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <set>
#include <tuple>

#include "tools/sentrel/OrderedJson.h"
#include "tools/sentrel/SarifOutput.h"

namespace Qor::Sentrel {
namespace {

// A null node or a node of another kind gives 0; from_chars leaves value at 0 when the text does
// not start with a digit and stops at the first non-digit, so "12.5" reads as 12.
std::uint64_t Number(const JsonNode* node) {
    std::uint64_t value = 0;
    if (node != nullptr && node->kind == JsonNode::Kind::Number) {
        std::from_chars(node->text.data(), node->text.data() + node->text.size(), value);
    }
    return value;
}

// Rule ids sort as numbers (as defect ids do), others after them by text.
std::pair<std::uint64_t, std::string> RuleOrder(std::string_view id) {
    std::uint64_t value = 0;
    const auto [end, code] = std::from_chars(id.data(), id.data() + id.size(), value);
    // Only an id made wholly of decimal digits that fits keeps its value: "7" gives (7, "7"),
    // while "7a", "x", "" or an overflowing id get UINT64_MAX, so they sort after every numeric id
    // and among themselves by text.
    if (code != std::errc() || end != id.data() + id.size() || id.empty()) {
        value = UINT64_MAX;
    }
    return {value, std::string(id)};
}

// "%41b" -> "Ab"; "file://" dropped.
std::string UriPath(std::string_view uri) {
    if (uri.starts_with("file://")) {
        uri.remove_prefix(7);
    }
    std::string path;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        unsigned value = 0;
        // A '%' is decoded only when two more characters follow and both are hex digits; otherwise
        // it is kept, so "%4" at the end and "%zz" pass through unchanged.
        if (uri[i] == '%' && i + 2 < uri.size() &&
            std::from_chars(uri.data() + i + 1, uri.data() + i + 3, value, 16).ptr ==
                uri.data() + i + 3) {
            path.push_back(static_cast<char>(value));
            // Skips the two hex digits already consumed.
            i += 2;
        } else {
            path.push_back(uri[i]);
        }
    }
    return path;
}

// Sort key of one result of any log; node points into the renumbered copies and log is the index
// of the log it came from.
struct Result {
    std::string file;
    // The finding's point: the region start, replaced by properties.point when that is present.
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::pair<std::uint64_t, std::string> rule;
    std::string message;
    bool hasRegion = false;  // a span, not only a point
    // (startLine, startColumn, endLine, endColumn), with absent members as 0.
    std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t> region;
    std::string text;  // the whole result, one line: identical results have equal texts
    const JsonNode* node = nullptr;
    std::size_t log = 0;

    // Compares members in this order; text comes last, so results equal in every other key still
    // order the same way whichever log they came from.
    auto Order() const {
        return std::tie(file, line, column, rule, message, hasRegion, region, text);
    }
};

// The parts of a log the merge uses.
struct ReadLog {
    JsonNode root;
    // run and driver point into root.
    JsonNode* run = nullptr;
    JsonNode* driver = nullptr;
};

// Rejects a log unless its version is "2.1.0" and runs is an array of exactly one run that has
// tool.driver and a results array; each failure sets error prefixed with the log's name.
std::optional<ReadLog> Read(const SarifLog& log, std::string& error) {
    std::optional<JsonNode> root = ReadOrderedJson(log.text, error);
    if (!root) {
        // ReadOrderedJson has already set error; only the log's name is prefixed.
        error = log.name + ": " + error;
        return std::nullopt;
    }
    ReadLog read{std::move(*root)};
    JsonNode* runs = read.root.Find("runs");
    const JsonNode* version = read.root.Find("version");
    if (version == nullptr || version->String() != "2.1.0" || runs == nullptr ||
        runs->kind != JsonNode::Kind::Array || runs->items.size() != 1) {
        error = log.name + ": not a SARIF 2.1.0 log of one run";
        return std::nullopt;
    }
    read.run = &runs->items[0];
    JsonNode* tool = read.run->Find("tool");
    read.driver = tool == nullptr ? nullptr : tool->Find("driver");
    const JsonNode* results = read.run->Find("results");
    if (read.driver == nullptr || results == nullptr || results->kind != JsonNode::Kind::Array) {
        error = log.name + ": the run has no tool.driver or no results";
        return std::nullopt;
    }
    return read;
}

// The absolute path of a result's file, as one run compares them.
std::string ResultFile(const JsonNode& artifact, const JsonNode& run) {
    const std::string path = UriPath(artifact.Find("uri") ? artifact.Find("uri")->String() : "");
    const JsonNode* base = artifact.Find("uriBaseId");
    if (base == nullptr) {
        return path;
    }
    const JsonNode* root = run.Path({"originalUriBaseIds", base->String(), "uri"});
    return UriPath(root != nullptr ? root->String() : "") + path;
}

}  // namespace

std::optional<std::string> MergeSarifLogs(const std::vector<SarifLog>& logs, std::string& error) {
    if (logs.empty()) {
        error = "no logs to merge";
        return std::nullopt;
    }
    std::vector<ReadLog> read;
    for (const SarifLog& log : logs) {
        std::optional<ReadLog> one = Read(log, error);
        if (!one) {
            return std::nullopt;
        }
        read.push_back(std::move(*one));
    }
    const JsonNode& first = *read[0].run;
    // Compares members by their written JSON text; an absent member is the empty string, so two
    // logs both lacking a member agree.
    auto textOf = [](const JsonNode* node) {
        return node == nullptr ? std::string() : OrderedJsonText(*node, 0);
    };
    // Every later log must match the first log's driver name, version and originalUriBaseIds, so
    // paths and rule ids mean the same in all of them.
    for (std::size_t i = 1; i < read.size(); ++i) {
        const JsonNode& driver = *read[i].driver;
        if (textOf(driver.Find("name")) != textOf(read[0].driver->Find("name")) ||
            textOf(driver.Find("version")) != textOf(read[0].driver->Find("version"))) {
            error = logs[i].name + ": written by another tool or version than " + logs[0].name;
            return std::nullopt;
        }
        if (textOf(read[i].run->Find("originalUriBaseIds")) !=
            textOf(first.Find("originalUriBaseIds"))) {
            error = logs[i].name + ": another source root than " + logs[0].name;
            return std::nullopt;
        }
    }

    // Every rule once, in id order.
    std::map<std::pair<std::uint64_t, std::string>, const JsonNode*> rules;
    // map::emplace keeps the first rule seen for a key, so a rule listed by several logs is taken
    // from the earliest log.
    for (const ReadLog& log : read) {
        const JsonNode* list = log.driver->Find("rules");
        if (list == nullptr) {
            continue;
        }
        for (const JsonNode& rule : list->items) {
            const JsonNode* id = rule.Find("id");
            rules.emplace(RuleOrder(id != nullptr ? id->String() : ""), &rule);
        }
    }
    JsonNode mergedRules{JsonNode::Kind::Array};
    std::map<std::string, std::size_t> ruleIndex;
    // ruleIndex maps id text to position in the merged list, e.g. ids "3", "12", "x" get 0, 1, 2.
    for (const auto& [order, rule] : rules) {
        ruleIndex.emplace(order.second, mergedRules.items.size());
        mergedRules.items.push_back(*rule);
    }

    // All copies are built before any Result takes a pointer into this vector, since a later
    // push_back could move its elements.
    std::vector<JsonNode> renumbered;
    std::vector<Result> results;
    for (std::size_t i = 0; i < read.size(); ++i) {
        for (const JsonNode& result : read[i].run->Find("results")->items) {
            JsonNode copy = result;
            const JsonNode* ruleId = copy.Find("ruleId");
            const std::string id(ruleId != nullptr ? ruleId->String() : "");
            // Only a result that already has ruleIndex gets one, and it is left as written when
            // its ruleId is not among the merged rules.
            if (JsonNode* index = copy.Find("ruleIndex"); index != nullptr) {
                auto found = ruleIndex.find(id);
                if (found != ruleIndex.end()) {
                    *index = JsonNode{JsonNode::Kind::Number, std::to_string(found->second)};
                }
            }
            renumbered.push_back(std::move(copy));
        }
    }
    // next walks renumbered in the order it was filled, log by log, so each copy is paired with
    // its log index i.
    std::size_t next = 0;
    for (std::size_t i = 0; i < read.size(); ++i) {
        const std::size_t count = read[i].run->Find("results")->items.size();
        for (std::size_t k = 0; k < count; ++k, ++next) {
            const JsonNode& node = renumbered[next];
            Result result;
            result.node = &node;
            result.log = i;
            result.text = OrderedJsonText(node, 0);
            const JsonNode* ruleId = node.Find("ruleId");
            result.rule = RuleOrder(ruleId != nullptr ? ruleId->String() : "");
            const JsonNode* message = node.Path({"message", "text"});
            result.message = message != nullptr ? message->String() : "";
            const JsonNode* locations = node.Find("locations");
            // Only the first location feeds the key.
            const JsonNode* physical = locations != nullptr && !locations->items.empty()
                                           ? locations->items[0].Find("physicalLocation")
                                           : nullptr;
            if (physical != nullptr) {
                if (const JsonNode* artifact = physical->Find("artifactLocation")) {
                    result.file = ResultFile(*artifact, *read[i].run);
                }
                if (const JsonNode* region = physical->Find("region")) {
                    result.line = Number(region->Find("startLine"));
                    result.column = Number(region->Find("startColumn"));
                    // A region counts as a span only when it has endLine; WriteSarif writes
                    // endLine only for a known span, so point-only regions go to the text-based
                    // merge below.
                    result.hasRegion = region->Find("endLine") != nullptr;
                    result.region = {result.line, result.column, Number(region->Find("endLine")),
                                     Number(region->Find("endColumn"))};
                }
            }
            // The point property replaces line and column so the sort uses the finding's point,
            // while the region tuple keeps the region's start.
            if (const JsonNode* point = node.Path({"properties", kPointProperty})) {
                result.line = Number(point->Find("line"));
                result.column = Number(point->Find("column"));
            }
            results.push_back(std::move(result));
        }
    }
    // Stable, so results equal in every key keep their log order.
    std::stable_sort(results.begin(), results.end(),
                     [](const Result& a, const Result& b) { return a.Order() < b.Order(); });

    // Identical results without a region: as many as one log holds.
    std::map<std::string, std::map<std::size_t, std::size_t>> perLog;
    // Counts copies of each region-less text per log; e.g. a text held twice by log 0 and once by
    // log 1 is written twice.
    for (const Result& result : results) {
        if (!result.hasRegion) {
            ++perLog[result.text][result.log];
        }
    }
    JsonNode mergedResults{JsonNode::Kind::Array};
    std::set<std::tuple<std::string, std::uint64_t, std::uint64_t,
                        std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t>,
                        std::pair<std::uint64_t, std::string>>>
        places;
    std::set<std::string> written;
    for (const Result& result : results) {
        if (result.hasRegion) {
            // A span result is written at its first sorted occurrence per file, point, region and
            // rule; message and other members are not in the key, so the first in sort order wins.
            if (places.emplace(result.file, result.line, result.column, result.region, result.rule)
                    .second) {
                mergedResults.items.push_back(*result.node);
            }
            continue;
        }
        // Every copy of a text was written at its first occurrence, so later ones are skipped.
        if (!written.insert(result.text).second) {
            continue;
        }
        std::size_t most = 0;
        for (const auto& [log, count] : perLog[result.text]) {
            most = std::max(most, count);
        }
        // Writes all the copies together at the text's first position in sorted order.
        mergedResults.items.insert(mergedResults.items.end(), most, *result.node);
    }

    // The first log's tree becomes the output, keeping its other members and order; run and driver
    // are looked up again in merged.
    JsonNode merged = std::move(read[0].root);
    JsonNode& run = merged.Find("runs")->items[0];
    JsonNode& driver = *run.Find("tool")->Find("driver");
    if (JsonNode* list = driver.Find("rules")) {
        *list = std::move(mergedRules);
    } else {
        // A driver without rules gets the merged list appended as its last member.
        driver.members.emplace_back("rules", std::move(mergedRules));
    }
    *run.Find("results") = std::move(mergedResults);
    // Indentation argument 2 and a trailing newline, as WriteSarif writes its log.
    return OrderedJsonText(merged, 2) + "\n";
}

}  // namespace Qor::Sentrel
