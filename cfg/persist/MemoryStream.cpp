/*
 * Implements a reference-counted stream over a byte buffer that it owns or borrows, with separate
 * read and write positions over the same data. Write copies at writePosition_ and raises size_
 * when it passes it. Read copies from readPosition_ up to size_. A borrowed buffer is written in
 * place while writes fit. Once a write needs more than capacity_, Reserve moves the data into a
 * new owned buffer, and the borrowed one is no longer touched.
 */
#include "cfg/persist/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace Qor::Utility {

MemoryStream* MemoryStream::Create(std::size_t capacity) {
    auto* stream = new MemoryStream();
    stream->capacity_ = capacity == 0 ? kDefaultCapacity : capacity;
    // Plain new throws on failure, unlike the nothrow growth in Reserve.
    stream->owned_.reset(new std::uint8_t[stream->capacity_]);
    stream->data_ = stream->owned_.get();
    return stream;
}

MemoryStream* MemoryStream::CreateOver(void* buffer, std::size_t size) {
    auto* stream = new MemoryStream();
    stream->data_ = static_cast<std::uint8_t*>(buffer);
    stream->capacity_ = size;
    stream->size_ = size;
    return stream;
}

MemoryStream* MemoryStream::CreateReadOnly(const void* data, std::size_t size) {
    // The data is only read: writes are refused before they touch it.
    MemoryStream* stream = CreateOver(const_cast<void*>(data), size);
    stream->readOnly_ = true;
    return stream;
}

HRESULT MemoryStream::QueryInterface(const Guid& iid, void** object) {
    if (object == nullptr) {
        return E_FAIL;
    }
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IMemoryStream) {
        *object = static_cast<IMemoryStream*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t MemoryStream::AddRef() {
    return ++refCount_;
}

std::uint32_t MemoryStream::Release() {
    std::uint32_t left = --refCount_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT MemoryStream::Read(void* buffer, std::uint32_t count, std::uint32_t* readOut) {
    // Reads stop at size_, never in spare capacity, and return 0 bytes with S_OK at the end.
    std::size_t available = size_ > readPosition_ ? size_ - readPosition_ : 0;
    std::size_t n = std::min<std::size_t>(count, available);
    if (n != 0) {
        std::memcpy(buffer, data_ + readPosition_, n);
        readPosition_ += n;
    }
    if (readOut != nullptr) {
        *readOut = static_cast<std::uint32_t>(n);
    }
    return S_OK;
}

bool MemoryStream::Reserve(std::size_t needed) {
    if (needed <= capacity_) {
        return true;
    }
    std::size_t capacity = capacity_;
    while (capacity < needed) {
        // Near the top of size_t, capacity * 3 could overflow, so growth jumps straight to
        // `needed`.
        if (capacity > std::numeric_limits<std::size_t>::max() / 3) {
            capacity = needed;
            break;
        }
        std::size_t next = capacity * 3 / 2;
        // Tiny buffers (0 or 1 byte) would never grow by 3/2.
        capacity = next > capacity ? next : capacity + 1;
    }
    // Using nothrow turns an allocation failure into false, which Write reports as E_FAIL.
    std::unique_ptr<std::uint8_t[]> grown(new (std::nothrow) std::uint8_t[capacity]);
    if (!grown) {
        return false;
    }
    if (size_ != 0) {
        // Only the size_ bytes of data are copied, not the spare capacity.
        std::memcpy(grown.get(), data_, size_);
    }
    owned_ = std::move(grown);
    data_ = owned_.get();
    capacity_ = capacity;
    return true;
}

HRESULT MemoryStream::Write(const void* buffer, std::uint32_t count, std::uint32_t* writtenOut) {
    if (writtenOut != nullptr) {
        *writtenOut = 0;
    }
    if (readOnly_) {
        return E_FAIL;
    }
    if (count == 0) {
        return S_OK;
    }
    // Guards writePosition_ + count against wrapping before it is passed to Reserve.
    if (writePosition_ > std::numeric_limits<std::size_t>::max() - count ||
        !Reserve(writePosition_ + count)) {
        return E_FAIL;
    }
    std::memcpy(data_ + writePosition_, buffer, count);
    writePosition_ += count;
    // Overwriting existing data leaves size_ alone. Example: size 10 and a 4-byte write at 2 keeps
    // size 10.
    size_ = std::max(size_, writePosition_);
    if (writtenOut != nullptr) {
        *writtenOut = count;
    }
    return S_OK;
}

}  // namespace Qor::Utility
