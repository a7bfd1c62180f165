/*
 * Builds the const checker's function reports exactly as the tests compare them. Each helper pairs
 * a defect id with the full message text, quoting the parameter or function name with Quoted and,
 * where one is given, inserting the annotation text verbatim. All of them go through
 * FunctionReport, so every expected report has no node: it is a report about the function as a
 * whole rather than about one statement. Expected text must match character for character, so any
 * change to the checker's wording has to be copied here.
 */
#pragma once

#include <string_view>

#include "tests/extensions/ombrix/foundation/ConstCheckerHost.h"
#include "utility/WideString.h"

// The const checker's reports as the tests expect them, texts spelled out.
namespace Qor::Ombrix::Testing::ConstReports {

// Wraps the name in single quotes, so u"p" becomes u"'p'" inside every message below.
inline Utility::WideString Quoted(std::u16string_view name) {
    return u"'" + Utility::WideString(name) + u"'";
}

inline Report CouldBeConst(std::u16string_view name) {
    return FunctionReport(26400,
                          u"Parameter " + Quoted(name) + u" could safely be declared const.");
}
// The annotation is named in a second sentence after the suggestion, so u"_In_" yields "...
// declared const. _In_ could then be removed as redundant."
inline Report InCouldBeConst(std::u16string_view name, std::u16string_view annotation) {
    return FunctionReport(
        26401, u"Parameter " + Quoted(name) + u" could safely be declared const. " +
                   Utility::WideString(annotation) + u" could then be removed as redundant.");
}
// The inout and out reports below have identical text, so only their ids, 26402 and 26403, tell
// them apart when reports are compared.
inline Report InoutCouldBeConst(std::u16string_view name, std::u16string_view annotation) {
    return FunctionReport(
        26402, u"Parameter " + Quoted(name) + u" could safely be declared const. " +
                   Utility::WideString(annotation) + u" could then be removed as inaccurate.");
}
inline Report OutCouldBeConst(std::u16string_view name, std::u16string_view annotation) {
    return FunctionReport(
        26403, u"Parameter " + Quoted(name) + u" could safely be declared const. " +
                   Utility::WideString(annotation) + u" could then be removed as inaccurate.");
}
// Takes the function's name rather than a parameter's; with ConstFunction's default name this is
// u"f".
inline Report MemberCouldBeConst(std::u16string_view function) {
    return FunctionReport(
        26404, u"The member function " + Quoted(function) + u" could safely be declared const.");
}
// Here the annotation sits inside the sentence after "is declared" rather than in a trailing
// sentence, and the message suggests no const.
inline Report InNotConst(std::u16string_view name, std::u16string_view annotation) {
    return FunctionReport(26410, u"Parameter " + Quoted(name) + u" is declared " +
                                     Utility::WideString(annotation) +
                                     u" but not treated as const. This is a potentially "
                                     u"misleading annotation.");
}
inline Report ByValueIn(std::u16string_view name) {
    return FunctionReport(26450, u"Parameter " + Quoted(name) +
                                     u" is being passed by value. The annotation here is "
                                     u"redundant and should be removed.");
}
inline Report ConstPointerIn(std::u16string_view name) {
    return FunctionReport(26452, u"Parameter " + Quoted(name) +
                                     u" is being passed pointer to const. The annotation here is "
                                     u"redundant and should be removed.");
}

}  // namespace Qor::Ombrix::Testing::ConstReports
