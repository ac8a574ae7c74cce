#include "desktop/admin/sources/properties_frame.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "desktop/admin/form_parts.h"
#include "desktop/admin/sources/conn_frame.h"
#include "desktop/controls/header_bar.h"

namespace dravik::admin {
namespace {

void SelectIgnoringCase(QComboBox& aList, const std::string& aText) {
  aList.setCurrentIndex(aList.findText(QString::fromStdString(aText), Qt::MatchFixedString));
}

}  // namespace

TDBServerProperties::TDBServerProperties()
    : FTitle(new TQXHeaderBar(" Data Source Properties")),
      FName(Named<QLineEdit>("edDBServerName")),
      FDescription(Named<QLineEdit>("edDBServerDesc")),
      FBackendType(Named<QComboBox>("cmbBackentType")),
      FDefaultCompany(Named<QComboBox>("cmbDefaultCompany")),
      FCompanyDescription(NewLabel({}, "muted")),
      FConnArea(new QWidget),
      FTestConnection(new QPushButton("Test Connection")),
      FApply(new QPushButton("Apply")),
      FCancel(new QPushButton("Cancel")) {
  setProperty("role", "card");
  // With room for the largest back-end frame from the start, the window never has to grow.
  const TConnFrame largest(kBackends.front());
  largest.ensurePolished();
  FConnArea->setMinimumSize(largest.minimumSizeHint());
  Stack(FConnArea, {});
  Stack(this, {FTitle, CreateHead(), FConnArea, CreateButtons()})->setStretchFactor(FConnArea, 1);
  ShowButtons(false);
}

QWidget* TDBServerProperties::CreateHead() {
  FName->setEnabled(false);  // names change through the tree
  FBackendType->addItem({});
  for (const TBackend& backend : kBackends) FBackendType->addItem(backend.FType);
  FCompanyDescription->setObjectName("lbDefaultCoDesc");

  connect(FDescription, &QLineEdit::textEdited, this, &TDBServerProperties::MarkChanged);
  connect(FBackendType, &QComboBox::activated, this, &TDBServerProperties::ChangeBackend);
  connect(FDefaultCompany, &QComboBox::activated, this, [this] {
    ShowCompanyDescription();
    MarkChanged();
  });

  auto* head = new QWidget;
  QFormLayout* form = NewForm(head);
  AddRow(form, "Name:", FName);
  AddRow(form, "Description:", FDescription);
  AddRow(form, "Backend Type:", FBackendType, new QLabel);
  AddRow(form, "Default Company:", FDefaultCompany, FCompanyDescription);
  return head;
}

QWidget* TDBServerProperties::CreateButtons() {
  FApply->setProperty("role", "primary");
  connect(FTestConnection, &QPushButton::clicked, this, &TDBServerProperties::OnTestConnection);
  connect(FApply, &QPushButton::clicked, this, &TDBServerProperties::OnApplyChanges);
  connect(FCancel, &QPushButton::clicked, this, &TDBServerProperties::OnCancelChanges);

  auto* buttons = new QWidget;
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(14, 8, 14, 12);
  row->addWidget(FTestConnection);
  row->addStretch();
  row->addWidget(FApply);
  row->addWidget(FCancel);
  return buttons;
}

void TDBServerProperties::LoadFrom(const TDataSourceRecord& aRecord) {
  FRecord = aRecord;
  FName->setText(QString::fromStdString(aRecord.FName));
  FDescription->setText(QString::fromStdString(aRecord.FDescription));
  SelectIgnoringCase(*FBackendType, aRecord.FDSType);
  FDefaultCompany->clear();
  for (const std::string& company : aRecord.FCompanies) {
    FDefaultCompany->addItem(QString::fromStdString(company).section('=', 0, 0),
                             QString::fromStdString(company).section('=', 1));
  }
  SelectIgnoringCase(*FDefaultCompany, aRecord.FDefaultCompany);
  ShowCompanyDescription();
  RebuildConnFrame();
  ShowTextStarts(*this);
}

void TDBServerProperties::SaveTo(TDataSourceRecord& aRecord) const {
  if (FConnFrame) FConnFrame->SaveTo(aRecord);
  aRecord.FDescription = FDescription->text().toStdString();
  aRecord.FDSType = FBackendType->currentText().toStdString();
  if (FDefaultCompany->currentIndex() >= 0)
    aRecord.FDefaultCompany = FDefaultCompany->currentText().toStdString();
}

void TDBServerProperties::RebuildConnFrame() {
  if (FConnFrame) FConnFrame->disconnect(this);  // it turns its pages and ends its edit as it goes
  delete std::exchange(FConnFrame, nullptr);
  FLastBackendIndex = FBackendType->currentIndex();
  if (FLastBackendIndex < 1) return;

  FConnFrame = new TConnFrame(kBackends.at(FLastBackendIndex - 1));
  FConnFrame->LoadFrom(FRecord);
  int& lastPage = FLastPages[FLastBackendIndex];
  if (FConnFrame->isTabVisible(lastPage)) FConnFrame->setCurrentIndex(lastPage);
  connect(FConnFrame, &TConnFrame::currentChanged, this, [&lastPage](int page) { lastPage = page; });
  connect(FConnFrame, &TConnFrame::OnChangeDetails, this, &TDBServerProperties::MarkChanged);
  FConnArea->layout()->addWidget(FConnFrame);
  FConnFrame->show();

  // A new widget comes last for the Tab key; the buttons belong after it.
  QWidget* last = FDefaultCompany;
  for (QWidget* next = FConnFrame; FConnFrame->isAncestorOf(next); next = next->nextInFocusChain()) {
    if ((next->focusPolicy() & Qt::TabFocus) && !next->focusProxy()) last = next;
  }
  for (QWidget* button : {FTestConnection, FApply, FCancel}) setTabOrder(std::exchange(last, button), button);
}

void TDBServerProperties::ChangeBackend(int aIndex) {
  if (aIndex == FLastBackendIndex) return;
  RebuildConnFrame();
  MarkChanged();
}

void TDBServerProperties::ShowCompanyDescription() {
  FCompanyDescription->setText(FDefaultCompany->currentData().toString());
}

void TDBServerProperties::SetFrameEnabled(bool aEnabled) {
  setEnabled(aEnabled);
  FTitle->SetBackground(aEnabled ? hbStyleColor : hbStyle5);
  if (aEnabled) ShowButtons(false);
}

bool TDBServerProperties::IsEditing(const QString& aName) const {
  return FApply->isEnabled() && FRecord.FName == aName.toStdString();
}

void TDBServerProperties::FocusDescription() {
  FDescription->setFocus();
}

void TDBServerProperties::MarkChanged() {
  ShowButtons(true);
  emit OnChangeDetails();
}

void TDBServerProperties::ShowButtons(bool aChanged) {
  FTestConnection->setEnabled(!aChanged);
  FApply->setEnabled(aChanged);
  FCancel->setEnabled(aChanged);
}

}  // namespace dravik::admin
