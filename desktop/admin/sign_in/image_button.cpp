#include "desktop/admin/sign_in/image_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "desktop/controls/look.h"
#include "platform/error.h"

namespace dravik::admin {
namespace {

constexpr int kFrameCount = 12;

QImage InGrey(const QPixmap& aPicture) {
  QImage image = aPicture.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      const auto grey =
          static_cast<int>(std::lrint((30 * qRed(pixel) + 59 * qGreen(pixel) + 11 * qBlue(pixel)) / 100.0));
      image.setPixel(x, y, qRgba(grey, grey, grey, qAlpha(pixel)));
    }
  }
  return image;
}

}  // namespace

TQXImageButton::TQXImageButton(QWidget* aParent) : QWidget(aParent) {
  SetSize(ws21pix);
  connect(&FTimer, &QTimer::timeout, this, [this] {
    FPosition = (FPosition + 1) % kFrameCount;
    update();
  });
}

void TQXImageButton::SetSize(TQXImageButtonSize aSize) {
  if (aSize != ws21pix) throw Exception("Invalid size");
  FSizeN = 21;
  setFixedSize(FSizeN, FSizeN);
  FFrames.clear();
  for (int frame = 0; frame < kFrameCount; ++frame) {
    FFrames << LoadIcon(QString::asprintf("%d_PROCESSING_%.2d", FSizeN, frame));
  }
}

void TQXImageButton::SetAnimated(bool aAnimated) {
  if (!aAnimated) {
    FTimer.stop();
  } else if (!Animated()) {
    FTimer.start(std::max(1, FAnimationSpeed / 10) * 10);
  }
  update();
}

void TQXImageButton::SetImages(const QList<QIcon>& aImages) {
  FImages = aImages;
  update();
}

void TQXImageButton::SetImageIndex(int aIndex) {
  FImageIndex = aIndex;
  SetAnimated(false);
}

void TQXImageButton::paintEvent(QPaintEvent* /*aEvent*/) {
  QPainter painter(this);
  if (Animated()) return FFrames[FPosition].paint(&painter, rect());

  const QIcon image = FImages.value(FImageIndex);
  if (image.isNull()) return;
  if (!isEnabled()) return painter.drawImage(rect(), InGrey(image.pixmap(size(), devicePixelRatio())));
  image.paint(&painter, rect());
  if (!FRequireFocus || !underMouse()) return;
  QColor highlight = palette().highlight().color();
  painter.setPen(highlight);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  highlight.setAlpha(75);
  painter.fillRect(rect(), highlight);
}

void TQXImageButton::mousePressEvent(QMouseEvent* aEvent) {
  aEvent->accept();  // so that the release comes here too
}

void TQXImageButton::mouseReleaseEvent(QMouseEvent* aEvent) {
  if (rect().contains(aEvent->pos())) emit OnClick();
}

void TQXImageButton::enterEvent(QEnterEvent* /*aEvent*/) {
  update();
  emit OnMouseEnter();
}

void TQXImageButton::leaveEvent(QEvent* /*aEvent*/) {
  update();
  emit OnMouseLeave();
}

}  // namespace dravik::admin
