#pragma once

#include "orblib/stream/CHandleStream.h"

#include <cstdint>

namespace orblib::stream {

// Open modes. There are no share modes here, so the "others may" bits only imply
// the matching access for this stream.
enum : uint32_t {
    kFileRead = 0x0001,
    kFileWrite = 0x0002,
    kFileShareRead = 0x0100,
    kFileShareWrite = 0x0200,
    kFileShareDelete = 0x0400,
    kFileCreate = 0x1000,  // create or cut to zero, read and write; other bits ignored
};

// A stream over a file it opens and closes itself. An open failure leaves the
// handle invalid and every call then answers -1.
class CFileStream : public CHandleStream {
public:
    CFileStream(const char16_t* path, uint32_t mode);
    ~CFileStream() override;

    bool IsOpen() const { return handle_ != kInvalidHandle; }
    // errno of a failed open, 0 otherwise.
    int OpenError() const { return openError_; }
    const char16_t* Path() const { return path_; }

private:
    char16_t* path_ = nullptr;
    int openError_ = 0;
};

}  // namespace orblib::stream
