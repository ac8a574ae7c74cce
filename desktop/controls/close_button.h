#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace dravik {

// The small cross of caption bars and tabs, on a rounded square that may be transparent.
void DrawCloseButton(QPainter& aPainter, const QRect& aSquare, const QColor& aCross, const QColor& aFill);

}  // namespace dravik
