#include "desktop/controls/tab_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "desktop/controls/close_button.h"
#include "desktop/controls/look.h"
#include "desktop/controls/page_control.h"

namespace dravik {
namespace {

constexpr int kTabWidth = 170;
constexpr int kImageSize = 16;
constexpr int kGap = 6;

}  // namespace

TQXTabBar::TQXTabBar(TQXPageControl* aPages) : QTabBar(aPages), FPages(aPages) {
  for (int frame = 0; frame < kWorkImageCount; ++frame)
    FWorkImages << LoadIcon(QString::asprintf("LOAD%.2d", frame));
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
}

QRect TQXTabBar::LyingTab() const {
  return {0, 0, kTabWidth, std::max(28, fontMetrics().height() + 12)};
}

QRect TQXTabBar::LyingButton() const {
  const int size = FPages->ButtonSize();
  return {kTabWidth - kGap - size, (LyingTab().height() - size + 1) / 2, size, size};
}

QSize TQXTabBar::tabSizeHint(int /*aIndex*/) const {
  const bool standing = shape() == RoundedWest || shape() == RoundedEast;
  return standing ? LyingTab().size().transposed() : LyingTab().size();
}

QTransform TQXTabBar::TabTransform(int aIndex) const {
  const QRectF tab = tabRect(aIndex);
  if (shape() == RoundedWest) return QTransform::fromTranslate(tab.left(), tab.bottom()).rotate(-90);
  if (shape() == RoundedEast) return QTransform::fromTranslate(tab.right(), tab.top()).rotate(90);
  return QTransform::fromTranslate(tab.left(), tab.top());
}

QRect TQXTabBar::ButtonRect(int aIndex) const {
  return TabTransform(aIndex).mapRect(LyingButton());
}

int TQXTabBar::ButtonAt(QPoint aPoint) const {
  const int tab = tabAt(aPoint);
  return tab >= 0 && ButtonRect(tab).contains(aPoint) ? tab : -1;
}

void TQXTabBar::paintEvent(QPaintEvent* aEvent) {
  QPainter painter(this);
  for (int index = 0; index < count(); ++index) {
    const TQXTabSheet* page = FPages->GetPage(index);
    if (!page || !tabRect(index).intersects(aEvent->rect())) continue;
    painter.setTransform(TabTransform(index));
    PaintBody(painter, index, *page);
    PaintContent(painter, index, *page);
    PaintButton(painter, index);
  }
}

void TQXTabBar::PaintBody(QPainter& aPainter, int aIndex, const TQXTabSheet& aPage) const {
  const QRect tab = LyingTab();
  if (aIndex == currentIndex()) {
    aPainter.fillRect(tab, Qt::white);
    aPainter.fillRect(0, shape() == RoundedSouth ? tab.height() - 2 : 0, tab.width(), 2, colors::kAccent);
  } else if (aIndex == FHotTabIndex || (aPage.Flashing() && aPage.FlashPos())) {
    aPainter.fillRect(tab.adjusted(0, 0, 0, -1), colors::kSelection);
  }
  aPainter.fillRect(tab.right(), 0, 1, tab.height(), colors::kBorder);
}

void TQXTabBar::PaintContent(QPainter& aPainter, int aIndex, const TQXTabSheet& aPage) const {
  QRect area = LyingTab().adjusted(kGap + 2, 0, -kGap, 0);
  const auto paintImage = [&](const QIcon& image) {
    if (image.isNull()) return;
    image.paint(&aPainter, area.left(), (area.height() - kImageSize) / 2, kImageSize, kImageSize);
    area.setLeft(area.left() + kImageSize + kGap);
  };
  if (!aPage.Working() || FPages->WorkImageStyle() == wsSecondImage) paintImage(aPage.Image());
  if (aPage.Working()) paintImage(FWorkImages[aPage.WorkPos()]);

  if (aIndex == FHotTabIndex || FPages->ShowDisabledButtons()) area.setRight(LyingButton().left() - 3);
  aPainter.setPen(aIndex == currentIndex() ? colors::kText : colors::kMutedText);
  aPainter.drawText(area, Qt::AlignVCenter | Qt::TextSingleLine,
                    fontMetrics().elidedText(aPage.Caption(), Qt::ElideRight, area.width()));
}

void TQXTabBar::PaintButton(QPainter& aPainter, int aIndex) const {
  if (FButtonPushed && aIndex == FButtonMouseDownIndex) {
    DrawCloseButton(aPainter, LyingButton(), Qt::white, colors::kRed);
  } else if (aIndex == FHotTabIndex) {
    DrawCloseButton(aPainter, LyingButton(), colors::kText, Qt::transparent);
  } else if (FPages->ShowDisabledButtons()) {
    DrawCloseButton(aPainter, LyingButton(), colors::kDisabledText, Qt::transparent);
  }
}

void TQXTabBar::mousePressEvent(QMouseEvent* aEvent) {
  FButtonMouseDownIndex = aEvent->button() == Qt::LeftButton ? ButtonAt(aEvent->pos()) : -1;
  FButtonPushed = FButtonMouseDownIndex >= 0;
  if (!FButtonPushed) QTabBar::mousePressEvent(aEvent);  // a press on a close button activates no tab
  update();
}

void TQXTabBar::mouseMoveEvent(QMouseEvent* aEvent) {
  FHotTabIndex = tabAt(aEvent->pos());
  FButtonPushed = FButtonMouseDownIndex >= 0 && ButtonAt(aEvent->pos()) == FButtonMouseDownIndex;
  update();
}

void TQXTabBar::mouseReleaseEvent(QMouseEvent* aEvent) {
  const int pressed = std::exchange(FButtonMouseDownIndex, -1);
  FButtonPushed = false;
  update();
  if (pressed < 0) return QTabBar::mouseReleaseEvent(aEvent);
  if (ButtonAt(aEvent->pos()) == pressed) FPages->CloseByButton(pressed);
}

void TQXTabBar::mouseDoubleClickEvent(QMouseEvent* aEvent) {
  if (aEvent->button() != Qt::LeftButton) return;
  if (const int button = ButtonAt(aEvent->pos()); button >= 0) {
    FPages->CloseByButton(button);
  } else if (const int tab = tabAt(aEvent->pos()); tab >= 0) {
    setCurrentIndex(tab);
    emit FPages->OnDblClick();
  }
}

void TQXTabBar::leaveEvent(QEvent* /*aEvent*/) {
  FHotTabIndex = FButtonMouseDownIndex = -1;
  FButtonPushed = false;
  update();
}

}  // namespace dravik
