/*
 * Formats printf-style UTF-16 text into a caller's buffer by walking the format itself. Each
 * directive is parsed into a Spec; text and characters are written directly, and numbers go
 * through snprintf with a rebuilt narrow format and are copied back as ASCII. Output is cut
 * silently at the buffer's capacity and ends with a terminator whenever capacity is non-zero.
 * FormatUtf16 and FormatUtf16String are variadic front ends, and the latter retries with a larger
 * buffer until the text fits.
 */
#include "orblib/string/FormatUtf16.h"

#include "orblib/string/TextConversion.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace orblib::string {

namespace {

// A bounded writer that keeps one slot for the terminator, so capacity 4 stores at most 3
// characters. With capacity 0 it writes nothing, not even a terminator. Finish returns the count
// written, which stops growing at the limit.
class Output {
public:
    Output(char16_t* out, size_t capacity)
        : out_(capacity ? out : nullptr), limit_(capacity ? capacity - 1 : 0) {}

    void Put(char16_t c) {
        if (length_ < limit_) out_[length_++] = c;
    }
    void Put(std::u16string_view text) {
        for (char16_t c : text) Put(c);
    }
    void PutAscii(std::string_view text) {
        for (char c : text) Put(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    size_t Finish() {
        if (out_) out_[length_] = 0;
        return length_;
    }

private:
    char16_t* out_;
    size_t limit_;
    size_t length_ = 0;
};

struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    std::string length;   // C length modifier for snprintf
    bool narrow = false;  // h: narrow text or char
    bool wide = false;    // l / w: wide text or char
    char conversion = 0;
};

bool IsFlag(char16_t c) { return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0'; }

// Precision cuts the text and width pads it with spaces, on the left unless '-' is set. For
// example, width 5 and precision 2 turn "abcd" into three spaces followed by "ab".
void PutPadded(Output& out, const Spec& spec, std::u16string_view text) {
    if (spec.precision >= 0 && static_cast<size_t>(spec.precision) < text.size())
        text = text.substr(0, static_cast<size_t>(spec.precision));
    const bool left = spec.flags.find('-') != std::string::npos;
    const size_t pad = spec.width > 0 && static_cast<size_t>(spec.width) > text.size()
                           ? spec.width - text.size()
                           : 0;
    if (!left)
        for (size_t i = 0; i < pad; ++i) out.Put(u' ');
    out.Put(text);
    if (left)
        for (size_t i = 0; i < pad; ++i) out.Put(u' ');
}

// A negative width or precision means absent and is left out. For example, flags "-", width 8,
// precision 3, length "ll" and conversion 'd' give "%-8.3lld".
std::string NumberFormat(const Spec& spec, bool withLength) {
    std::string f = "%" + spec.flags;
    if (spec.width >= 0) f += std::to_string(spec.width);
    if (spec.precision >= 0) f += "." + std::to_string(spec.precision);
    if (withLength) f += spec.length;
    f += spec.conversion;
    return f;
}

// The format is rebuilt from one parsed directive of the caller's format, whose
// conversion and length the callers match to the type of value; the compiler cannot
// see that through a string made at run time, hence the local exemption.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename V>
void PutNumber(Output& out, const Spec& spec, V value) {
    // snprintf returns the length it wanted, so output longer than 511 characters is cut to what
    // fits in the buffer.
    const std::string f = NumberFormat(spec, true);
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, f.c_str(), value);
    if (n > 0)
        out.PutAscii(
            std::string_view(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1)));
}
#pragma GCC diagnostic pop

// long and ptrdiff_t are one type here but not on every data model (long stays 32
// bits where pointers are 64 on some), so each length keeps its own branch.
void PutSigned(Output& out, const Spec& spec, va_list& args) {
    // An empty length, as produced by I32 or w, reads an int.
    const std::string& l = spec.length;
    if (l == "ll")
        PutNumber(out, spec, va_arg(args, long long));
    else if (l == "l")
        PutNumber(out, spec, va_arg(args, long));  // NOLINT(bugprone-branch-clone)
    else if (l == "z" || l == "t")
        PutNumber(out, spec, va_arg(args, ptrdiff_t));
    else if (l == "j")
        PutNumber(out, spec, va_arg(args, intmax_t));
    else
        PutNumber(out, spec, va_arg(args, int));  // h and hh narrow inside snprintf
}

void PutUnsigned(Output& out, const Spec& spec, va_list& args) {
    const std::string& l = spec.length;
    if (l == "ll")
        PutNumber(out, spec, va_arg(args, unsigned long long));
    else if (l == "l")
        PutNumber(out, spec, va_arg(args, unsigned long));  // NOLINT(bugprone-branch-clone)
    else if (l == "z" || l == "t")
        PutNumber(out, spec, va_arg(args, size_t));
    else if (l == "j")
        PutNumber(out, spec, va_arg(args, uintmax_t));
    else
        PutNumber(out, spec, va_arg(args, unsigned int));
}

}  // namespace

