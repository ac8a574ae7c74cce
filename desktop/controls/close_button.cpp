#include "desktop/controls/close_button.h"

#include <QPainter>

namespace dravik {

void DrawCloseButton(QPainter& aPainter, const QRect& aSquare, const QColor& aCross, const QColor& aFill) {
  aPainter.save();
  aPainter.setRenderHint(QPainter::Antialiasing);
  aPainter.setPen(Qt::NoPen);
  aPainter.setBrush(aFill);
  aPainter.drawRoundedRect(aSquare, 2, 2);
  const qreal margin = aSquare.width() * 0.28;
  const QRectF cross = QRectF(aSquare).adjusted(margin, margin, -margin, -margin);
  aPainter.setPen(QPen(aCross, 1.3, Qt::SolidLine, Qt::RoundCap));
  aPainter.drawLine(cross.topLeft(), cross.bottomRight());
  aPainter.drawLine(cross.topRight(), cross.bottomLeft());
  aPainter.restore();
}

}  // namespace dravik
