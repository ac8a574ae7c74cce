#include "driver/odbc/setup/dsn_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>

namespace dravik::driver {
namespace {

template <typename TWidget, typename... TArguments>
TWidget* Named(const char* aName, TArguments... aArguments) {
  auto* widget = new TWidget(aArguments...);
  widget->setObjectName(aName);
  return widget;
}

void Select(QComboBox& aList, const QString& aText, int aOtherwise) {
  const int index = aList.findText(aText);
  aList.setCurrentIndex(index >= 0 ? index : aOtherwise);
}

void FillList(QComboBox& aList, const std::vector<std::string>& aItems) {
  const QString current = aList.currentText();
  aList.clear();
  for (const std::string& item : aItems) aList.addItem(QString::fromStdString(item));
  Select(aList, current, 0);
}

}  // namespace

TfDSNSettings::TfDSNSettings(std::string aDriver, std::string aName)
    : FDriver(std::move(aDriver)),
      FOldDSNName(std::move(aName)),
      edName(Named<QLineEdit>("edName", this)),
      edHost(Named<QLineEdit>("edHost", this)),
      btConnect(Named<QPushButton>("btConnect", "Connect", this)),
      cbAlias(Named<QComboBox>("cbAlias", this)),
      btConnectAlias(Named<QPushButton>("btConnectAlias", "Connect", this)),
      lbEnvironment(Named<QLabel>("lbEnvironment", this)),
      cbCompany(Named<QComboBox>("cbCompany", this)),
      cbAutoExpand(Named<QCheckBox>("cbAutoExpand", "AutoExpand", this)),
      cbLogLevel(Named<QComboBox>("cbLogLevel", this)) {
  setWindowTitle("DSN Config");
  setFont(QFont("Tahoma", font().pointSize()));
  LayOut();
  Show(TDSNSettings::Load(FOldDSNName));
  connect(btConnect, &QPushButton::clicked, this, &TfDSNSettings::btConnectClick);
  connect(btConnectAlias, &QPushButton::clicked, this, &TfDSNSettings::btConnectAliasClick);
}

void TfDSNSettings::LayOut() {
  edHost->setPlaceholderText("localhost:888");
  auto* hint = Named<QLabel>("lbHint", "<i>hostname / ip adddress : port</i>", this);
  hint->setEnabled(false);
  lbEnvironment->setTextFormat(Qt::PlainText);
  lbEnvironment->setStyleSheet("color: blue");
  lbEnvironment->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  for (QComboBox* list : {cbAlias, cbCompany})
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  for (const std::string_view item : kLogLevelItems)
    cbLogLevel->addItem(QString::fromStdString(std::string(item)));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("btOK");
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("btCancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &TfDSNSettings::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TfDSNSettings::reject);

  struct TRow {
    const char* FLabel;
    QWidget* FField;
    QPushButton* FButton;
  };
  const TRow rows[] = {{"Name:", edName, nullptr},        {"Ostrel Server:", edHost, btConnect},
                       {nullptr, hint, nullptr},          {"Alias name:", cbAlias, btConnectAlias},
                       {nullptr, lbEnvironment, nullptr}, {"Company:", cbCompany, nullptr},
                       {nullptr, cbAutoExpand, nullptr},  {"Log level:", cbLogLevel, nullptr}};
  auto* grid = new QGridLayout(this);
  grid->setVerticalSpacing(4);
  grid->setColumnStretch(1, 1);
  int line = 0;
  for (const TRow& row : rows) {
    if (row.FLabel) grid->addWidget(new QLabel(row.FLabel, this), line, 0);
    grid->addWidget(row.FField, line, 1);
    if (row.FButton) {
      row.FButton->setAutoDefault(false);  // Enter stays with OK
      grid->addWidget(row.FButton, line, 2);
    }
    ++line;
  }
  grid->setRowStretch(line, 1);
  grid->addWidget(buttons, line + 1, 0, 1, 3);
  resize(458, 262);
}

// Alias and company can only be chosen from what a server offers; until it is asked they show what is stored.
void TfDSNSettings::Show(const TDSNSettings& aSettings) {
  edName->setText(QString::fromStdString(aSettings.FName));
  edHost->setText(QString::fromStdString(aSettings.FHost));
  FillList(*cbAlias, {aSettings.FAlias});
  FillList(*cbCompany, {aSettings.FCompany});
  cbAutoExpand->setChecked(aSettings.FAutoExpand == "1");
  Select(*cbLogLevel, QString::fromStdString(aSettings.FLogLevel), llError);
  cbAlias->setEnabled(false);
  btConnectAlias->setEnabled(false);
  cbCompany->setEnabled(false);
}

TDSNSettings TfDSNSettings::Entered() const {
  return {.FName = edName->text().trimmed().toStdString(),
          .FHost = edHost->text().trimmed().toStdString(),
          .FAlias = cbAlias->currentText().toStdString(),
          .FCompany = cbCompany->currentText().toStdString(),
          .FAutoExpand = cbAutoExpand->isChecked() ? "1" : "0",
          .FLogLevel = cbLogLevel->currentText().toStdString()};
}

void TfDSNSettings::btConnectClick() {
  Attempt([this] {
    FillList(*cbAlias, AskForAliases(Entered()));
    cbAlias->setEnabled(true);
    btConnectAlias->setEnabled(true);
  });
}

void TfDSNSettings::btConnectAliasClick() {
  Attempt([this] {
    const TCompanyChoices choices = AskForCompanies(Entered());
    FillList(*cbCompany, choices.FCompanies);
    cbCompany->setEnabled(true);
    lbEnvironment->setText(QString::fromStdString(choices.FProductName));
  });
}

void TfDSNSettings::accept() {
  if (Attempt([this] { Entered().Save(FDriver, FOldDSNName); })) QDialog::accept();
}

bool TfDSNSettings::Attempt(const std::function<void()>& aWork) {
  try {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard(QGuiApplication::restoreOverrideCursor);
    aWork();
    return true;
  } catch (const std::exception& error) {
    QMessageBox message(QMessageBox::Critical, windowTitle(), error.what(), QMessageBox::Ok, this);
    message.setTextFormat(Qt::PlainText);
    message.exec();
    return false;
  }
}

}  // namespace dravik::driver
