#pragma once

#include "orblib/string/CAnsiString.h"
#include "orblib/string/CHeapString.h"

namespace orblib::string {

// A heap UTF-16 text that may be null.
class CWideString : public CHeapString<char16_t> {
public:
    using CHeapString::CHeapString;

    // The text in the narrow code page; empty text or a failed conversion gives a
    // null text.
    CAnsiString ToAnsi() const;
};

}  // namespace orblib::string
