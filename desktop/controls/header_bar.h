#pragma once

#include <QIcon>
#include <QVariant>
#include <QWidget>
#include <vector>

namespace dravik {

// hbStyleColor is the colour of the bar's palette (QPalette::Window); the others are shades of our own.
enum THeaderBackground { hbStyleColor, hbStyle1, hbStyle2, hbStyle3, hbStyle4, hbStyle5, hbStyle6 };

struct TBreadcrumbEntry {
  QString FText;
  QVariant FObject;
};
using TBreadcrumb = std::vector<TBreadcrumbEntry>;

// The caption bar above a tree or a side panel: a caption or a path of entries that can be clicked, and
// an optional close button.
class TQXHeaderBar final : public QWidget {
  Q_OBJECT

 public:
  explicit TQXHeaderBar(const QString& aCaption = {}, QWidget* aParent = nullptr);

  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& aCaption);

  // Shown in place of the caption while it has entries.
  const TBreadcrumb& Breadcrumb() const { return FBreadcrumb; }
  void SetBreadcrumb(TBreadcrumb aBreadcrumb);

  bool ShowButton() const { return FShowButton; }
  void SetShowButton(bool aShow);
  int ButtonSize() const { return FButtonSize; }
  void SetButtonSize(int aSize);

  THeaderBackground Background() const { return FBackground; }
  void SetBackground(THeaderBackground aBackground);

  QRect ButtonRect() const;
  // One for each entry of the breadcrumb; long entries are narrowed so that the whole path fits.
  std::vector<QRect> EntryRects() const;

  QSize sizeHint() const override;

 signals:
  void OnButtonClick();
  // The entries after the clicked one have been removed.
  void OnBreadcrumbClick(const QVariant& aObject);

 protected:
  void paintEvent(QPaintEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  void leaveEvent(QEvent* aEvent) override;

 private:
  QRect TextArea() const;
  int EntryAt(QPoint aPoint) const;
  void PaintButton(QPainter& aPainter) const;
  void PaintBreadcrumb(QPainter& aPainter) const;

  QString FCaption;
  TBreadcrumb FBreadcrumb;
  QIcon FSepIcon;
  THeaderBackground FBackground = hbStyleColor;
  int FButtonSize = 16;
  int FHotEntry = -1;
  bool FShowButton = false;
  bool FHotButton = false;
  bool FButtonDown = false;
};

}  // namespace dravik
