#include "desktop/query/grid/filter_editor.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

#include "desktop/controls/look.h"

namespace dravik {

TQXFilterEditor::TQXFilterEditor(QWidget* aGrid) : QComboBox(aGrid) {
  setEditable(true);
  setInsertPolicy(NoInsert);
  setCompleter(nullptr);
  setMaxVisibleItems(10);
  hide();
  connect(this, &QComboBox::activated, this, &TQXFilterEditor::Apply);
}

void TQXFilterEditor::Open(int aColumn, const TQXDBColumn& aState, const QRect& aPlace) {
  Leave();
  QString look =
      "QComboBox { padding: 0 2px; min-height: 0; border-radius: 0; color: " + colors::kRed.name() + " }";
  if (aState.FFilterList.empty()) {
    look += "QComboBox::drop-down { width: 0 } QComboBox::down-arrow { image: none }";
  } else {
    addItem({});
    for (const std::string& value : aState.FFilterList) addItem(QString::fromStdString(value));
    setCurrentIndex(findText(QString::fromStdString(aState.FFilterValue)));
  }
  setStyleSheet(look);
  setGeometry(aPlace);
  FColumn = aColumn;
  show();
  raise();
  setFocus();
  lineEdit()->selectAll();
}

void TQXFilterEditor::Leave() {
  if (FColumn < 0) return;
  const int column = std::exchange(FColumn, -1);
  const QString value = currentText();
  if (hasFocus()) parentWidget()->setFocus();
  hide();
  clear();
  clearEditText();
  emit OnApply(column, value);
}

void TQXFilterEditor::Apply() {
  if (FColumn >= 0) emit OnApply(FColumn, currentText());
}

void TQXFilterEditor::keyPressEvent(QKeyEvent* aEvent) {
  if (aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter) {
    Apply();
  } else if (aEvent->key() == Qt::Key_Escape) {
    Leave();
  } else {
    QComboBox::keyPressEvent(aEvent);
  }
  aEvent->accept();
}

void TQXFilterEditor::focusOutEvent(QFocusEvent* aEvent) {
  QComboBox::focusOutEvent(aEvent);
  if (aEvent->reason() != Qt::PopupFocusReason && !view()->isVisible()) Leave();
}

}  // namespace dravik
