#include "desktop/query/dialogs/connection_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <span>

#include "desktop/controls/combo_edit.h"
#include "desktop/controls/messages.h"
#include "desktop/query/dialogs/data_link_dialog.h"
#include "desktop/query/dialogs/params_edit.h"
#include "desktop/query/widgets.h"

namespace dravik {
namespace {

QComboBox* NewChoice(std::span<const std::string_view> aNames) {
  auto* box = new QComboBox;
  for (const std::string_view name : aNames) box->addItem(QString::fromStdString(std::string(name)));
  return box;
}

}  // namespace

TQXADOConnDlg::TQXADOConnDlg(const TDatabaseSettings& aDatabase,
                             std::function<void(const TDatabaseSettings&)> aApply, QWidget* aParent)
    : QDialog(aParent),
      FApply(std::move(aApply)),
      FName(new QLineEdit),
      FDescription(new QLineEdit),
      FConnectionString(new TQXComboEdit),
      FParams(new TQXADOParamsEdit),
      FDatabaseClass(NewChoice(std::array{kGenericClass, kSQLServerClass})),
      FIsolationLevel(NewChoice(kIsolationLevelNames)),
      FConnectMode(NewChoice(kConnectModeNames)),
      FCursorLocation(new QButtonGroup(this)),
      FKeepAlive(new QCheckBox("Keep connection alive")),
      FShared(new QCheckBox("Shared connection")),
      FRunAsync(new QCheckBox("Run Asynchronous")) {
  FKeepAlive->setToolTip("If unchecked, application will close connection after completing the query.");
  FShared->setToolTip("If checked, application will use the same connection for all tabs.");
  FShared->setEnabled(false);
  connect(FKeepAlive, &QCheckBox::toggled, this, [this](bool keep) {
    FShared->setEnabled(keep);
    if (!keep) FShared->setChecked(false);
  });
  connect(FConnectionString, &QLineEdit::editingFinished, this, &TQXADOConnDlg::ParseTypedText);
  connect(FConnectionString, &TQXComboEdit::OnButtonClick, this,
          [this] { ShowingErrors(this, [this] { RunDataLink(); }); });
  connect(FParams, &TQXADOParamsEdit::OnChange, this, &TQXADOConnDlg::ShowConnectionString);

  LayOut();
  LoadFrom(aDatabase);
  FName->setFocus();
}

void TQXADOConnDlg::LayOut() {
  auto* form = new QFormLayout;
  form->addRow("Database Name:", FName);
  form->addRow("Description:", FDescription);
  form->addRow("Connection String:", FConnectionString);
  form->addRow("", FParams);
  form->addRow("Database Class:", FDatabaseClass);
  form->addRow("Isolation Level:", FIsolationLevel);
  form->addRow("Connect Mode:", FConnectMode);
  form->addRow("", LayOutOptions());
  LayOutDialog(this, "ADO Connection - Properties", {662, 423}, form);
}

QLayout* TQXADOConnDlg::LayOutOptions() {
  auto* checks = new QVBoxLayout;
  for (QCheckBox* check : {FKeepAlive, FShared, FRunAsync}) checks->addWidget(check);
  auto* options = new QHBoxLayout;
  options->addLayout(checks, 1);
  options->addWidget(NewRadioGroup("Cursor Location", {"Server", "Client"}, 2, FCursorLocation), 1);
  return options;
}

void TQXADOConnDlg::LoadFrom(const TDatabaseSettings& aDatabase) {
  FName->setText(QString::fromStdString(aDatabase.FName));
  FDescription->setText(QString::fromStdString(aDatabase.FDescription));
  SetConnectionString(aDatabase.FConnect.FConnectionString);
  FDatabaseClass->setCurrentIndex(FDatabaseClass->findText(QString::fromStdString(aDatabase.FDatabaseClass)));
  FIsolationLevel->setCurrentIndex(aDatabase.FConnect.FIsolationLevel);
  FConnectMode->setCurrentIndex(aDatabase.FConnect.FConnectMode);
  FCursorLocation->button(aDatabase.FCursorLocation)->setChecked(true);
  FShared->setChecked(aDatabase.FKeepConnectionAlive && aDatabase.FSharedConnection);
  FKeepAlive->setChecked(aDatabase.FKeepConnectionAlive);
  FRunAsync->setChecked(aDatabase.FRunAsync);
}

TDatabaseSettings TQXADOConnDlg::Entered() const {
  return {
      .FName = FName->text().toStdString(),
      .FDescription = FDescription->text().toStdString(),
      .FDatabaseClass = FDatabaseClass->itemText(std::max(0, FDatabaseClass->currentIndex())).toStdString(),
      .FConnect = {FParams->ConnectionString(), static_cast<TIsolationLevel>(FIsolationLevel->currentIndex()),
                   static_cast<TConnectMode>(FConnectMode->currentIndex())},
      .FCursorLocation = static_cast<TCursorLocation>(FCursorLocation->checkedId()),
      .FKeepConnectionAlive = FKeepAlive->isChecked(),
      .FSharedConnection = FShared->isChecked(),
      .FRunAsync = FRunAsync->isChecked()};
}

void TQXADOConnDlg::accept() {
  ParseTypedText();
  if (ShowingErrors(this, [this] { FApply(Entered()); })) QDialog::accept();
}

void TQXADOConnDlg::SetConnectionString(std::string_view aText) {
  FParams->SetConnectionString(aText);
  ShowConnectionString();
}

void TQXADOConnDlg::ShowConnectionString() {
  FConnectionString->setText(QString::fromStdString(MaskSecrets(FParams->ConnectionString())));
  FConnectionString->setCursorPosition(0);
}

void TQXADOConnDlg::ParseTypedText() {
  if (!FConnectionString->isModified()) return;
  SetConnectionString(UnmaskSecrets(FConnectionString->text().toStdString(), FParams->ConnectionString()));
}

void TQXADOConnDlg::RunDataLink() {
  ParseTypedText();
  TDataLinkDialog dialog(FParams->ConnectionString(), this);
  if (dialog.exec() != Accepted) return;
  if (const std::string text = dialog.ConnectionString(); !text.empty()) SetConnectionString(text);
}

}  // namespace dravik
