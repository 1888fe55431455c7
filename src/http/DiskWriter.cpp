// The disk writer: stores the bodies of delivered, successful transfers that asked to be
// kept, then destroys them.
#include "http/HttpClientState.h"
#include "http/ResponseFileWriter.h"

#include <algorithm>
#include <chrono>

namespace launcher {
namespace {

constexpr auto kIdleWait = std::chrono::milliseconds(5000);

}  // namespace

void RunDiskWriter(HttpClientState& state) {
    if (!ExchangeFlag(state.writerRunning, 0, 1)) return;
    state.writerEvent.Set();

    ResponseList local;
    while (state.stopFlag.load() == 0) {
        if (local.empty()) {
            orblib::sync::lock::CLockGuard guard(&state.writerLock);
            MoveAllItems(state.writerQueue, local);
        }
        if (local.empty()) {
            state.writerWake.WaitFor(kIdleWait);
            state.writerWake.Reset();
            continue;
        }
        // The dispatcher queues in reverse, so walking backwards writes in arrival order.
        std::reverse(local.begin(), local.end());
        for (ResponsePtr& queued : local) {
            ResponsePtr response = std::move(queued);
            // A file that cannot be stored is simply not cached; the next request for it
            // fetches it again.
            static_cast<void>(SaveScrambledBody(response->request->savePath, response->body));
        }
        local.clear();
    }

    ExchangeFlag(state.writerRunning, 1, 0);
    state.writerEvent.Set();
}

}  // namespace launcher
