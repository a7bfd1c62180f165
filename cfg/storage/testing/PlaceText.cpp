/*
 * Turns a source place into one line of text, formatting its four locations with one shared helper
 * so that equal places give equal text.
 */
#include "cfg/storage/testing/PlaceText.h"

namespace Qor::IO::Testing {

std::string DescribePlace(const IR::SourcePlace* place) {
    if (place == nullptr) {
        return "none";
    }
    // A null location prints "-", so each of the four fields keeps its position in the line.
    auto point = [](const IR::Location* l) {
        return l == nullptr ? std::string("-")
                            : std::string(l->fileName) + ":" + std::to_string(l->line) + ":" +
                                  std::to_string(l->column);
    };
    return point(place->begin) + " " + point(place->end) + " " + point(place->focus) + " " +
           point(place->spelling) + (place->inSystemMacro ? " system" : "");
}

}  // namespace Qor::IO::Testing
