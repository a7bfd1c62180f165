#pragma once

#include <vector>

#include "cfg/cfg/Cfg.h"
#include "cfg/cfg/CfgManager.h"
#include "utility/ReferenceCounted.h"

namespace Qor::Demo {

// The bundled example, as C++ source text (file "demo.cpp").
extern const char* const kDemoSource;

// The IR of the example's functions, built through the IR factories the way a
// front end would: one graph per function, finished and topologically
// numbered, every node located in "demo.cpp".
struct DemoProgram {
    Utility::RefPtr<IR::CfgManager> manager;
    std::vector<Utility::RefPtr<IR::Cfg>> functions;
};

DemoProgram BuildDemoProgram();

}  // namespace Qor::Demo
