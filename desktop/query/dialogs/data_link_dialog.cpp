#include "desktop/query/dialogs/data_link_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>

#include "desktop/query/widgets.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/connection_string.h"

namespace dravik {
namespace {

void Choose(QComboBox& aBox, const QString& aText) {
  if (aBox.findText(aText) < 0) aBox.addItem(aText);
  aBox.setCurrentText(aText);
}

// A string for a provider that we lack is of no use as a start.
TConnectionItems UsableItems(std::string_view aConnectionString) {
  try {
    return OdbcItems(aConnectionString);
  } catch (const Exception&) {
    return {};
  }
}

}  // namespace

TDataLinkDialog::TDataLinkDialog(std::string_view aConnectionString, QWidget* aParent)
    : QDialog(aParent),
      FUseSource(new QRadioButton("Data source:")),
      FUseDriver(new QRadioButton("Driver:")),
      FSource(new QComboBox),
      FDriver(new QComboBox),
      FUser(new QLineEdit),
      FPassword(new QLineEdit),
      FOthers(new QLineEdit) {
  LayOut();
  for (const TOdbcDataSource& source : OdbcDataSources())
    FSource->addItem(QString::fromStdString(source.FName));
  for (const std::string& driver : OdbcDrivers()) FDriver->addItem(QString::fromStdString(driver));
  (FSource->count() > 0 ? FUseSource : FUseDriver)->setChecked(true);
  Load(aConnectionString);
}

void TDataLinkDialog::LayOut() {
  FPassword->setEchoMode(QLineEdit::Password);
  FOthers->setPlaceholderText("Server=db01;Database=T24");
  auto* form = new QFormLayout;
  for (const auto& [choice, box] : {std::pair(FUseSource, FSource), std::pair(FUseDriver, FDriver)}) {
    box->setEnabled(false);
    choice->setMinimumHeight(box->sizeHint().height());
    connect(choice, &QRadioButton::toggled, box, &QWidget::setEnabled);
    form->addRow(choice, box);
  }
  form->addRow("User name:", FUser);
  form->addRow("Password:", FPassword);
  form->addRow("Other attributes:", FOthers);
  LayOutDialog(this, "Data Link Properties", {520, 0}, form);
}

void TDataLinkDialog::Load(std::string_view aConnectionString) {
  TConnectionItems others;
  for (const TConnectionItem& item : UsableItems(aConnectionString)) {
    const QString value = QString::fromStdString(item.PlainValue());
    if (item.HasKey("DSN") || item.HasKey("Driver")) {
      (item.HasKey("DSN") ? FUseSource : FUseDriver)->setChecked(true);
      Choose(item.HasKey("DSN") ? *FSource : *FDriver, value);
    } else if (item.HasKey("UID") || item.HasKey("PWD")) {
      (item.HasKey("UID") ? FUser : FPassword)->setText(value);
    } else {
      others.push_back(item);
    }
  }
  FOriginalOthers = BuildConnectionString(others);
  FOthers->setText(QString::fromStdString(MaskSecrets(FOriginalOthers)));
}

std::string TDataLinkDialog::ConnectionString() const {
  const QString target = (FUseSource->isChecked() ? FSource : FDriver)->currentText();
  if (target.isEmpty()) return {};

  TConnectionItems items;
  const auto add = [&](const char* key, const QString& value) {
    if (!value.isEmpty()) items.push_back({key, QuoteOdbcValue(value.toStdString())});
  };
  add(FUseSource->isChecked() ? "DSN" : "Driver", target);
  std::ranges::move(ParseConnectionString(UnmaskSecrets(FOthers->text().toStdString(), FOriginalOthers)),
                    std::back_inserter(items));
  add("UID", FUser->text());
  add("PWD", FPassword->text());
  return BuildConnectionString(items);
}

}  // namespace dravik
