#pragma once

#include <QWidget>

namespace dravik::admin {

// Veils the controls beneath it with a colour, and keeps the mouse from them.
class TQXGlassPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TQXGlassPanel(QWidget* aParent) : QWidget(aParent) {}

  QColor AlphaColor() const { return FAlphaColor; }
  void SetAlphaColor(const QColor& aColor);
  // From 0, which hides nothing, to 255.
  int AlphaConstant() const { return FAlphaConstant; }
  void SetAlphaConstant(int aOpacity);

 protected:
  void paintEvent(QPaintEvent* aEvent) override;

 private:
  QColor FAlphaColor{255, 251, 240};  // cream
  int FAlphaConstant = 170;
};

// The veil over the whole of its parent while the server is being asked: an animation and "Processing...".
class TQXWaitingPanel final : public TQXGlassPanel {
  Q_OBJECT

 public:
  explicit TQXWaitingPanel(QWidget* aParent);
};

}  // namespace dravik::admin
