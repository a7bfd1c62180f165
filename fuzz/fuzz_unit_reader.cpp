// libFuzzer target over the whole-unit reader: any byte string must either
// load (and then dump) or raise IOException or RukException. Anything else
// (a crash, a sanitizer report, another exception, a hang, runaway memory)
// is a finding.

#include <cstddef>
#include <cstdint>
#include <sstream>

#include "cfg/storage/UnitFile.h"
#include "utility/IOException.h"
#include "utility/RukException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        Qor::IO::LoadedUnit unit = Qor::IO::ReadUnitFromMemory(data, size);
        for (const auto& graph : unit.graphs) {
            std::ostringstream dump;
            graph->WriteText(dump);
            graph->WriteDot(dump, true);
        }
    } catch (const Qor::Utility::IOException&) {
    } catch (const Qor::Utility::RukException&) {
    }
    return 0;
}
