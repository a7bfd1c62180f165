/*
 * Declares the built-in configuration settings in three groups, "CfgManagement", "Global" and
 * "QOR". Each setting has a name, a default in text form and a description, and some list the
 * values they accept. The groups live in one function-local static, built on first use. A
 * namespace-scope initializer forces that build while this unit is initialized, and
 * EnsureBuiltinSettings lets other code force it earlier. GetBuiltinSetting looks a setting up by
 * name through FindSetting and fails an assertion when the name is unknown.
 */
#include "cfg/configuration/BuiltinSettings.h"

#include <memory>
#include <vector>

#include "cfg/configuration/Registry.h"
#include "cfg/configuration/SettingGroup.h"
#include "utility/Assert.h"

namespace Qor::Configuration {

namespace {

// One accepted value of a setting, with its description.
struct ValueSpec {
    const char* name;
    const char* description;
};

// defaultText is the setting's default as text. values stays empty for settings that list no
// accepted values.
struct SettingSpec {
    const char* name;
    const char* defaultText;
    const char* description;
    std::vector<ValueSpec> values = {};
};

// Adds each setting before its values, because AddSettingValue refers to the setting by the same
// name.
void Declare(SettingGroup& group, const std::vector<SettingSpec>& settings) {
    for (const auto& spec : settings) {
        group.AddSetting(spec.name, spec.description, spec.defaultText);
        for (const auto& value : spec.values) {
            group.AddSettingValue(spec.name, value.name, value.description);
        }
    }
}

// The members are constructed with their names and descriptions before the constructor body runs,
// so each group exists when Declare fills it.
struct BuiltinGroups {
    SettingGroup cfgManagement{
        "CfgManagement",
        "Construction and persistent storage of CFGs. Entities not constructed cannot be "
        "persisted."};
    SettingGroup global{"Global", "Universal settings"};
    SettingGroup qor{"QOR", "Files and settings used by many QOR components"};

