#include "desktop/controls/panel.h"

#include <QPainter>

#include "desktop/controls/look.h"

namespace dravik {
namespace {

QColor DefaultEndColor() {
  const QColor face = colors::kFace;
  return QColor::fromHslF(face.hslHueF(), face.hslSaturationF(), face.lightnessF() - 0.025F).toRgb();
}

QLinearGradient Gradient(const QRectF& aSpan, Qt::Orientation aDirection, const QColor& aStart,
                         const QColor& aEnd) {
  QLinearGradient gradient(aSpan.topLeft(),
                           aDirection == Qt::Vertical ? aSpan.bottomLeft() : aSpan.topRight());
  gradient.setStops({{0, aStart}, {1, aEnd}});
  return gradient;
}

}  // namespace

TQXPanel::TQXPanel(QWidget* aParent)
    : QWidget(aParent), FGradientStartColor(Qt::white), FGradientEndColor(DefaultEndColor()) {}

void TQXPanel::paintEvent(QPaintEvent* /*aEvent*/) {
  const auto* bar = qobject_cast<QToolBar*>(parentWidget());
  const QRect span = bar ? bar->rect().translated(-pos()) : rect();
  QPainter painter(this);
  painter.fillRect(rect(), Gradient(span, FGradientDirection, FGradientStartColor, FGradientEndColor));
  painter.drawText(rect(), FAlignment.toInt() | Qt::TextSingleLine | Qt::TextExpandTabs, FCaption);
}

TQXToolBar::TQXToolBar(QWidget* aParent) : QToolBar(aParent) {
  setMovable(false);
  setFloatable(false);
  setIconSize({16, 16});
}

void TQXToolBar::paintEvent(QPaintEvent* /*aEvent*/) {
  QPainter(this).fillRect(rect(), Gradient(rect(), Qt::Vertical, Qt::white, DefaultEndColor()));
}

}  // namespace dravik
