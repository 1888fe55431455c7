#pragma once
// A read-only stream over movie bytes owned by someone else, delivering exactly
// what the Flash control's persistence load expects: the magic "fUfU", the movie
// length, then the movie. Only Read does anything; the stream is not
// reference-counted: its owner keeps it for one load and disposes of it.
#include <cstdint>

#include "platform/movie/ComStream.h"

class FlashMemoryStream final : public launcher::com::IStream {
public:
    using HRESULT = launcher::com::HRESULT;
    using ULONG = launcher::com::ULONG;
    using DWORD = launcher::com::DWORD;

    static constexpr std::uint32_t kMagic = 0x55665566u;

    FlashMemoryStream(const void* data, std::uint32_t length);

    HRESULT QueryInterface(const launcher::com::Guid& iid, void** object) override;
    HRESULT AddRef() override;
    HRESULT Release() override;
    HRESULT Read(void* buffer, ULONG count, ULONG* read) override;
    HRESULT Write(const void* buffer, ULONG count, ULONG* written) override;
    HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition) override;
    HRESULT SetSize(std::uint64_t newSize) override;
    HRESULT CopyTo(IStream* target, std::uint64_t count, std::uint64_t* read,
                   std::uint64_t* written) override;
    HRESULT Commit(DWORD flags) override;
    HRESULT Revert() override;
    HRESULT LockRegion(std::uint64_t offset, std::uint64_t count, DWORD lockType) override;
    HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t count, DWORD lockType) override;
    HRESULT Stat(void* statInfo, DWORD flags) override;
    HRESULT Clone(IStream** clone) override;

    // Movie bytes, plus 8 once the length word has been delivered.
    std::uint32_t Length() const { return length_; }
    // Bytes delivered so far, header included.
    std::uint32_t Position() const { return position_; }

private:
    const std::uint8_t* data_;
    const std::uint32_t movieLength_;
    std::uint32_t length_;
    std::uint32_t position_ = 0;
};
