#include "desktop/controls/header_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <numeric>

#include "desktop/controls/close_button.h"
#include "desktop/controls/look.h"

namespace dravik {
namespace {

constexpr int kSeparatorSize = 16;
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs;

// From hbStyle1 on; all are dark enough for white text.
constexpr QColor kShades[] = {colors::kNavy,      colors::kAccent,    colors::kSlate,
                              {0x2a, 0x4a, 0x73}, colors::kMutedText, {0x33, 0x41, 0x55}};

void DrawText(QPainter& aPainter, const QRect& aRect, const QString& aText) {
  aPainter.drawText(aRect, kTextFlags,
                    aPainter.fontMetrics().elidedText(aText, Qt::ElideRight, aRect.width()));
}

}  // namespace

TQXHeaderBar::TQXHeaderBar(const QString& aCaption, QWidget* aParent)
    : QWidget(aParent), FCaption(aCaption), FSepIcon(LoadIcon("SEPARATOR")) {
  QFont bold;
  bold.setBold(true);
  setFont(bold);
  QPalette shades = palette();
  shades.setColor(QPalette::Window, colors::kSlate);
  setPalette(shades);
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TQXHeaderBar::SetCaption(const QString& aCaption) {
  FCaption = aCaption;
  update();
}

void TQXHeaderBar::SetBreadcrumb(TBreadcrumb aBreadcrumb) {
  FBreadcrumb = std::move(aBreadcrumb);
  update();
}

void TQXHeaderBar::SetShowButton(bool aShow) {
  FShowButton = aShow;
  update();
}

void TQXHeaderBar::SetButtonSize(int aSize) {
  FButtonSize = aSize;
  update();
}

void TQXHeaderBar::SetBackground(THeaderBackground aBackground) {
  FBackground = aBackground;
  update();
}

QSize TQXHeaderBar::sizeHint() const {
  return {100, std::max(22, fontMetrics().height() + 8)};
}

QRect TQXHeaderBar::ButtonRect() const {
  return {width() - 3 - FButtonSize, (height() - FButtonSize) / 2, FButtonSize, FButtonSize};
}

QRect TQXHeaderBar::TextArea() const {
  return rect().adjusted(8, 0, FShowButton ? -FButtonSize - 7 : -4, 0);
}

std::vector<QRect> TQXHeaderBar::EntryRects() const {
  std::vector<int> widths;
  for (const TBreadcrumbEntry& entry : FBreadcrumb) {
    widths.push_back(fontMetrics().size(kTextFlags, entry.FText).width() + 2);
  }
  if (widths.empty()) return {};

  const QRect area = TextArea();
  const int room = std::max(0, area.width() - kSeparatorSize * (static_cast<int>(widths.size()) - 1));
  for (int excess = std::accumulate(widths.begin(), widths.end(), 0) - room; excess > 0; --excess) {
    --*std::ranges::max_element(widths);
  }

  std::vector<QRect> rects;
  int left = area.left();
  for (const int width : widths) {
    rects.emplace_back(left, area.top(), width, area.height());
    left += width + kSeparatorSize;
  }
  return rects;
}

int TQXHeaderBar::EntryAt(QPoint aPoint) const {
  const std::vector<QRect> rects = EntryRects();
  const auto hit = std::ranges::find_if(rects, [aPoint](const QRect& rect) { return rect.contains(aPoint); });
  return hit == rects.end() ? -1 : static_cast<int>(hit - rects.begin());
}

void TQXHeaderBar::paintEvent(QPaintEvent* /*aEvent*/) {
  QPainter painter(this);
  painter.fillRect(rect(),
                   FBackground == hbStyleColor ? palette().window().color() : kShades[FBackground - 1]);
  if (FShowButton) PaintButton(painter);
  painter.setPen(Qt::white);
  if (FBreadcrumb.empty()) {
    DrawText(painter, TextArea(), FCaption);
  } else {
    PaintBreadcrumb(painter);
  }
}

void TQXHeaderBar::PaintButton(QPainter& aPainter) const {
  const int shine = FButtonDown ? 110 : 60;
  DrawCloseButton(aPainter, ButtonRect(), Qt::white,
                  QColor(255, 255, 255, FHotButton || FButtonDown ? shine : 0));
}

void TQXHeaderBar::PaintBreadcrumb(QPainter& aPainter) const {
  const std::vector<QRect> rects = EntryRects();
  for (std::size_t i = 0; i < rects.size(); ++i) {
    QFont entryFont = font();
    entryFont.setUnderline(static_cast<int>(i) == FHotEntry);
    aPainter.setFont(entryFont);
    DrawText(aPainter, rects[i], FBreadcrumb[i].FText);
    if (i + 1 < rects.size()) {
      FSepIcon.paint(&aPainter, rects[i].right() + 1, (height() - kSeparatorSize) / 2, kSeparatorSize,
                     kSeparatorSize);
    }
  }
}

void TQXHeaderBar::mousePressEvent(QMouseEvent* aEvent) {
  FButtonDown = FShowButton && ButtonRect().contains(aEvent->pos());
  update();
  const int entry = EntryAt(aEvent->pos());
  if (entry < 0) return;
  FBreadcrumb.resize(entry + 1);
  const QVariant object = FBreadcrumb.back().FObject;  // a receiver may replace the breadcrumb
  emit OnBreadcrumbClick(object);
}

void TQXHeaderBar::mouseMoveEvent(QMouseEvent* aEvent) {
  FHotButton = FShowButton && ButtonRect().contains(aEvent->pos());
  FButtonDown = FButtonDown && FHotButton;
  FHotEntry = EntryAt(aEvent->pos());
  setCursor(FHotEntry >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void TQXHeaderBar::mouseReleaseEvent(QMouseEvent* aEvent) {
  FButtonDown = false;
  update();
  if (!FShowButton || !ButtonRect().contains(aEvent->pos())) return;
  FHotButton = false;
  emit OnButtonClick();
}

void TQXHeaderBar::leaveEvent(QEvent* /*aEvent*/) {
  FHotButton = false;
  FHotEntry = -1;
  update();
}

}  // namespace dravik
