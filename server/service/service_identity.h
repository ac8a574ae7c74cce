#pragma once

#include <string_view>

namespace dravik {

constexpr std::string_view kServiceName = "Dravik";
constexpr std::string_view kServiceDisplayName = "Ostrel Dravik Service";
constexpr std::string_view kServiceDescription =
    "This application server provides access to Temenos T24 financial data.";
// The system account that the service runs under.
constexpr std::string_view kServiceAccount = "dravik";
// A file in the data folder, locked while the service runs.
constexpr std::string_view kServiceLockName = "Ostrel Dravik Server";

}  // namespace dravik
