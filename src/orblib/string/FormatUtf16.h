#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace orblib::string {

// printf for UTF-16 formats, with the wide conventions of the log's callers:
//   %s %ls %ws  char16_t* text        %hs %S  UTF-8 char* text
//   %c %lc      char16_t (as int)     %hc %C  char (as int)
//   d i u o x X e E f F g G a A p %, flags - + space # 0, width and precision
//   (numbers or *), length h hh l ll I32 I64 z j t L.
// A null text prints "(null)". %n writes nothing (its argument is skipped), so a
// format can never write through an argument.
// Writes at most capacity - 1 units and a terminator; returns the units written.
size_t FormatUtf16V(char16_t* out, size_t capacity, const char16_t* format, va_list args);
size_t FormatUtf16(char16_t* out, size_t capacity, const char16_t* format, ...);

std::u16string FormatUtf16String(const char16_t* format, ...);

}  // namespace orblib::string
