#pragma once

#include <chrono>
#include <functional>

namespace dravik::test {

// Whether aCondition came true in time. The limit is generous because only a failing test waits it out.
bool WaitUntil(const std::function<bool()>& aCondition,
               std::chrono::milliseconds aLimit = std::chrono::seconds(30));

// A loopback port that is free now, and that no other test process is given while this one lives.
int FreePort();

// Whether something accepts connections on that loopback port.
bool IsListening(int aPort);

}  // namespace dravik::test
