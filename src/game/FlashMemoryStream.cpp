/*
 * Serves a movie held in someone else's memory through the stream interface, prefixed with an
 * 8-byte header. Read tracks one position across header and movie. The header's second word is the
 * movie length, and length_ grows by 8 once that word is delivered, so from then on it bounds the
 * position. Every other stream method declines.
 */
#include "game/FlashMemoryStream.h"

#include <cstring>

namespace {

using launcher::com::E_NOTIMPL;
using launcher::com::S_FALSE;
using launcher::com::S_OK;

// Little-endian order: lowest byte first.
void PutWord(std::uint8_t* out, std::uint32_t value) {
    out[0] = std::uint8_t(value);
    out[1] = std::uint8_t(value >> 8);
    out[2] = std::uint8_t(value >> 16);
    out[3] = std::uint8_t(value >> 24);
}

}  // namespace

FlashMemoryStream::FlashMemoryStream(const void* data, std::uint32_t length)
    : data_(static_cast<const std::uint8_t*>(data)), movieLength_(length), length_(length) {}

FlashMemoryStream::HRESULT FlashMemoryStream::Read(void* buffer, ULONG count, ULONG* read) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    // The control's usual pattern is two 4-byte reads followed by the movie. These fast paths
    // serve those two reads whole.
    if (position_ == 0 && count == 4) {
        PutWord(out, kMagic);
        position_ = 4;
        if (read) *read = 4;
        return S_OK;
    }
    if (position_ == 4 && count == 4) {
        PutWord(out, length_);
        // From here on length_ counts header and movie, so the end check below compares against
        // position_, which also counts the header.
        length_ += 8;
        position_ = 8;
        if (read) *read = 4;
        return S_OK;
    }

    ULONG done = 0;
    if (position_ < 8) {
        // Not a read the control issues: the header is served byte by byte, so the
        // stream still yields the same bytes in the same order.
        std::uint8_t header[8];
        PutWord(header, kMagic);
        PutWord(header + 4, movieLength_);
        while (done < count && position_ < 8) out[done++] = header[position_++];
        // Assigned rather than incremented, so a header read in pieces cannot add the 8 twice.
        if (position_ == 8) length_ = movieLength_ + 8;
        if (done == count) {
            if (read) *read = done;
            return S_OK;
        }
    }

    ULONG rest = count - done;
    // For a 1000-byte movie, length_ is 1008. A 2000-byte read at position 8 is cut to 1000, and
    // the next read returns S_FALSE with nothing delivered.
    if (std::uint64_t(position_) + rest > length_) rest = length_ - position_;
    if (rest == 0 && done == 0) {
        if (read) *read = 0;
        return S_FALSE;
    }
    // position_ includes the 8 header bytes, so the movie offset is position_ - 8.
    if (rest > 0) std::memcpy(out + done, data_ + (position_ - 8), rest);
    position_ += rest;
    done += rest;
    if (read) *read = done;
    return S_OK;
}

// Every method but Read answers E_NOTIMPL, AddRef and Release included, so callers get no count
// and no seeking.
FlashMemoryStream::HRESULT FlashMemoryStream::QueryInterface(const launcher::com::Guid&, void**) {
    return E_NOTIMPL;
}
FlashMemoryStream::HRESULT FlashMemoryStream::AddRef() { return E_NOTIMPL; }
FlashMemoryStream::HRESULT FlashMemoryStream::Release() { return E_NOTIMPL; }
FlashMemoryStream::HRESULT FlashMemoryStream::Write(const void*, ULONG, ULONG*) {
    return E_NOTIMPL;
}
FlashMemoryStream::HRESULT FlashMemoryStream::Seek(std::int64_t, DWORD, std::uint64_t*) {
    return E_NOTIMPL;
}
FlashMemoryStream::HRESULT FlashMemoryStream::SetSize(std::uint64_t) { return E_NOTIMPL; }
FlashMemoryStream::HRESULT FlashMemoryStream::CopyTo(IStream*, std::uint64_t, std::uint64_t*,
                                                     std::uint64_t*) {
    return E_NOTIMPL;
}
FlashMemoryStream::HRESULT FlashMemoryStream::Commit(DWORD) { return E_NOTIMPL; }
FlashMemoryStream::HRESULT FlashMemoryStream::Revert() { return E_NOTIMPL; }
FlashMemoryStream::HRESULT FlashMemoryStream::LockRegion(std::uint64_t, std::uint64_t, DWORD) {
    return E_NOTIMPL;
}
FlashMemoryStream::HRESULT FlashMemoryStream::UnlockRegion(std::uint64_t, std::uint64_t, DWORD) {
    return E_NOTIMPL;
}
FlashMemoryStream::HRESULT FlashMemoryStream::Stat(void*, DWORD) { return E_NOTIMPL; }
FlashMemoryStream::HRESULT FlashMemoryStream::Clone(IStream**) { return E_NOTIMPL; }
