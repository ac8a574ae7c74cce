#pragma once

#include <QPointer>
#include <QWidget>

namespace dravik::admin {

// Veils the controls beneath it with a colour, and keeps the mouse and the keyboard from them while it is
// shown. The keyboard goes back to where it was when the panel goes.
class TQXGlassPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TQXGlassPanel(QWidget* aParent);
  ~TQXGlassPanel() override;

  QColor AlphaColor() const { return FAlphaColor; }
  void SetAlphaColor(const QColor& aColor);
  // From 0, which hides nothing, to 255.
  int AlphaConstant() const { return FAlphaConstant; }
  void SetAlphaConstant(int aOpacity);

 protected:
  bool event(QEvent* aEvent) override;
  bool focusNextPrevChild(bool aNext) override;
  void showEvent(QShowEvent* aEvent) override;
  void paintEvent(QPaintEvent* aEvent) override;

 private:
  QColor FAlphaColor{255, 251, 240};  // cream
  int FAlphaConstant = 170;
  QPointer<QWidget> FFocusBefore;
};

// The veil over the whole of its parent while the server is being asked: an animation and "Processing...".
class TQXWaitingPanel final : public TQXGlassPanel {
  Q_OBJECT

 public:
  explicit TQXWaitingPanel(QWidget* aParent);
};

}  // namespace dravik::admin
