#pragma once
// Bounded waits for conditions another thread (a server, a client's worker) makes true.
#include <chrono>
#include <functional>

namespace testsupport {

// Checks done() every couple of milliseconds until it holds (true) or limit has
// passed (false). Qt suites waiting on their own event loop use QTest::qWaitFor.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace testsupport
