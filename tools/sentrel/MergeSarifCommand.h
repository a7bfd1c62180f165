#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace Qor::Sentrel {

// `sentrel merge-sarif OUT.sarif IN.sarif...`: writes to OUT the log of one
// run made of the logs of its parts (SarifMerge.h); OUT may be one of the
// inputs. Exit 0; 2 for a usage error, an input that cannot be read or is no
// such log, or an output that cannot be written.
int RunMergeSarif(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace Qor::Sentrel
