/*
 * Routes formatted log lines to one replaceable sink. Log and LogError format into a single static
 * UTF-16 buffer under one mutex and call the sink while still holding it, so calls from different
 * threads are serialized and never share the buffer mid-line. The atomic hasSink flag lets calls
 * return 0 without locking or formatting while no sink is set. SetLogSink updates the sink and the
 * flag together under the lock.
 */
#include "orblib/Log.h"

#include "orblib/string/FormatUtf16.h"
#include "orblib/string/TextConversion.h"

#include <netdb.h>
#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>

namespace orblib {

namespace {

constexpr size_t kBufferUnits = 32767;

struct LogState {
    std::mutex lock;
    LogSink sink;
    std::atomic<bool> hasSink{false};
    char16_t buffer[kBufferUnits];
};

LogState& State() {
    static LogState state;
    return state;
}

// Formats under the one lock into the one buffer; LogError's code and reason
// follow the message inside the same buffer.
int FormatAndEmit(int level, const int* code, const char16_t* format, va_list args) {
    LogState& state = State();
    // A quick check without the lock; the sink is checked again under it because SetLogSink may
    // clear it in between.
    if (!state.hasSink.load(std::memory_order_acquire)) return 0;
    std::lock_guard guard(state.lock);
    if (!state.sink) return 0;
    size_t length = string::FormatUtf16V(state.buffer, kBufferUnits, format, args);
    if (code) {
        // The reason follows the message, e.g. code 2 appends " 2 " and the system's text for that
        // code.
        const std::u16string reason = ErrorText(*code);
        length += string::FormatUtf16(state.buffer + length, kBufferUnits - length, u" %d %s",
                                      *code, reason.c_str());
    }
    return state.sink(level, state.buffer, static_cast<int>(length));
}

}  // namespace

std::u16string ErrorText(int code) {
    // Negative codes go to the resolver's gai_strerror, zero and positive codes to strerror_r.
    if (code < 0) return string::Utf8ToUtf16Replacing(gai_strerror(code));
    char text[256];
    // GNU strerror_r may return a static text instead of filling ours.
    const char* result = strerror_r(code, text, sizeof text);
    return string::Utf8ToUtf16Replacing(result ? result : "");
}

int Log(int level, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = FormatAndEmit(level, nullptr, format, args);
    va_end(args);
    return result;
}

int LogError(int code, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = FormatAndEmit(kLogError, &code, format, args);
    va_end(args);
    return result;
}

void SetLogSink(LogSink sink) {
    LogState& state = State();
    std::lock_guard guard(state.lock);
    state.sink = std::move(sink);
    // The release store pairs with the acquire load in FormatAndEmit.
    state.hasSink.store(static_cast<bool>(state.sink), std::memory_order_release);
}

}  // namespace orblib
