#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>

namespace dravik {

// A thread that debuggers, "top" and the log know by name. aBody must not let an exception out.
std::jthread StartThread(std::string aName, std::function<void(std::stop_token)> aBody);

// Empty for a thread that has not been named.
const std::string& CurrentThreadName();
void NameCurrentThread(std::string aName);

// Waits for aTime; false, at once, when a stop is requested.
bool SleepUnlessStopped(const std::stop_token& aStop, std::chrono::milliseconds aTime);

}  // namespace dravik
