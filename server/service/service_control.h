#pragma once

#include <chrono>
#include <string>

#include "platform/error.h"

// Our service as systemd knows it, through "systemctl" on the search path.
namespace dravik {

// The message is for the operator.
struct EServiceError : Exception {
  using Exception::Exception;
};

enum TServiceState { ssOther, ssStopped, ssRunning };

// "Dravik.service".
std::string UnitName();

// A service that is not installed is stopped.
TServiceState GetServiceState();

// Raises, with the service's status, when it has not stopped after aLimit.
void StopServiceIfRunning(std::chrono::milliseconds aLimit);

// Returns when the service is ready; otherwise the message names the cause as nearly as it can be told.
void StartService();

// Whether it starts with the machine.
void SetServiceEnabled(bool aEnabled);

// After a unit file was written or removed.
void ReloadUnits();

}  // namespace dravik
