#pragma once

#include <QIcon>
#include <QTimer>
#include <QWidget>

namespace dravik::admin {

enum TQXImageButtonSize { wsUnknown, ws21pix };

// A small button that shows one image of a list or, while it is animated, the twelve processing frames.
class TQXImageButton final : public QWidget {
  Q_OBJECT

 public:
  explicit TQXImageButton(QWidget* aParent = nullptr);

  // Raises "Invalid size" for wsUnknown.
  void SetSize(TQXImageButtonSize aSize);
  int SizeNumeric() const { return FSizeN; }

  bool Animated() const { return FTimer.isActive(); }
  void SetAnimated(bool aAnimated);
  // Milliseconds for each frame, from the next start on.
  void SetAnimationSpeed(int aSpeed) { FAnimationSpeed = aSpeed; }
  // The frame, 0 to 11.
  int Position() const { return FPosition; }

  void SetImages(const QList<QIcon>& aImages);
  // Also stops the animation.
  void SetImageIndex(int aIndex);
  // Whether the image is marked while the mouse is over it.
  void SetRequireFocus(bool aRequire) { FRequireFocus = aRequire; }

 signals:
  void OnClick();
  void OnMouseEnter();
  void OnMouseLeave();

 protected:
  void paintEvent(QPaintEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  void enterEvent(QEnterEvent* aEvent) override;
  void leaveEvent(QEvent* aEvent) override;

 private:
  QList<QIcon> FFrames;
  QList<QIcon> FImages;
  QTimer FTimer;
  int FSizeN = 0;
  int FPosition = 0;
  int FAnimationSpeed = 100;
  int FImageIndex = -1;
  bool FRequireFocus = true;
};

}  // namespace dravik::admin
