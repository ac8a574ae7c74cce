#include "desktop/admin/sign_in/sign_in_dialog.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "desktop/admin/form_parts.h"
#include "desktop/admin/sign_in/glass_panel.h"
#include "desktop/admin/sign_in/remembered_server.h"
#include "desktop/controls/messages.h"

namespace dravik::admin {
namespace {

constexpr int kMaxErrorLength = 1000;

QWidget* CreateBanner() {
  auto* banner = new QFrame;
  banner->setProperty("role", "banner");
  auto* row = new QHBoxLayout(banner);
  row->setContentsMargins(20, 14, 20, 14);
  row->addWidget(NewBrand(32));
  row->addStretch();
  return banner;
}

}  // namespace

TfmSplash::TfmSplash()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      FAppServer(Named<QLineEdit>("edAppServer")),
      FPort(Named<QLineEdit>("edPort")),
      FUsername(Named<QLineEdit>("edUsername")),
      FPassword(Named<QLineEdit>("edPassword")),
      FError(NewLabel({}, "error")) {
  setWindowTitle("Sign In");
  setProperty("role", "page");
  FError->setObjectName("lbError");
  FError->setWordWrap(true);
  FError->setAlignment(Qt::AlignTop);
  FError->setMinimumHeight(2 * fontMetrics().lineSpacing() + 2);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(20, 20, 20, 16);
  body->setSpacing(8);
  body->addLayout(CreateForm());
  body->addWidget(FError);
  body->addLayout(CreateButtons());
  QBoxLayout* column = Stack(this, {CreateBanner()});
  column->addLayout(body);
  column->setSizeConstraint(QLayout::SetFixedSize);

  const TConnectivityDetails remembered = RememberedServer();
  FAppServer->setText(QString::fromStdString(remembered.FServer));
  FPort->setText(QString::fromStdString(remembered.FPort));
  FUsername->setText(QString::fromStdString(remembered.FUsername));
  (remembered.FUsername.empty() ? FAppServer : FPassword)->setFocus();
}

TfmSplash::~TfmSplash() {
  if (FLink) FLink->Abort();
}

QLayout* TfmSplash::CreateForm() {
  const int digitWidth = fontMetrics().horizontalAdvance('0');
  FAppServer->setMinimumWidth(24 * digitWidth);
  FPort->setFixedWidth(8 * digitWidth);
  FPassword->setEchoMode(QLineEdit::Password);

  auto* address = new QHBoxLayout;
  address->setSpacing(4);
  address->addWidget(FAppServer);
  address->addWidget(new QLabel(":"));
  address->addWidget(FPort);

  auto* form = new QFormLayout;
  form->setSpacing(8);
  form->addRow("Application Server:", address);
  form->addRow("Username:", FUsername);
  form->addRow("Password:", FPassword);
  return form;
}

QLayout* TfmSplash::CreateButtons() {
  auto* ok = new QPushButton("OK");
  ok->setProperty("role", "primary");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &TfmSplash::StartAttempt);
  auto* cancel = new QPushButton("Cancel");
  connect(cancel, &QPushButton::clicked, this, &TfmSplash::reject);

  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

void TfmSplash::reject() {
  if (!FWaitingPanel) QDialog::reject();
}

void TfmSplash::StartAttempt() {
  if (FWaitingPanel) return;
  FError->clear();
  layout()->activate();  // the dialog may shrink, and the panel takes its size
  FWaitingPanel = new TQXWaitingPanel(this);

  const TConnectivityDetails details{FAppServer->text().toStdString(), FPort->text().toStdString(),
                                     FUsername->text().toStdString(), FPassword->text().toStdString()};
  try {
    FLink = std::make_unique<TServerLink>(details);
  } catch (const Exception&) {
    return EndAttempt(std::current_exception());
  }
  FCalls.Start(
      "Sign in",
      [link = FLink.get(), details] {
        RememberServer(details);
        link->Connect();
      },
      std::bind_front(&TfmSplash::EndAttempt, this));
}

void TfmSplash::EndAttempt(const std::exception_ptr& aError) {
  delete std::exchange(FWaitingPanel, nullptr);
  if (!aError) return accept();
  FLink.reset();
  FError->setText(ErrorText(aError).remove("\r\n").left(kMaxErrorLength));
}

}  // namespace dravik::admin
