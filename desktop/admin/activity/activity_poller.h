#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include "desktop/controls/background_calls.h"
#include "protocol/services/admin_service.h"

namespace dravik::admin {

struct TActivityPoll {
  TActivityRecords FJobs;  // empty after a failure
  QString FErrorMsg;       // short, for the status bar; empty after a good poll
  QString FErrorMsgOrig;   // in full
};

// Asks the server for its jobs between Resume and Pause, off the window's thread and never more than once a
// second. The answer to a call that was made before a Pause is dropped.
class TActivityPoller final : public QObject {
  Q_OBJECT

 public:
  // aService must outlive the poller.
  explicit TActivityPoller(IDrvAdminService& aService);

  void Resume();
  void Pause();

 signals:
  void OnPoll(const dravik::admin::TActivityPoll& aPoll);
  // A call has been waiting for a second, so what was last reported is stale.
  void OnOverdue();

 private:
  void ScheduleNext();
  void Poll();

  IDrvAdminService& FService;
  QTimer FNextPoll;
  QTimer FOverdue;
  QElapsedTimer FSinceLastPoll;
  bool FRunning = false;
  int FPauses = 0;
  TBackgroundCalls FCalls;
};

}  // namespace dravik::admin
