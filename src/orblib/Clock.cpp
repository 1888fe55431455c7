#include "orblib/Clock.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace orblib {

namespace {

struct ClockState {
    std::atomic<TickSource> source{&MonotonicTickCount32};
    std::atomic<uint64_t> start{0};
    // The last counter value recorded (low 32 bits) plus the carry of all wraps
    // counted so far (high 32 bits), swapped as one so that readers never pair a new
    // value with an old carry.
    std::atomic<uint64_t> last{0};

    ClockState() { Restart(); }

    void Restart() {
        const uint32_t now = source.load()();
        start.store(now);
        last.store(now);
    }
};

ClockState& State() {
    static ClockState state;
    return state;
}

// Starts the clock when the library is loaded, not at the first call.
[[maybe_unused]] const bool kClockStarted = (State(), true);

bool TracerAttached() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return false;
    char line[256];
    bool traced = false;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            traced = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(status);
    return traced;
}

void ReportWrap() {
    if (!TracerAttached()) return;
    std::fputs("请手动确认此处是否未发生BUG，而是系统真正的经过了49天的循环\n", stderr);
    std::raise(SIGTRAP);
}

}  // namespace

uint32_t MonotonicTickCount32() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void SetTickSource(TickSource source) {
    ClockState& state = State();
    state.source.store(source ? source : &MonotonicTickCount32);
    state.Restart();
}

uint64_t GetTickCount64ms() {
    ClockState& state = State();
    const uint32_t now = state.source.load()();
    uint64_t last = state.last.load();
    for (;;) {
        const auto lastTicks = static_cast<uint32_t>(last);
        uint64_t next = (last & ~uint64_t{0xFFFFFFFFu}) | now;
        const bool wrapped = now < lastTicks;
        if (wrapped && lastTicks - now < 0x80000000u) {
            // Read just before another thread recorded a later value: not a wrap.
            // Counting it would add 49 days, so answer with the later value.
            return last - state.start.load();
        }
        if (wrapped) next += uint64_t{1} << 32;
        if (state.last.compare_exchange_weak(last, next)) {
            if (wrapped) ReportWrap();
            return next - state.start.load();
        }
    }
}

}  // namespace orblib
