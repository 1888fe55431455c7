#pragma once

#include <cstdint>

namespace orblib::stream {

// A byte stream with 64-bit positions; every operation answers -1 on failure.
class CBaseStream {
public:
    enum Origin { kBegin = 0, kCurrent = 1, kEnd = 2 };
    static constexpr int64_t kCopyBufferSize = 8192;

    CBaseStream() = default;
    CBaseStream(const CBaseStream&) = delete;
    CBaseStream& operator=(const CBaseStream&) = delete;
    virtual ~CBaseStream() = default;

    virtual int64_t GetSize();
    virtual bool SetSize(int64_t size);
    virtual int64_t Seek(int64_t offset, int origin) = 0;
    // One system read / write of at most count bytes.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Count 0 copies the whole source from its start; any other count copies from
    // the source's current position. The source's position is restored afterwards.
    virtual int64_t CopyFrom(CBaseStream& source, int64_t count);
};

}  // namespace orblib::stream
