#include "desktop/admin/sign_in/glass_panel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

#include "desktop/admin/sign_in/image_button.h"

namespace dravik::admin {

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
