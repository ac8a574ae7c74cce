#include "desktop/controls/combo_edit.h"

#include <QToolButton>

namespace dravik {

TQXComboEdit::TQXComboEdit(QWidget* aParent) : QLineEdit(aParent), FButton(new QToolButton(this)) {
  FButton->setText("...");
  FButton->setCursor(Qt::ArrowCursor);
  connect(FButton, &QToolButton::clicked, this, &TQXComboEdit::OnButtonClick);
}

void TQXComboEdit::resizeEvent(QResizeEvent* aEvent) {
  QLineEdit::resizeEvent(aEvent);
  const int border = hasFrame() ? 1 : 0;
  const int side = height() - 2 * border;
  FButton->setGeometry(width() - border - side, border, side, side);
  setTextMargins(0, 0, side + 2, 0);
}

}  // namespace dravik
