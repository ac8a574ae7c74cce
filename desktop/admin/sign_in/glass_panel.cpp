#include "desktop/admin/sign_in/glass_panel.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>

#include "desktop/admin/sign_in/image_button.h"

namespace dravik::admin {

TQXGlassPanel::TQXGlassPanel(QWidget* aParent) : QWidget(aParent) {
  setFocusPolicy(Qt::StrongFocus);
}

TQXGlassPanel::~TQXGlassPanel() {
  if (FFocusBefore && hasFocus()) FFocusBefore->setFocus();
}

void TQXGlassPanel::showEvent(QShowEvent* aEvent) {
  QWidget::showEvent(aEvent);
  if (QWidget* focused = window()->focusWidget(); focused != this) FFocusBefore = focused;
  setFocus();
}

// Every key stops here, shortcuts and mnemonics included, so that none reaches a control beneath.
bool TQXGlassPanel::event(QEvent* aEvent) {
  switch (aEvent->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      aEvent->accept();
      return true;
    default:
      return QWidget::event(aEvent);
  }
}

bool TQXGlassPanel::focusNextPrevChild(bool /*aNext*/) {
  return true;  // Tab stays on the veil
}

void TQXGlassPanel::SetAlphaColor(const QColor& aColor) {
  FAlphaColor = aColor;
  update();
}

void TQXGlassPanel::SetAlphaConstant(int aOpacity) {
  FAlphaConstant = aOpacity;
  update();
}

void TQXGlassPanel::paintEvent(QPaintEvent* /*aEvent*/) {
  QColor veil = FAlphaColor;
  veil.setAlpha(FAlphaConstant);
  QPainter(this).fillRect(rect(), veil);
}

TQXWaitingPanel::TQXWaitingPanel(QWidget* aParent) : TQXGlassPanel(aParent) {
  SetAlphaColor(Qt::white);
  SetAlphaConstant(220);
  auto* image = new TQXImageButton;
  image->SetAnimated(true);

  auto* column = new QVBoxLayout(this);
  column->addStretch();
  column->addWidget(image, 0, Qt::AlignHCenter);
  column->addWidget(new QLabel("Processing..."), 0, Qt::AlignHCenter);
  column->addStretch();
  setGeometry(aParent->rect());
  show();
}

}  // namespace dravik::admin
