#pragma once

#include "orblib/stream/CBaseStream.h"

namespace orblib::stream {

// A stream over a file descriptor that someone else owns.
class CHandleStream : public CBaseStream {
public:
    static constexpr int kInvalidHandle = -1;

    explicit CHandleStream(int handle = kInvalidHandle) : handle_(handle) {}

    bool SetSize(int64_t size) override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;

    int Handle() const { return handle_; }

protected:
    int handle_;
};

}  // namespace orblib::stream
