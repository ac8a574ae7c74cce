#include "desktop/query/grid/grid_titles.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "desktop/controls/look.h"

namespace dravik {
namespace {

constexpr int kFilterBarHeight = 23;
constexpr int kMargin = 4;
constexpr int kGripWidth = 3;  // at both edges of a title, for resizing

void PaintFixedCell(QPainter& aPainter, const QRect& aRect) {
  aPainter.fillRect(aRect, colors::kBorder);
  aPainter.fillRect(aRect.adjusted(0, 0, -1, -1), colors::kFace);
}

void PaintSortGlyph(QPainter& aPainter, const QRect& aTitle, TQXSortType aType) {
  const int left = aTitle.left() + kGripWidth + 1;
  const int top = aTitle.center().y() - 3;
  if (aType == stNone) {
    for (int y = top; y <= top + 6; y += 2) aPainter.fillRect(left, y, 7, 1, QColorConstants::Svg::silver);
    return;
  }
  const int base = aType == stAscending ? top : top + 7;
  const int tip = aType == stAscending ? top + 7 : top;
  aPainter.save();
  aPainter.setRenderHint(QPainter::Antialiasing);
  aPainter.setPen(Qt::NoPen);
  aPainter.setBrush(colors::kText);
  aPainter.drawPolygon(QPolygon({{left - 1, base}, {left + 7, base}, {left + 3, tip}}));
  aPainter.restore();
}

void PaintText(QPainter& aPainter, const QRect& aRect, const std::string& aText, const QColor& aColor) {
  aPainter.setPen(aColor);
  aPainter.drawText(
      aRect, Qt::AlignVCenter | Qt::TextSingleLine,
      aPainter.fontMetrics().elidedText(QString::fromStdString(aText), Qt::ElideRight, aRect.width()));
}

}  // namespace

TGridTitles::TGridTitles(const TResultModel& aModel, QWidget* aParent)
    : QHeaderView(Qt::Horizontal, aParent), FModel(aModel) {
  setMouseTracking(true);
}

void TGridTitles::SetOptions(bool aShowTitleHint, bool aShowFilterBar) {
  FShowTitleHint = aShowTitleHint;
  FShowFilterBar = aShowFilterBar;
  emit geometriesChanged();
  viewport()->update();
}

int TGridTitles::FilterBarHeight() const {
  return FShowFilterBar ? std::max(kFilterBarHeight, fontMetrics().height() + 6) : 0;
}

QFont TGridTitles::TitleFont() const {
  QFont bold = font();
  bold.setBold(true);
  return bold;
}

QSize TGridTitles::sizeHint() const {
  return {0, count() == 0 ? 0 : fontMetrics().height() + 2 * kMargin + FilterBarHeight()};
}

QRect TGridTitles::FilterRect(int aColumn) const {
  return {sectionViewportPosition(aColumn), height() - FilterBarHeight(), sectionSize(aColumn),
          FilterBarHeight()};
}

int TGridTitles::TitleWidth(int aColumn) const {
  const QString name = FModel.headerData(aColumn, Qt::Horizontal, Qt::DisplayRole).toString();
  return QFontMetrics(TitleFont()).horizontalAdvance(name) + 3 * kMargin;
}

void TGridTitles::paintSection(QPainter* aPainter, const QRect& aRect, int aColumn) const {
  const TQXDBColumn& column = FModel.View()->Column(aColumn);
  PaintFixedCell(*aPainter, aRect);

  const QRect title = aRect.adjusted(0, 0, 0, -FilterBarHeight());
  if (column.FSortable) PaintSortGlyph(*aPainter, title, column.FSortType);
  aPainter->setFont(TitleFont());
  PaintText(*aPainter, title.adjusted(kMargin + (column.FSortable ? kGlyphWidth : 0), 0, -kMargin, 0),
            FModel.View()->Fields()[aColumn].FName, colors::kSlate);
  if (!FShowFilterBar) return;

  const QRect bar = aRect.adjusted(2, title.height(), -3, -3);
  aPainter->fillRect(bar, colors::kBorder);
  aPainter->fillRect(bar.adjusted(1, 1, -1, -1), Qt::white);
  aPainter->setFont(font());
  PaintText(*aPainter, bar.adjusted(3, 0, -3, 0), column.FFilterValue, colors::kRed);
}

bool TGridTitles::HandleClick(QPoint aPoint) {
  const int column = logicalIndexAt(aPoint);
  if (column < 0) return false;
  const QRect bar = FilterRect(column);
  const int x = aPoint.x() - bar.left();
  if (x <= kGripWidth || x >= bar.width() - kGripWidth) return false;
  if (aPoint.y() > bar.top()) {
    emit OnFilterClick(column);
    return true;
  }
  if (x >= kGlyphWidth || !FModel.View()->Column(column).FSortable) return false;
  emit OnGlyphClick(column);
  return true;
}

void TGridTitles::mousePressEvent(QMouseEvent* aEvent) {
  if (aEvent->button() != Qt::LeftButton || !HandleClick(aEvent->pos())) QHeaderView::mousePressEvent(aEvent);
}

void TGridTitles::mouseDoubleClickEvent(QMouseEvent* aEvent) {
  if (aEvent->button() != Qt::LeftButton || !HandleClick(aEvent->pos()))
    QHeaderView::mouseDoubleClickEvent(aEvent);
}

void TGridTitles::mouseMoveEvent(QMouseEvent* aEvent) {
  const bool onTitle = FShowTitleHint && aEvent->pos().y() < height() - FilterBarHeight();
  ShowHint(onTitle ? logicalIndexAt(aEvent->pos()) : -1);
  QHeaderView::mouseMoveEvent(aEvent);
}

void TGridTitles::leaveEvent(QEvent* aEvent) {
  ShowHint(-1);
  QHeaderView::leaveEvent(aEvent);
}

// The view's own hints are empty, and would take ours away.
bool TGridTitles::viewportEvent(QEvent* aEvent) {
  return aEvent->type() == QEvent::ToolTip || QHeaderView::viewportEvent(aEvent);
}

void TGridTitles::ShowHint(int aColumn) {
  if (std::exchange(FHintColumn, aColumn) == aColumn) return;
  if (aColumn < 0) return QToolTip::hideText();
  // Qt puts a hint well below the point. It must end above the title: under the mouse it would vanish.
  const QPoint above(std::max(0, sectionViewportPosition(aColumn)), -(2 * fontMetrics().height() + 28));
  QToolTip::showText(mapToGlobal(above), QString::fromStdString(FModel.View()->Fields()[aColumn].TypeText()),
                     this);
}

TGridIndicator::TGridIndicator(QWidget* aParent)
    : QHeaderView(Qt::Vertical, aParent), FArrow(LoadIcon("QXDBGARROW")) {
  setSectionResizeMode(Fixed);
  setMinimumSectionSize(0);
  setDefaultSectionSize(fontMetrics().height() + 7);
}

QSize TGridIndicator::sizeHint() const {
  return {model() && model()->columnCount() > 0 ? 18 : 0, 0};
}

void TGridIndicator::paintSection(QPainter* aPainter, const QRect& aRect, int aRow) const {
  PaintFixedCell(*aPainter, aRect);
  if (aRow == currentIndex().row()) FArrow.paint(aPainter, aRect.adjusted(0, 0, -2, -1));
}

}  // namespace dravik
