/*
 * Provides the file log sink: InstallFileLogSink opens the file for appending and installs a sink
 * that writes each line through a shared LogFile. Each line gets a local time stamp with
 * milliseconds and a level name, and its UTF-16 text is converted to UTF-8. The sink's copy of the
 * shared pointer owns the LogFile, so the file and its descriptor stay open until the sink is
 * replaced and its last copy is gone.
 */
#include "orblib/Log.h"

#include "orblib/string/TextConversion.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <string_view>

namespace orblib {

namespace {

class LogFile {
public:
    explicit LogFile(int fd) : fd_(fd) {}
    ~LogFile() { ::close(fd_); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    int Write(int level, std::u16string_view text) {
        const std::string line =
            Stamp() + " [" + LevelName(level) + "] " + string::Utf16ToUtf8Replacing(text) + "\n";
        // One write per line on an O_APPEND descriptor keeps lines whole even when
        // other processes append to the same file.
        std::lock_guard guard(lock_);
        size_t done = 0;
        while (done < line.size()) {
            const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
            // Interrupted writes are retried; after a short write the loop continues from where it
            // stopped.
            if (n < 0 && errno == EINTR) continue;
            // Any other failure returns 0, which becomes the Log call's result; success returns
            // the text's length in UTF-16 units.
            if (n <= 0) return 0;
            done += static_cast<size_t>(n);
        }
        return static_cast<int>(text.size());
    }

private:
    static std::string LevelName(int level) {
        switch (level) {
            case kLogInfo:
                return "INFO";
            case kLogError:
                return "ERROR";
            default:
                // Levels other than info and error appear by number, e.g. "LEVEL7".
                return "LEVEL" + std::to_string(level);
        }
    }

    static std::string Stamp() {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        tm local{};
        localtime_r(&ts.tv_sec, &local);
        char text[64];
        const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        // Milliseconds follow the strftime text, e.g. 56 ms gives ".056".
        std::snprintf(text + n, sizeof text - n, ".%03ld", ts.tv_nsec / 1000000L);
        return text;
    }

    int fd_;
    std::mutex lock_;
};

}  // namespace

bool InstallFileLogSink(const std::string& path) {
    // O_CLOEXEC keeps the descriptor out of processes this one starts.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    auto file = std::make_shared<LogFile>(fd);
    SetLogSink([file](int level, const char16_t* text, int length) {
        return file->Write(level, std::u16string_view(text, static_cast<size_t>(length)));
    });
    return true;
}

}  // namespace orblib
