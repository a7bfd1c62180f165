/*
 * Lowers one C++ file through the front end and turns each resulting graph into text for
 * comparison with a stored expected dump. DumpFile builds a compile command and passes a sink
 * lambda to LowerTranslationUnit. The sink validates each graph and writes it into one shared
 * stream, then adds the details the graph text leaves out. ClassOf and DumpClass follow formal
 * parameter types to class bodies. They share a per-graph set, so each class is printed once for
 * that graph. The front end's diagnostics are appended only after all graphs.
 */
#include "tests/frontend/GoldenDump.h"

#include <filesystem>
#include <set>
#include <sstream>

#include "cfg/cfg/Cfg.h"
#include "cfg/expr/Expression.h"
#include "cfg/symbol/ConstFacts.h"
#include "cfg/symbol/Symbol.h"
#include "cfg/type/Type.h"
#include "cfg/type/TypeManager.h"
#include "frontend/FrontEnd.h"
#include "utility/Assert.h"
#include "utility/RukException.h"

namespace Qor::FrontEnd::Testing {

namespace {

// The class a type leads to through pointers, references, arrays, modifiers
// and aliases, or null.
const IR::Type* ClassOf(const IR::Type* type) {
    // Strips pointer, reference and array layers until a class, struct or union is reached. Any
    // other kind of type returns null. For example, `Derived**` leads to `Derived`, while `int[4]`
    // reaches `int` and yields null.
    while (type != nullptr && !type->IsCsu()) {
        if (type->IsPointerOrReference()) {
            type = type->GetPointee();
        } else if (type->IsArray()) {
            type = type->GetElementType();
        } else {
            return nullptr;
        }
    }
    // Modifiers and aliases are skipped only on the class that was found. That result is what
    // DumpClass keys its `done` set on.
    return type == nullptr ? nullptr : type->SkipModifiers()->SkipAliases();
}

// Prints one class: its size, bases, fields, whether fields and methods are known, and its method
// count. It then recurses depth-first into the classes its bases and then its fields lead to. A
// false result from `done.insert` stops repeats and cycles, such as a struct holding a pointer to
// its own type.
void DumpClass(std::ostream& out, const IR::Type* type, std::set<const IR::Type*>& done) {
    if (type == nullptr || !done.insert(type).second) {
        return;
    }
    out << "  " << IR::ToDebugString(type) << " size " << type->GetSize() << "\n";
    for (const IR::Symbol* base : type->GetBaseClasses()) {
        out << "    base " << base->GetName() << "\n";
    }
    for (const IR::Symbol* field : type->GetFields()) {
        out << "    field " << field->GetName() << " " << IR::ToDebugString(field->GetType())
            << " +" << field->GetMemberValue() << "\n";
    }
    // The bools print as 1 or 0 because the stream is not set to boolalpha.
    out << "    fields known " << type->AreFieldsKnown() << ", methods known "
        << type->AreMethodsKnown() << ", " << type->GetMethods().size() << " methods\n";
    // Recursion starts only after this class is fully printed, so a class always comes before the
    // classes it contains.
    for (const IR::Symbol* base : type->GetBaseClasses()) {
        DumpClass(out, ClassOf(base->GetType()), done);
    }
    for (const IR::Symbol* field : type->GetFields()) {
        DumpClass(out, ClassOf(field->GetType()), done);
    }
}

}  // namespace

std::string DumpFile(const std::string& path, bool locations, bool types) {
    std::ostringstream out;
    CompileCommand command;
    // This directory is used both as the working directory and as the prefix removed from macro
    // file names.
    command.directory = std::filesystem::path(path).parent_path().string();
    command.file = path;
    // __FILE__ (in assert, say) names the file without the checkout's path, so
    // the literal's length in a dump is the same wherever the tests run.
    command.arguments = {"clang++", "-std=c++20",
                         "-fmacro-prefix-map=" + command.directory + "/=", path};
    FrontEndOptions options;
    auto sink = [&](IR::Cfg& cfg) {
        try {
            // A failed validation is caught so the dump goes on. The failed condition is recorded
            // and the graph is still written. GoldenTest searches the output for "INVALID GRAPH".
            cfg.Validate();
        } catch (const Utility::RukException&) {
            out << "INVALID GRAPH: " << Utility::LastAssertion().condition << "\n";
        }
        cfg.WriteText(out);
        std::string generated;
        // Ids are gathered in node order onto one line. The line is omitted when no node is
        // compiler-generated.
        for (const IR::CfgNode* node : cfg.GetNodes()) {
            if (node->IsCompilerGenerated()) {
                generated += " " + std::to_string(node->GetId());
            }
        }
        if (!generated.empty()) {
            out << "  compiler-generated:" << generated << "\n";
        }
        // A graph without a symbol, or with function kind 0, prints no kind line.
        if (cfg.GetSymbol() != nullptr && cfg.GetSymbol()->GetFunctionKind() != 0) {
            out << "  function kind " << cfg.GetSymbol()->GetFunctionKind() << "\n";
        }
        if (types) {
            // A fresh set for each graph means a class used by several formals prints once here,
            // but again under the next graph that uses it.
            std::set<const IR::Type*> done;
            for (const IR::Expression* formal : cfg.GetFormals()) {
                DumpClass(out, ClassOf(formal->GetType()), done);
            }
        }
        for (const IR::Expression* formal : cfg.GetFormals()) {
            // Null formals and formals without a symbol are skipped.
            const IR::Symbol* symbol = formal != nullptr ? formal->GetSymbol() : nullptr;
            if (symbol == nullptr) {
                continue;
            }
            // The annotations written in the source; the const checker's
            // facts (IR::ConstFacts) have tests of their own.
            std::string written;
            for (const IR::Annotation& annotation : symbol->GetAnnotations()) {
                // Names that ConstFacts classes as facts are left out, so only source annotations
                // remain.
                if (!IR::ConstFacts::IsFact(annotation.name)) {
                    written += " " + annotation.name;
                }
            }
            if (!written.empty()) {
                out << "  annotations of " << symbol->GetDisplayName() << ":" << written << "\n";
            }
        }
        if (locations) {
            for (const IR::CfgNode* node : cfg.GetNodes()) {
                const IR::Location* location = node->GetLocation();
                out << "  " << node->GetId() << " ";
                if (location == nullptr) {
                    out << "?\n";
                    continue;
                }
                // Only the last path component is kept, so the output does not depend on where the
                // checkout lives. A node without a location prints "?" instead.
                out << std::filesystem::path(std::string(location->fileName)).filename().string()
                    << ":" << location->line << ":" << location->column << "\n";
            }
        }
        // A blank line separates one graph's block from the next.
        out << "\n";
    };
    // The sink runs during lowering, so every graph's text comes before any "error:" line.
    TranslationUnitResult result = LowerTranslationUnit(command, options, sink);
    for (const std::string& diagnostic : result.diagnostics) {
        out << "error: " << diagnostic << "\n";
    }
    return out.str();
}

}  // namespace Qor::FrontEnd::Testing
