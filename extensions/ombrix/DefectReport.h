#pragma once

#include <string_view>

namespace Qor::IR {
class CfgNode;
}  // namespace Qor::IR

namespace Qor::Qorx {
class AnalysisExtension;
}  // namespace Qor::Qorx

namespace Qor::Ombrix {

// Hands one defect at `node` to the site of `extension`: `message` as a view
// of exactly its text and an empty code-edit view. The message's characters
// must be NUL-terminated in storage (a literal or a WideString). The site must
// have been set by the host (a missing site stops the process).
void ReportDefect(Qorx::AnalysisExtension& extension, IR::CfgNode* node, int defectId,
                  std::u16string_view message);

}  // namespace Qor::Ombrix