// Advances a copy of the caller's list. A null format gives empty output. Arguments are consumed
// in directive order, including any '*' widths and precisions, so each directive must match the
// type of its argument.
size_t FormatUtf16V(char16_t* outBuffer, size_t capacity, const char16_t* format, va_list argsIn) {
    Output out(outBuffer, capacity);
    if (!format) return out.Finish();
    va_list args;
    va_copy(args, argsIn);
    const char16_t* p = format;
    while (*p) {
        if (*p != u'%') {
            out.Put(*p++);
            continue;
        }
        const char16_t* start = p++;
        if (*p == u'%') {
            out.Put(u'%');
            ++p;
            continue;
        }
        Spec spec;
        while (IsFlag(*p)) spec.flags += static_cast<char>(*p++);
        // A '*' width comes from the next int argument; a negative value is taken as the '-' flag
        // with its absolute value, as printf does.
        if (*p == u'*') {
            spec.width = va_arg(args, int);
            if (spec.width < 0) {
                spec.flags += '-';
                spec.width = -spec.width;
            }
            ++p;
        } else {
            while (*p >= u'0' && *p <= u'9')
                spec.width = (spec.width < 0 ? 0 : spec.width) * 10 + (*p++ - u'0');
        }
        if (*p == u'.') {
            ++p;
            spec.precision = 0;
            // A negative '*' precision stays negative, and every later check then treats it as
            // absent.
            if (*p == u'*') {
                spec.precision = va_arg(args, int);
                ++p;
            } else {
                while (*p >= u'0' && *p <= u'9')
                    spec.precision = spec.precision * 10 + (*p++ - u'0');
            }
        }
        // Length modifiers, including the I32 / I64 spellings.
        if (*p == u'h') {
            spec.narrow = true;
            spec.length = "h";
            if (*++p == u'h') {
                spec.length = "hh";
                ++p;
            }
        } else if (*p == u'l') {
            spec.wide = true;
            spec.length = "l";
            if (*++p == u'l') {
                spec.length = "ll";
                ++p;
            }
        } else if (*p == u'w') {
            // w marks wide text or a wide character but adds no length, so an integer conversion
            // reads an int.
            spec.wide = true;
            ++p;
        } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
            spec.length = "ll";
            p += 3;
        } else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
            p += 3;
        } else if (*p == u'I' || *p == u'z') {
            spec.length = "z";
            ++p;
        } else if (*p == u'j' || *p == u't' || *p == u'L') {
            spec.length = std::string(1, static_cast<char>(*p));
            ++p;
        }
        const char16_t c = *p;
        if (c == 0) {
            // A lone trailing '%' spec is printed as written.
            out.Put(std::u16string_view(start, static_cast<size_t>(p - start)));
            break;
        }
        ++p;
        spec.conversion = static_cast<char>(c);
        switch (c) {
            case u'd':
            case u'i':
                PutSigned(out, spec, args);
                break;
            case u'u':
            case u'o':
            case u'x':
            case u'X':
                PutUnsigned(out, spec, args);
                break;
            case u'e':
            case u'E':
            case u'f':
            case u'F':
            case u'g':
            case u'G':
            case u'a':
            case u'A':
                // Without L the length is dropped, because float arguments arrive promoted to
                // double.
                if (spec.length == "L")
                    PutNumber(out, spec, va_arg(args, long double));
                else {
                    spec.length.clear();
                    PutNumber(out, spec, va_arg(args, double));
                }
                break;
            case u'p': {
                // Any length is dropped so that snprintf sees a plain %p.
                spec.length.clear();
                PutNumber(out, spec, va_arg(args, void*));
                break;
            }
            case u'c':
            case u'C': {
                const int value = va_arg(args, int);
                // Plain %c is wide unless h is given, and %C is narrow unless l or w is given. A
                // narrow value keeps only its low byte, so 0x1E9 printed with %hc becomes U+00E9.
                const bool narrowChar = spec.narrow || (c == u'C' && !spec.wide);
                char16_t ch = narrowChar ? static_cast<char16_t>(static_cast<unsigned char>(value))
                                         : static_cast<char16_t>(value);
                PutPadded(out, spec, std::u16string_view(&ch, 1));
                break;
            }
            case u's':
            case u'S': {
                // Narrow text is cut to the precision before UTF-8 decoding, so the precision
                // counts bytes, not characters; a null pointer prints "(null)".
                const bool narrowText = spec.narrow || (c == u'S' && !spec.wide);
                if (narrowText) {
                    const char* text = va_arg(args, const char*);
                    if (!text)
                        PutPadded(out, spec, u"(null)");
                    else {
                        std::string_view view(text);
                        if (spec.precision >= 0 &&
                            static_cast<size_t>(spec.precision) < view.size())
                            view = view.substr(0, static_cast<size_t>(spec.precision));
                        PutPadded(out, spec, Utf8ToUtf16Replacing(view));
                    }
                } else {
                    const char16_t* text = va_arg(args, const char16_t*);
                    PutPadded(out, spec,
                              text ? std::u16string_view(text) : std::u16string_view(u"(null)"));
                }
                break;
            }
            // %n stores nothing here; its pointer is only consumed so that later arguments stay
            // aligned.
            case u'n':
                (void)va_arg(args, void*);
                break;
            // An unknown conversion is echoed as written, from the '%' through the conversion
            // character, and consumes no argument.
            default:
                out.Put(std::u16string_view(start, static_cast<size_t>(p - start)));
                break;
        }
    }
    va_end(args);
    return out.Finish();
}

size_t FormatUtf16(char16_t* out, size_t capacity, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const size_t n = FormatUtf16V(out, capacity, format, args);
    va_end(args);
    return n;
}

// Starts with 256 units and doubles the buffer, because Output reports only what it wrote, so a
// result that fills every slot may have been cut. A 300-unit text gives 256 on the first pass,
// then 300 in a 512-unit buffer, and the string is resized to 300. Each pass restarts the argument
// list.
std::u16string FormatUtf16String(const char16_t* format, ...) {
    std::u16string result(256, u'\0');
    for (;;) {
        va_list args;
        va_start(args, format);
        const size_t n = FormatUtf16V(result.data(), result.size() + 1, format, args);
        va_end(args);
        if (n < result.size()) {
            result.resize(n);
            return result;
        }
        result.resize(result.size() * 2);
    }
}

}  // namespace orblib::string
