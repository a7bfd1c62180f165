#include "cfg/persist/MemoryBinaryReader.h"

namespace Qor::Utility {

namespace {

// The stream behind every reader over memory: it holds nothing and lives as
// long as the program, so readers (made by the thousand, one per small
// record) take no heap block for it, and any thread may share it.
class ExhaustedStream final : public ISequentialStream {
public:
    HRESULT QueryInterface(const Guid& iid, void** object) override {
        if (object == nullptr) {
            return E_FAIL;
        }
        if (iid == IID_IUnknown || iid == IID_ISequentialStream) {
            *object = static_cast<ISequentialStream*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    HRESULT Read(void* /*buffer*/, std::uint32_t /*count*/, std::uint32_t* readOut) override {
        if (readOut != nullptr) {
            *readOut = 0;
        }
        return S_OK;
    }
    HRESULT Write(const void* /*buffer*/, std::uint32_t /*count*/,
                  std::uint32_t* writtenOut) override {
        if (writtenOut != nullptr) {
            *writtenOut = 0;
        }
        return E_FAIL;
    }
};

ISequentialStream* Exhausted() {
    static ExhaustedStream stream;
    return &stream;
}

}  // namespace

MemoryBinaryReader::MemoryBinaryReader(const void* data, std::size_t size)
    : BinaryReader(Exhausted(), static_cast<const std::uint8_t*>(data), size) {}

}  // namespace Qor::Utility
