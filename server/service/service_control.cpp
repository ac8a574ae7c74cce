#include "server/service/service_control.h"

#include <array>
#include <thread>

#include "platform/ascii.h"
#include "platform/subprocess.h"
#include "protocol/connection_text.h"
#include "server/service/service_identity.h"

namespace dravik {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kNoManager = "Unable to get handle to Service manager";

// A failed start, told by a piece of what "systemctl start" said or of the unit's properties afterwards.
struct TStartFailure {
  std::string_view FSign;
  std::string_view FMessage;
};

constexpr std::string_view kNoAccess = "The specified handle was not opened with SERVICE_START access.";
constexpr std::array<TStartFailure, 11> kStartFailures{{
    {"Failed to connect to bus", "Error: OpenSCManager"},
    {"Access denied", kNoAccess},
    {"authentication required", kNoAccess},
    {"LoadState=not-found", "Error: OpenService"},
    {"LoadState=masked", "The service has been disabled."},
    {"dependency job", "The service depends on another service that has failed to start."},
    {" not found.", "The service depends on a service that does not exist or has been marked for deletion."},
    {"ExecMainStatus=203", "The service binary file could not be found."},
    {"ExecMainStatus=217",
     "The service could not be logged on. This error occurs if the service was started from an account that "
     "does not have the \"Log on as a service\" right."},
    {"Result=timeout",
     "The process for the service was started, but it did not call StartServiceCtrlDispatcher, or the thread "
     "that called StartServiceCtrlDispatcher may be blocked in a control handler function."},
    {"Result=resources", "A thread could not be created for the service."},
}};

struct TStatusField {
  std::string_view FLabel;
  std::string_view FProperty;
};

constexpr std::array<TStatusField, 7> kStatusFields{{
    {"Svc Type:", "Type"},
    {"Curr State:", "ActiveState"},
    {"Ctrls Accepted:", "CanStop"},
    {"Exit Code:", "ExecMainStatus"},
    {"Svc Exit Code:", "Result"},
    {"Check Point:", "SubState"},
    {"Wait Hint:", "TimeoutStopUSec"},
}};

TProcessResult Systemctl(std::vector<std::string> aArguments) try {
  aArguments.insert(aArguments.begin(), "systemctl");
  return RunProcess(std::move(aArguments));
} catch (const EOSError& error) {
  throw EServiceError("{}: {}", kNoManager, error.what());
}

[[noreturn]] void Fail(std::string_view aMessage, std::string_view aOutput) {
  throw EServiceError("{} ({})", aMessage, ReplaceAll(Trim(aOutput), "\n", " "));
}

std::string Require(std::vector<std::string> aArguments, std::string_view aMessage) {
  TProcessResult result = Systemctl(std::move(aArguments));
  if (result.FExitCode == 0) return std::move(result.FOutput);
  Fail(ContainsText(result.FOutput, "connect to bus") ? kNoManager : aMessage, result.FOutput);
}

std::vector<std::string> ShowCommand() {
  std::string properties = "--property=LoadState";
  for (const TStatusField& field : kStatusFields) properties.append(",").append(field.FProperty);
  return {"show", properties, UnitName()};
}

// Lines of name=value.
std::string QueryServiceStatus() {
  constexpr std::string_view kFailed = "Failed QueryServiceStatus";
  std::string status = Require(ShowCommand(), kFailed);
  // In a chroot, systemctl ignores the command and reports success.
  if (!ContainsText(status, "ActiveState=")) Fail(kFailed, status);
  return status;
}

std::string DescribeServiceStatus() {
  const std::string status = QueryServiceStatus();
  std::string text = "- Status of Service ->";
  for (const TStatusField& field : kStatusFields) {
    text += fmt::format(" [{} {}]", field.FLabel, GetNamedValue(status, field.FProperty, '\n'));
  }
  return text;
}

}  // namespace

std::string UnitName() {
  return fmt::format("{}.service", kServiceName);
}

TServiceState GetServiceState() {
  const std::string state = GetNamedValue(QueryServiceStatus(), "ActiveState", '\n');
  if (state == "active") return ssRunning;
  return state == "inactive" || state == "failed" ? ssStopped : ssOther;
}

void StopServiceIfRunning(std::chrono::milliseconds aLimit) {
  // Also one that is starting, or waiting to be restarted.
  if (GetServiceState() == ssStopped) return;
  Require({"stop", "--no-block", UnitName()}, "The service could not be stopped.");
  const auto deadline = std::chrono::steady_clock::now() + aLimit;
  while (GetServiceState() != ssStopped) {
    if (std::chrono::steady_clock::now() >= deadline) {
      throw EServiceError("The service has not stopped in time {}", DescribeServiceStatus());
    }
    std::this_thread::sleep_for(100ms);
  }
  std::this_thread::sleep_for(1000ms);
}

void StartService() {
  const TProcessResult result = Systemctl({"start", UnitName()});
  if (result.FExitCode == 0) return;
  const std::string evidence = result.FOutput + Systemctl(ShowCommand()).FOutput;
  for (const TStartFailure& failure : kStartFailures) {
    if (ContainsText(evidence, failure.FSign)) Fail(failure.FMessage, result.FOutput);
  }
  Fail("Error: StartService", result.FOutput);
}

void SetServiceEnabled(bool aEnabled) {
  Require({aEnabled ? "enable" : "disable", UnitName()},
          aEnabled ? "The service could not be enabled." : "The service could not be disabled.");
}

void ReloadUnits() {
  Require({"daemon-reload"}, "The service manager could not reload its units.");
}

}  // namespace dravik