    BuiltinGroups() {
        // Each default here is one of the setting's own listed values, for example "Build" for
        // AnnotationBuildLevel.
        Declare(
            cfgManagement,
            {
                {"AnnotationBuildLevel",
                 "Build",
                 "Whether to build annotations and (managed) attributes.",
                 {{"Ignore", "Do not build annotations."}, {"Build", "Build annotations."}}},
                {"AnnotationPersistLevel",
                 "Persist",
                 "Whether to persist annotations and (managed) attributes.",
                 {{"Ignore", "Do not persist annotations."}, {"Persist", "Persist annotations."}}},
                {"MethodBuildLevel",
                 "Build",
                 "Whether to build class/struct method information.",
                 {{"Ignore", "Do not build methods."},
                  {"Build", "Build methods."},
                  {"BuildVirtualOnly", "Build virtual methods only."}}},
                {"MethodPersistLevel",
                 "Persist",
                 "Whether to persist class/struct method information.",
                 {{"Ignore", "Do not persist methods."},
                  {"Persist", "Persist methods."},
                  {"PersistVirtualOnly", "Persist virtual methods only."}}},
                {"FieldPersistLevel",
                 "Persist",
                 "Whether to persist class/struct/union field information.",
                 {{"Ignore", "Do not persist fields."}, {"Persist", "Persist fields."}}},
            });
        // These settings list no values. Flags default to "false", and the function lists are
        // separated by semicolons, as the default of UsualExitFunctions shows.
        Declare(
            global,
            {
                {"RunDirectory", "",
                 "The directory for reading in and writing out intermediate files"},
                {"StatisticsFlags", "", "Numbered kinds of statistical information to produce"},
                {"DebugFlags", "", "Numbered kinds of debugging behavior to perform"},
                {"DisplayFlags", "", "Numbered kinds of display information to produce for the UI"},
                {"DoJITDebugging", "false", "Enable just-in-time debugging on program faults"},
                {"DoBreakPoint", "false", "Halt execution and enter the debugger"},
                {"BreakAtStart", "false",
                 "Halt execution and enter the debugger at beginning of tool."},
                {"BreakAtAssert", "false",
                 "Behaviour of assertion failures - if true, execute a DebugBreak to allow "
                 "debugger to be attached before usual assertion failure (throwing exception or "
                 "exiting program)\n"},
                {"ConsoleNotificationForAnomalies", "false",
                 "Output to console when anomalies arise."},
                {"GenerateHalyardReport", "false",
                 "Report to Halyard when a critical error condition arises."},
                {"UsualExitFunctions", "exit;abort;DebugBreak;intrinsic.__debugbreak",
                 "List of functions that are well known to never return. Include breakpoints "
                 "and asserts. CFGBuilder will remove the successor edge for these functions. "},
                {"ExitFunctions", "",
                 "List of additional functions that are known to never return. Default exit "
                 "functions are in setting 'UsualExitFunctions'. CFGBuilder will remove the "
                 "successor edge for these functions. "},
                {"NoThrowFunctions", "",
                 "List of functions that should be treated as if they don't throw exceptions.  "
                 "CFGBuilder will remove the exception successor edge for these functions. "},
            });
        // Most defaults here are file names. DoVMap, VFGLite and DoSimstateSlicing are "true" or
        // "false" switches.
        Declare(
            qor,
            {
                {"PropertyFile", "bench.spec", "An TARN property file"},
                {"ValueFlowGraphFile", "bench.vfg", "A linked source program value flow graph"},
                {"LibraryFile", "bench.lib", "Optional file with known library functions"},
                {"SCCFile", "bench.scc", "All call graph strongly connected components"},
                {"AllFile", "bench.all",
                 "One strongly connected component for the entire call graph"},
                {"DoVMap", "true", "Produce and use VMap files to remap Cfg ECR ids"},
                {"BigModFile", "bigModSet.info", "Optional file with big mod set information"},
                {"VFGLite", "false", "Use lightweight non-conservative representation for VFG."},
                {"CFGDatabase", "cfgDatabase.blob",
                 "Optional file for persisting program CFGs as a blob"},
                {"SCCInfoDatabase", "sccInfoDatabase.blob",
                 "Optional file for persisting SCC information as a blob"},
                {"UpInfoFile", "up.info",
                 "File for persisting the UP (callee->caller) information, which is created in "
                 "P1 Slicing and used by upwards propagation in P2Dataflow"},
                {"FunctionIdInfoFile", "functionId.info",
                 "Default: functionIdInfo.infoFile for persisting the function id (id->name) "
                 "information"},
                {"DoSimstateSlicing", "false",
                 "Whether to perform simstate slicing (i.e., to ignore information irrelevant "
                 "to branches)"},
                {"SimstateSlicingInfoFile", "simstateSlicing.info",
                 "File for storing the simstate slicing information.Should be provided if "
                 "DoSimstateSlicing is true.Default: simstateSlicing.info"},
                {"EventInfoFile", "event.info",
                 "File for storing the event map (function->event).Default: event.info"},
            });
    }
};

// Created on first use and, at the latest, while the library loads; lives
// until process exit.
BuiltinGroups& Builtins() {
    // A function-local static is constructed once, on the first call, and C++ makes that
    // construction safe against concurrent first calls.
    static BuiltinGroups builtins;
    return builtins;
}

// The comma expression runs EnsureBuiltinSettings during dynamic initialization and yields true.
// The constant itself is never read.
[[maybe_unused]] const bool kBuiltinsReady = (EnsureBuiltinSettings(), true);

}  // namespace

// Code running in another unit's static initializers can call this to get the groups built, since
// the order of initialization across units is unspecified.
void EnsureBuiltinSettings() {
    Builtins();
}

// The name must be a declared setting; an unknown one fails the assertion rather than returning
// null.
Setting& GetBuiltinSetting(std::string_view name) {
    Setting* setting = FindSetting(name);
    RUK_ASSERT(setting != nullptr);
    return *setting;
}

}  // namespace Qor::Configuration
