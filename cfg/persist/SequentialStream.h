#pragma once

#include <cstddef>
#include <cstdint>

namespace Qor::Utility {

// Result codes of the sequential-stream contract.
using HRESULT = std::int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

constexpr bool Succeeded(HRESULT hr) {
    return hr >= 0;
}

// A 128-bit interface id.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    friend bool operator==(const Guid&, const Guid&) = default;
};

// 00000000-0000-0000-c000-000000000046
constexpr Guid IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// 0c733a30-2a1c-11ce-ade5-00aa0044773a
constexpr Guid IID_ISequentialStream = {
    0x0c733a30, 0x2a1c, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3a}};
// 6fd321f6-afc4-4a88-bbc8-94a41e590347
constexpr Guid IID_IMemoryStream = {
    0x6fd321f6, 0xafc4, 0x4a88, {0xbb, 0xc8, 0x94, 0xa4, 0x1e, 0x59, 0x03, 0x47}};

// Reference-counted object that answers for the interfaces it implements.
// QueryInterface stores the interface (with a reference added) in *object and
// returns S_OK, or stores null and returns E_NOINTERFACE.
class IUnknown {
public:
    virtual HRESULT QueryInterface(const Guid& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    // Destroys the object when the count reaches 0; returns the count left.
    virtual std::uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// A byte stream read or written front to back.
class ISequentialStream : public IUnknown {
public:
    // Reads up to count bytes into buffer; stores the number read in *readOut
    // when readOut is not null. A stream that simply ends reads fewer bytes and
    // still returns S_OK; E_FAIL means the stream reported an error.
    virtual HRESULT Read(void* buffer, std::uint32_t count, std::uint32_t* readOut) = 0;
    // Writes count bytes; stores the number written in *writtenOut when given.
    // Returns S_OK when all were written, else E_FAIL.
    virtual HRESULT Write(const void* buffer, std::uint32_t count, std::uint32_t* writtenOut) = 0;
};

// A sequential stream over a byte buffer in memory, with separate read and
// write positions.
class IMemoryStream : public ISequentialStream {
public:
    // The buffer; the first GetSize() bytes hold data.
    virtual const std::uint8_t* GetData() const = 0;
    // Number of bytes of data: the caller's buffer size, or the furthest
    // position written.
    virtual std::size_t GetSize() const = 0;
    virtual std::size_t GetCapacity() const = 0;
    virtual std::size_t GetReadPosition() const = 0;
    virtual std::size_t GetWritePosition() const = 0;
};

}  // namespace Qor::Utility
