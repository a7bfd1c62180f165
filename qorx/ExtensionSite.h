#pragma once

#include "qorx/QorxApi.h"

namespace Qor::IR {
class Cfg;
class CfgNode;
}  // namespace Qor::IR

namespace Qor::Qorx {

class AnalysisExtension;

// Where an extension reports. The host owns the site and sets it on each
// extension (AnalysisExtension::site_) before the first callback.
//
// Message and code-edit arguments point at views; a view covers its text
// without the terminating character. Code edits may be the empty view
// {null, 0}. The site copies what it keeps: the views need only live for the
// call.
class QORX_API ExtensionSite {
public:
    // Not called by plug-ins; the defaults do nothing.
    virtual void Reserved0();
    virtual void Reserved1();
    virtual void Reserved2();
    // An extension starts its work on `cfg`.
    virtual void BeginFunction(AnalysisExtension* extension, IR::Cfg* cfg) = 0;
    // An extension is done with the current function.
    virtual void EndFunction(AnalysisExtension* extension) = 0;
    // A defect at `node` (the host shows the node's location).
    virtual void ReportDefect(IR::CfgNode* node, int defectId, const WideStringView* message,
                              const WideStringView* codeEdits) = 0;
    // A defect of the current function as a whole.
    virtual void ReportFunctionDefect(int defectId, const WideStringView* message,
                                      const WideStringView* codeEdits) = 0;

protected:
    ~ExtensionSite() = default;
};

}  // namespace Qor::Qorx
