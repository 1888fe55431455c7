#pragma once

#include "orblib/string/CHeapString.h"

namespace orblib::string {

// A heap narrow (UTF-8) text that may be null.
class CAnsiString : public CHeapString<char> {
public:
    using CHeapString::CHeapString;
};

}  // namespace orblib::string
