#pragma once

#include <QWidget>
#include <optional>

#include "desktop/admin/activity/activity_poller.h"

class QMenu;
class QPlainTextEdit;

namespace dravik {
class TQXHeaderBar;
class TQXTreeView;
}  // namespace dravik

namespace dravik::admin {

class TActivityModel;

// The page "Activity Monitor": the server's running and finished queries, above the SQL of the focused one.
// The focus stays with its job wherever a refresh puts it, and with none once that job is gone.
class TActivityFrame final : public QWidget {
  Q_OBJECT

 public:
  // aService must outlive the frame.
  explicit TActivityFrame(IDrvAdminService& aService);

  void Resume();
  void Pause() { FPoller.Pause(); }

 signals:
  // After every poll: what went wrong, or an empty text.
  void OnNotification(const QString& aText);

 private:
  void SetUpList();
  void ShowPoll(const TActivityPoll& aPoll);
  void FocusChanged();
  void ShowDetails();
  void CancelQuery();

  IDrvAdminService& FService;
  TActivityModel* FModel;
  TQXTreeView* FList;
  QWidget* FDetails;
  TQXHeaderBar* FDetailsTitle;
  QPlainTextEdit* FMemo;
  QMenu* FMenu;
  QAction* FCancelQuery;
  std::optional<QString> FError;  // of the last poll, in full
  QString FShownText;
  bool FDoFocus = false;  // whether a refresh may choose the first row
  bool FRefreshing = false;
  TActivityPoller FPoller;
  TBackgroundCalls FCalls;
};

}  // namespace dravik::admin
