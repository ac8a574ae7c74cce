#pragma once

#include <QToolBar>
#include <QWidget>

namespace dravik {

enum TQXDrawingStyle { dsNormal, dsGradient, dsInvisible, dsAlphablend };

// A panel with a gradient and an optional caption. On a tool bar it shows its own share of a gradient that
// spans the whole bar, so that neighbours line up.
class TQXPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TQXPanel(QWidget* aParent = nullptr);

  // Every style is painted alike.
  TQXDrawingStyle DrawingStyle() const { return FDrawingStyle; }
  void SetDrawingStyle(TQXDrawingStyle aStyle) { Set(FDrawingStyle, aStyle); }
  Qt::Orientation GradientDirection() const { return FGradientDirection; }
  void SetGradientDirection(Qt::Orientation aDirection) { Set(FGradientDirection, aDirection); }
  QColor GradientStartColor() const { return FGradientStartColor; }
  void SetGradientStartColor(const QColor& aColor) { Set(FGradientStartColor, aColor); }
  QColor GradientEndColor() const { return FGradientEndColor; }
  void SetGradientEndColor(const QColor& aColor) { Set(FGradientEndColor, aColor); }

  void SetCaption(const QString& aCaption) { Set(FCaption, aCaption); }
  void SetAlignment(Qt::Alignment aAlignment) { Set(FAlignment, aAlignment); }

 protected:
  void paintEvent(QPaintEvent* aEvent) override;

 private:
  template <typename TValue>
  void Set(TValue& aField, const TValue& aValue) {
    if (aField == aValue) return;
    aField = aValue;
    update();
  }

  QColor FGradientStartColor;
  QColor FGradientEndColor;
  TQXDrawingStyle FDrawingStyle = dsNormal;
  Qt::Orientation FGradientDirection = Qt::Vertical;
  QString FCaption;
  Qt::Alignment FAlignment = Qt::AlignCenter;
};

// A fixed tool bar, with the gradient that a TQXPanel has at first.
class TQXToolBar : public QToolBar {
  Q_OBJECT

 public:
  explicit TQXToolBar(QWidget* aParent = nullptr);

 protected:
  void paintEvent(QPaintEvent* aEvent) override;
};

}  // namespace dravik
