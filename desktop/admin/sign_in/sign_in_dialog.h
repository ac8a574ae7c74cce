#pragma once

#include <QDialog>
#include <memory>

#include "desktop/admin/server_link.h"
#include "desktop/controls/background_calls.h"

class QLabel;
class QLineEdit;

namespace dravik::admin {

// The "Sign In" dialog. It is accepted only once the server has accepted the operator; while an attempt runs
// it can be neither confirmed again nor cancelled.
class TfmSplash final : public QDialog {
  Q_OBJECT

 public:
  TfmSplash();
  ~TfmSplash() override;

  // The connected link, after the dialog was accepted.
  std::unique_ptr<TServerLink> TakeLink() { return std::move(FLink); }

  void reject() override;

 private:
  QLayout* CreateForm();
  QLayout* CreateButtons();
  void StartAttempt();
  void EndAttempt(const std::exception_ptr& aError);

  QLineEdit* FAppServer;
  QLineEdit* FPort;
  QLineEdit* FUsername;
  QLineEdit* FPassword;
  QLabel* FError;
  QWidget* FWaitingPanel = nullptr;  // there exactly while an attempt runs
  std::unique_ptr<TServerLink> FLink;
  TBackgroundCalls FCalls;
};

}  // namespace dravik::admin
