#pragma once

#include <exception>
#include <memory>

#include "frontend/FrontEnd.h"

namespace clang {
class ASTConsumer;
}

namespace Qor::FrontEnd {

// The AST consumer that lowers a parsed unit: selects the functions, lowers
// each into a graph with a fresh set of IR managers for the unit, finishes the
// graph and hands it to the sink. Counts go to `stats`. A function whose
// lowering fails (an internal error of the IR, or any other exception while
// building it) is skipped and counted by reason. An exception from the sink
// stops the unit; it is stored in `sinkFailure` rather than thrown through
// Clang's frames, and the caller rethrows it.
std::unique_ptr<clang::ASTConsumer> MakeLoweringConsumer(const FrontEndOptions& options,
                                                         const FunctionSink& sink,
                                                         FrontEndStats& stats,
                                                         std::exception_ptr& sinkFailure);

}  // namespace Qor::FrontEnd
