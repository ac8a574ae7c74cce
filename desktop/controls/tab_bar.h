#pragma once

#include <QIcon>
#include <QTabBar>

namespace dravik {

class TQXPageControl;
class TQXTabSheet;

constexpr int kWorkImageCount = 14;

// Paints the tabs of a TQXPageControl and works their close buttons.
class TQXTabBar final : public QTabBar {
 public:
  explicit TQXTabBar(TQXPageControl* aPages);

  QRect ButtonRect(int aIndex) const;

 protected:
  QSize tabSizeHint(int aIndex) const override;
  QSize minimumTabSizeHint(int aIndex) const override { return tabSizeHint(aIndex); }
  void paintEvent(QPaintEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
  void leaveEvent(QEvent* aEvent) override;

 private:
  // A tab is laid out lying, with its corner at the origin; the transform turns it into its place.
  QRect LyingTab() const;
  QRect LyingButton() const;
  QTransform TabTransform(int aIndex) const;

  // The tab whose close button is there, or -1.
  int ButtonAt(QPoint aPoint) const;
  void PaintBody(QPainter& aPainter, int aIndex, const TQXTabSheet& aPage) const;
  void PaintContent(QPainter& aPainter, int aIndex, const TQXTabSheet& aPage) const;
  void PaintButton(QPainter& aPainter, int aIndex) const;

  TQXPageControl* FPages;
  QList<QIcon> FWorkImages;
  int FHotTabIndex = -1;
  int FButtonMouseDownIndex = -1;
  bool FButtonPushed = false;
};

}  // namespace dravik
