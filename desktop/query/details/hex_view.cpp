#include "desktop/query/details/hex_view.h"

#include <QPainter>
#include <QScrollBar>

#include "desktop/controls/look.h"

namespace dravik {
namespace {

constexpr int kBytesPerLine = 16;
constexpr int kOffsetDigits = 8;
constexpr int kMargin = 6;

}  // namespace

THexView::THexView(QWidget* aParent) : QAbstractScrollArea(aParent) {
  setFont(FixedFont());
}

void THexView::SetBytes(QByteArray aBytes, int aGrouping) {
  FBytes = std::move(aBytes);
  FGrouping = aGrouping;
  UpdateRanges();
  verticalScrollBar()->setValue(0);
  viewport()->update();
}

int THexView::LineCount() const {
  return static_cast<int>((FBytes.size() + kBytesPerLine - 1) / kBytesPerLine);
}

QString THexView::Line(int aNumber) const {
  const qsizetype offset = qsizetype{aNumber} * kBytesPerLine;
  QByteArray bytes = FBytes.mid(offset, kBytesPerLine);
  QString line = QString::number(offset, 16).toUpper().rightJustified(kOffsetDigits, '0') + "  ";
  for (int at = 0; at < kBytesPerLine; at += FGrouping) {
    line += bytes.mid(at, FGrouping).toHex().toUpper().leftJustified(2 * FGrouping + 1);
  }
  std::ranges::replace_if(
      bytes, [](unsigned char byte) { return byte < ' ' || byte > '~'; }, '.');
  return line + " " + QString::fromLatin1(bytes);
}

void THexView::UpdateRanges() {
  const int linesInSight = std::max(1, (viewport()->height() - kMargin) / fontMetrics().lineSpacing());
  verticalScrollBar()->setRange(0, std::max(0, LineCount() - linesInSight));
  verticalScrollBar()->setPageStep(linesInSight);
  const int width = FBytes.isEmpty() ? 0 : fontMetrics().horizontalAdvance(Line(0)) + 2 * kMargin;
  horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
}

void THexView::resizeEvent(QResizeEvent* /*aEvent*/) {
  UpdateRanges();
}

void THexView::paintEvent(QPaintEvent* /*aEvent*/) {
  QPainter painter(viewport());
  const int x = kMargin - horizontalScrollBar()->value();
  int y = kMargin + fontMetrics().ascent();
  for (int number = verticalScrollBar()->value(); number < LineCount() && y < height(); ++number) {
    const QString line = Line(number);
    painter.setPen(colors::kMutedText);
    painter.drawText(x, y, line.left(kOffsetDigits));
    painter.setPen(colors::kText);
    painter.drawText(x + fontMetrics().horizontalAdvance(line, kOffsetDigits), y, line.mid(kOffsetDigits));
    y += fontMetrics().lineSpacing();
  }
}

}  // namespace dravik
