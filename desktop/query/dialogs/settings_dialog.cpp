#include "desktop/query/dialogs/settings_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>

#include "desktop/query/widgets.h"
#include "platform/ascii.h"

namespace dravik {

bool EditSettings(TCommandOptions& aOptions, QWidget* aParent) {
  QDialog dialog(aParent);
  auto* form = new QFormLayout;
  const auto addEdit = [&](const QString& label, int value) {
    auto* edit = new QLineEdit(QString::number(value));
    edit->setObjectName(label);
    form->addRow(label, edit);
    return edit;
  };
  const QLineEdit* timeout = addEdit("Command Timeout", aOptions.FCommandTimeout);
  const QLineEdit* maximumRecords = addEdit("Maximum Records", aOptions.FMaximumRecords);
  const QLineEdit* cacheSize = addEdit("Cache Size", aOptions.FCacheSize);
  QButtonGroup location;
  QButtonGroup type;
  form->addRow(NewRadioGroup("Cursor Location", {"Server", "Client"}, 2, &location));
  form->addRow(NewRadioGroup("Cursor Type", {"Unspecified", "OpenForwardOnly", "Keyset", "Dynamic", "Static"},
                             2, &type));
  location.button(aOptions.FCursorLocation)->setChecked(true);
  type.button(aOptions.FCursorType)->setChecked(true);
  LayOutDialog(&dialog, "Settings", {378, 236}, form);
  if (dialog.exec() != QDialog::Accepted) return false;

  const auto number = [](const QLineEdit* edit) { return ParseInt(edit->text().toStdString()); };
  aOptions = {number(timeout).value_or(0), number(maximumRecords).value_or(0), number(cacheSize).value_or(1),
              static_cast<TCursorLocation>(location.checkedId()), static_cast<TCursorType>(type.checkedId())};
  return true;
}

}  // namespace dravik
