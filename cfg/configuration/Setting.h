#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cfg/configuration/Context.h"
#include "cfg/configuration/NumberSet.h"
#include "cfg/configuration/ValueNode.h"

namespace Qor::Configuration {

// A named setting whose text value may differ by context. The value is a
// decision tree over the attributes of a Context: a value can be given for
// every query and narrower values for particular tools, files, functions, ...
// and read back for any query context.
//
// Reading (every Get... operation): the query must intersect the setting's
// own context (otherwise an internal-consistency failure, RukException);
// each attribute the tree asks about picks the subtree for the query's value,
// the subtree for other values, or the one for an empty attribute.
//
// Not synchronised: readers may run on several threads while nobody writes.
class Setting {
public:
    // The largest value tree a setting keeps, by estimated bytes. A SetValue
    // that would grow the tree beyond it raises ValueError and changes nothing.
    static constexpr std::size_t kMaxValueTreeBytes = std::size_t{16} << 20;

    // A setting for `context` whose every query reads `defaultText`. It enters
    // the process-wide registry under `name` unless the name is taken (then a
    // notice is reported and the registry keeps the first). The settings
    // "CfgPersist.PersistFile", "Extensions" and "UseBuiltin_HRESULT_FROM_WIN32"
    // take their default from the environment variable "QOR." followed by the
    // name, when it is set.
    Setting(std::string_view name, std::string_view defaultText,
            const Context& context = Context());
    // A copy of `other` (name, values, own context) specialised to `context`.
    // The copy does not enter the registry.
    Setting(const Setting& other, const Context& context);
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;
    virtual ~Setting();

    // Narrows the setting to `context`: merges it into the own context and
    // keeps, for each attribute the context fixes, only the values that apply.
    virtual void Specialize(const Context& context);
    // True when the setting has one value for every query.
    virtual bool IsFixed() const;
    virtual const std::string& GetName() const;
    // The text as a flag: "", "0", "false", "no" are false; "1", "true", "yes"
    // are true (words in any case). Any other text reports a value-error line
    // through the diagnostic sink and reads as false; never throws ValueError.
    virtual bool GetBool(const Context& query) const;
    // The text as one number or flag name; 0 when empty. ValueError when malformed.
    virtual std::int64_t GetNumber(const Context& query) const;
    // The text as a set of numbers, flag names and ranges. ValueError when malformed.
    virtual NumberSet GetNumberSet(const Context& query) const;
    virtual std::string GetText(const Context& query) const;
    // The text as a ';'-separated list; with `expandResponseFiles` an item
    // "@file" stands for the lines of the file. ValueError when a file cannot
    // be read.
    virtual std::vector<std::string> GetList(const Context& query, bool expandResponseFiles) const;
    // Gives `text` as the value for every query that matches `context`; a
    // value for a wider context overwrites narrower ones given before.
    virtual void SetValue(std::string_view text, const Context& context);

    // The setting's own context (the one it was declared or specialised for).
    const Context& GetContext() const { return context_; }
    // Replaces this setting's values and own context with copies of
    // `other`'s; the name and the registry entry stay. For saving and putting
    // back the state of settings.
    void CopyValuesFrom(const Setting& other);
    // The value tree, for inspection.
    const ValueNode& GetRoot() const { return *root_; }

private:
    const std::string& Lookup(const Context& query) const;

    std::string name_;
    std::unique_ptr<ValueNode> root_;
    Context context_;
    bool registered_ = false;
};

}  // namespace Qor::Configuration
