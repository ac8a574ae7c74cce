#include "desktop/admin/activity/activity_poller.h"

#include <algorithm>

#include "protocol/http/rest_error.h"

namespace dravik::admin {
namespace {

constexpr std::chrono::milliseconds kInterval{1000};

TActivityPoll Retrieve(IDrvAdminService& aService) {
  try {
    return {.FJobs = aService.RetrieveActivity()};
  } catch (const std::exception& error) {
    const auto* refusal = dynamic_cast<const ERestError*>(&error);
    const bool answered = refusal && refusal->Status() != 0;
    return {.FErrorMsg = answered ? "Server communication errror" : "Unable to communicate with the server",
            .FErrorMsgOrig = QString::fromUtf8(error.what())};
  }
}

}  // namespace

TActivityPoller::TActivityPoller(IDrvAdminService& aService) : FService(aService) {
  FNextPoll.setSingleShot(true);
  FNextPoll.setTimerType(Qt::PreciseTimer);  // the others may fire early
  FOverdue.setSingleShot(true);
  connect(&FNextPoll, &QTimer::timeout, this, &TActivityPoller::Poll);
  connect(&FOverdue, &QTimer::timeout, this, &TActivityPoller::OnOverdue);
}

void TActivityPoller::Resume() {
  if (!std::exchange(FRunning, true)) ScheduleNext();
}

void TActivityPoller::Pause() {
  FRunning = false;
  ++FPauses;
  FNextPoll.stop();
  FOverdue.stop();
}

void TActivityPoller::ScheduleNext() {
  const auto passed =
      FSinceLastPoll.isValid() ? std::chrono::milliseconds(FSinceLastPoll.elapsed()) : kInterval;
  FNextPoll.start(kInterval - std::min(passed, kInterval));
}

void TActivityPoller::Poll() {
  FSinceLastPoll.start();
  FOverdue.start(kInterval);
  const auto poll = std::make_shared<TActivityPoll>();
  FCalls.Start(
      "Activity", [&service = FService, poll] { *poll = Retrieve(service); },
      [this, poll, pauses = FPauses](const std::exception_ptr&) {
        if (pauses != FPauses) return;
        FOverdue.stop();
        ScheduleNext();
        emit OnPoll(*poll);
      });
}

}  // namespace dravik::admin
