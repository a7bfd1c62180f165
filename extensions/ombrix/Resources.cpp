// The plug-in's resources: the defect catalogue and the string table (string
// 100 and one string per defect: its catalogue text and a full stop), laid out
// as qorx/ResourceFormat.h describes.
#include "qorx/ResourceFormat.h"

// Two levels of stringizing, so a macro argument is expanded before it becomes a string:
// SENTREL_NUMBER(QORX_RESOURCE_NOTE_TYPE) yields the value's text, where SENTREL_TEXT alone would
// yield the macro's name.
#define SENTREL_TEXT(x) #x
#define SENTREL_NUMBER(x) SENTREL_TEXT(x)

// The note header below gives the name size as 8.
static_assert(sizeof(QORX_RESOURCE_NOTE_NAME) == 8);

#ifndef SENTREL_RESOURCE_DIR
#error "SENTREL_RESOURCE_DIR names the directory of the resource files"
#endif

// clang-format off
#define SENTREL_STRING(id, text)                                 \
    "  sentrel_resource_begin \"STRING\", " #id ", 1033\n"       \
    "  .ascii \"" text "\"\n"                                    \
    "  sentrel_resource_end\n"

// Emits one ELF note per resource into an allocatable note section. The header is the name size 8,
// the descriptor size (label 1 to label 2, the payload's end), the note type and the name. The
// descriptor holds the language, the id, the type name's length (labels 3 to 4), the payload's
// length (labels 5 to 2), the type name padded to 4 bytes, then the payload. The numeric labels
// are local and resolved forward, so each begin must be closed by its end before the next begin.
// The macros are purged afterwards so their names do not stay defined for later assembler input.
__asm__(
    ".pushsection .note.sentrel.resources,\"a\",@note\n"
    ".macro sentrel_resource_begin type, id, language\n"
    "  .balign 4\n"
    "  .long 8\n"
    "  .long 2f - 1f\n"
    "  .long " SENTREL_NUMBER(QORX_RESOURCE_NOTE_TYPE) "\n"
    "  .asciz \"" QORX_RESOURCE_NOTE_NAME "\"\n"
    "1:\n"
    "  .long \\language\n"
    "  .long \\id\n"
    "  .long 4f - 3f\n"
    "  .long 2f - 5f\n"
    "3:\n"
    "  .ascii \"\\type\"\n"
    "4:\n"
    "  .balign 4\n"
    "5:\n"
    ".endm\n"
    ".macro sentrel_resource_end\n"
    "2:\n"
    "  .balign 4\n"
    ".endm\n"

    "  sentrel_resource_begin \"DEFECTDEFS\", 1, 1033\n"
    "  .incbin \"" SENTREL_RESOURCE_DIR "/DefectDefs.xml\"\n"
    "  sentrel_resource_end\n"

    SENTREL_STRING(100, "Sentrel")
    SENTREL_STRING(26400, "The parameter could be made const..")
    SENTREL_STRING(26401, "The parameter could be made const and the _In_ can be removed as redundant..")
    SENTREL_STRING(26402, "The parameter could be made const and the _Inout_ can be removed as inaccurate..")
    SENTREL_STRING(26403, "The parameter could be made const and the _Out_ can be removed as inaccurate..")
    SENTREL_STRING(26404, "The member function could be made const..")
    SENTREL_STRING(26410, "The parameter is marked _In_ but not treated as const..")
    SENTREL_STRING(26450, "_In_ is redundant on pass-by-value built-in types and should be removed..")
    SENTREL_STRING(26451, "The parameter is declared as a pointer but never checked for nullness. This parameter could be declared as a reference..")
    SENTREL_STRING(26452, "_In_ is redundant on pass-by-value built-in types and should be removed..")
    SENTREL_STRING(26481, "Don't use pointer arithmetic. Use span instead. (bounds.1).")
    SENTREL_STRING(26482, "Only index into arrays using constant expressions. (bounds.2).")
    SENTREL_STRING(26483, "Only index into arrays using constant expressions that are within bounds for the array. (bounds.2).")
    SENTREL_STRING(26484, "Don't use standard library functions and types that are not bounds-checked. (bounds.4).")
    SENTREL_STRING(26485, "No array to pointer decay. (bounds.3).")
    SENTREL_STRING(26490, "Don't use reinterpret_cast. (type.1).")
    SENTREL_STRING(26491, "Don't use static_cast downcasts. Use dynamic_cast instead. (type.2).")
    SENTREL_STRING(26492, "Don't use const_cast to cast away const. (type.3).")
    SENTREL_STRING(26493, "Don't use C-style casts that would perform a static_cast downcast, const_cast, or reinterpret_cast. (type.4).")
    SENTREL_STRING(26494, "Don't use a local variable before it has been initialized. (type.5).")
    SENTREL_STRING(26495, "Always initialize a member variable. (type.6).")

    ".purgem sentrel_resource_begin\n"
    ".purgem sentrel_resource_end\n"
    ".popsection\n");
// clang-format on
