#include "tests/soak/tally.h"

#include <fmt/core.h>

#include "platform/ascii.h"
#include "platform/regex.h"

namespace dravik::soak {
namespace {

struct TSymptom {
  const char* FName;
  const char* FErrors;  // a pattern
};

// By TDisturbance.
constexpr std::array<TSymptom, diCount> kSymptoms{{
    {"component killed",
     "Could not connect to Dravik java client|coreclient.jar on COMPONENT closed the connection or died "
     "during "
     "the request|Invalid ReadInt|closed after \\d+ of the reply"},
    {"download cut", "The answer from .* is incomplete"},
    // A cancel between two calls makes the driver manager close the cursor, and refuse the next call. One
    // just after a failed call erases the diagnostics, as any call on the handle does.
    {"cancelled by its client", "User cancel|^HY008|^HY010 .*Driver Manager|gave no reason"},
    {"cancelled by the administrator", "Admin canceled"},
    {"data source edited", "SPARE.* not found"},
    {"server's folder full", "disk is full|/temp/temp.*No space left"},
    {"clients' folder full", "/temp/tmp.*No space left"},
}};

std::optional<TDisturbance> CauseOf(const TOutcome& aOutcome, std::string_view aComponent) {
  const std::string error = ReplaceAll(aOutcome.FError, aComponent, "COMPONENT");
  for (int each = 0; each < diCount; ++each) {
    if (each == diClientCancel && !aOutcome.FWasCancelled) continue;
    if (TRegex(kSymptoms.at(each).FErrors).Match(error)) return static_cast<TDisturbance>(each);
  }
  return std::nullopt;
}

}  // namespace

void TTally::Add(const TQuery& aQuery, bool aByDownload, const TOutcome& aOutcome) {
  const std::lock_guard lock(FLock);
  ++FQueryCount;
  TQueries& kind = FKinds[fmt::format("{}, {}", aQuery.FKind, aByDownload ? "by download" : "in place")];
  ++kind.FRun;
  if (aOutcome.FWasCancelled) ++FEffects[diClientCancel].FTimes;

  if (!aOutcome.FFault.empty()) {
    ++FFaults[fmt::format("Wrong answer: {}: {}", aQuery.FText, aOutcome.FFault)];
  } else if (aOutcome.FError.empty()) {
    ++kind.FSucceeded;
  } else if (const auto cause = CauseOf(aOutcome, FComponent)) {
    ++FEffects.at(*cause).FErrors;
    if (*cause == diClientCancel || *cause == diAdminCancel || *cause == diKill) ++kind.FEnded;
  } else {
    ++FFaults[fmt::format("An error without a cause: {}", aOutcome.FError)];
  }
}

void TTally::Add(TDisturbance aDisturbance, int aTimes) {
  const std::lock_guard lock(FLock);
  FEffects.at(aDisturbance).FTimes += aTimes;
}

void TTally::AddFault(const std::string& aFault) {
  const std::lock_guard lock(FLock);
  ++FFaults[aFault];
}

void TTally::Print() const {
  constexpr std::string_view kLine = "{:<32}{:>10}{:>16}\n";
  const std::lock_guard lock(FLock);
  int succeeded = 0;
  fmt::print(kLine, "queries", "run", "exact rows");
  for (const auto& [name, kind] : FKinds) {
    fmt::print(kLine, name, kind.FRun, kind.FSucceeded);
    succeeded += kind.FSucceeded;
  }
  fmt::print(kLine, "all", QueryCount(), succeeded);
  fmt::print("\n");
  fmt::print(kLine, "disturbance", "times", "queries failed");
  for (int each = 0; each < diCount; ++each) {
    fmt::print(kLine, kSymptoms.at(each).FName, FEffects.at(each).FTimes, FEffects.at(each).FErrors);
  }
}

std::vector<std::string> TTally::Complaints(bool aIsDisturbed) const {
  const std::lock_guard lock(FLock);
  std::vector<std::string> complaints;
  for (const auto& [fault, count] : FFaults) complaints.push_back(fmt::format("{} ({} times)", fault, count));
  for (const auto& [name, kind] : FKinds) {
    // A cancel or a kill ends whatever runs when it comes, so it falls on the queries that run longest, such
    // as the slow ones, many times more often; the others must leave half of what they reach unharmed.
    if (kind.FSucceeded < (aIsDisturbed ? (kind.FRun - kind.FEnded) / 2 : kind.FRun)) {
      complaints.push_back(
          fmt::format("Only {} of {} queries succeeded: {}", kind.FSucceeded, kind.FRun, name));
    }
  }
  for (int each = 0; aIsDisturbed && each < diCount; ++each) {
    if (FEffects.at(each).FTimes == 0 || FEffects.at(each).FErrors == 0) {
      complaints.push_back(fmt::format("No query was hit by: {}", kSymptoms.at(each).FName));
    }
  }
  return complaints;
}

}  // namespace dravik::soak
