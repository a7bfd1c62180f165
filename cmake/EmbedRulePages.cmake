# Writes a C++ source holding the rule pages of a directory as byte arrays.
# Run as: cmake -DPAGES_DIR=... -DOUTPUT=... -P EmbedRulePages.cmake
# Every page is named ID.md (the decimal defect id); other files are skipped.
file(GLOB pages RELATIVE "${PAGES_DIR}" "${PAGES_DIR}/*.md")
list(SORT pages COMPARE NATURAL)
set(arrays "")
set(entries "")
set(index 0)
foreach(page IN LISTS pages)
    if(NOT page MATCHES "^([0-9]+)\\.md$")
        continue()
    endif()
    set(id "${CMAKE_MATCH_1}")
    file(READ "${PAGES_DIR}/${page}" bytes HEX)
    string(LENGTH "${bytes}" hexLength)
    math(EXPR size "${hexLength} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
    string(APPEND arrays "const char kPage${index}[] = {${bytes}'\\0'};\n")
    string(APPEND entries "    {${id}, std::string_view(kPage${index}, ${size})},\n")
    math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp"
"// Generated from docs/rules/ at build time; do not edit.\n"
"#include \"tools/sentrel/RulePages.h\"\n\n"
"namespace Qor::Sentrel {\nnamespace {\n\n${arrays}\n"
"const RulePage kPages[] = {\n${entries}};\n\n}  // namespace\n\n"
"std::span<const RulePage> RulePages() { return kPages; }\n\n"
"}  // namespace Qor::Sentrel\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
