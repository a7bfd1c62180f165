// Out-of-line members of the host interfaces: the default callbacks and the
// destructors, so their virtual tables live once, in the runtime library.
#include "qorx/AnalysisContainer.h"
#include "qorx/AnalysisExtension.h"
#include "qorx/ExtensionRegistry.h"
#include "qorx/ExtensionSite.h"
#include "qorx/QorXtension.h"

namespace Qor::Qorx {

AnalysisContainer::~AnalysisContainer() = default;

// Answering false means that neither path analysis nor CompleteFunction runs for an extension that
// does not override this.
bool AnalysisExtension::AnalyzeFunction(AnnotationSource*, IR::Cfg*) {
    return false;
}
void AnalysisExtension::CompleteFunction(AnnotationSource*, IR::Cfg*) {}
void AnalysisExtension::GetRuleDefectIds(std::vector<int>&, const WideStringView&,
                                         const WideStringView&) {}
// The out-of-line destructor lets a plug-in's `delete` of a derived extension reach the right
// destructor through the virtual table.
AnalysisExtension::~AnalysisExtension() = default;

// The empty result {null, 0} tells the host that the extension keeps nothing for the function's
// paths.
PathsResult QorXtension::BeginPaths(HostWord, PathState*) {
    return {};
}
void QorXtension::BeginPath(HostWord, PathState*) {}
void QorXtension::EndPath(HostWord, PathOutcome*) {}
void QorXtension::EndPaths(HostWord, PathState*) {}
void QorXtension::MergePaths(IR::CfgNode*, HostWord, PathState*) {}
void QorXtension::VisitNode(IR::CfgNode*, HostWord, PathState*) {}
// Each transfer default ignores its arguments, so an extension overrides only the callbacks it
// needs.
void QorXtension::TransferDeclaration(IR::CfgNode*, HostWord, PathState*, PathSource*) {}
void QorXtension::TransferBranch(IR::CfgNode*, HostWord, PathState*, std::size_t) {}
void QorXtension::TransferReturn(IR::CfgNode*, HostWord, PathState*, PathSource*) {}
void QorXtension::TransferThrow(IR::CfgNode*, HostWord, PathState*) {}
void QorXtension::TransferCall(IR::CfgNode*, HostWord, PathState*, HostWord, HostWord,
                               CallArgumentPaths) {}
void QorXtension::TransferCallReturn(IR::CfgNode*, HostWord, PathState*, PathSource*) {}
void QorXtension::TransferCallUnwind(IR::CfgNode*, HostWord, PathState*) {}
void QorXtension::VisitExpression(HostWord, IR::Expression*) {}
void QorXtension::TransferExpression(IR::CfgNode*, IR::Expression*, HostWord, PathState*, HostWord,
                                     PathSource*, PathSource*) {}
void QorXtension::TransferCondition(IR::CfgNode*, IR::Expression*, HostWord, PathState*, bool) {}
void QorXtension::TransferUse(IR::CfgNode*, IR::Expression*, HostWord, PathState*, HostWord,
                              PathSource*) {}
QorXtension::~QorXtension() = default;

// Reserved slots get empty bodies so that their positions in the virtual table are filled and
// callable.
void ExtensionRegistry::Reserved0() {}

void ExtensionSite::Reserved0() {}
void ExtensionSite::Reserved1() {}
void ExtensionSite::Reserved2() {}

}  // namespace Qor::Qorx
