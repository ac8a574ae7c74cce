#pragma once

#include <QHeaderView>

#include "desktop/query/grid/result_model.h"

namespace dravik {

// The title row of the result grid: for each column its sort glyph, its name and, below them, its filter.
class TGridTitles final : public QHeaderView {
  Q_OBJECT

 public:
  static constexpr int kGlyphWidth = 12;

  TGridTitles(const TResultModel& aModel, QWidget* aParent);

  void SetOptions(bool aShowTitleHint, bool aShowFilterBar);

  // In the coordinates of the viewport.
  QRect FilterRect(int aColumn) const;
  // What the column needs for its title.
  int TitleWidth(int aColumn) const;

  QSize sizeHint() const override;

 signals:
  void OnGlyphClick(int aColumn);
  void OnFilterClick(int aColumn);

 protected:
  void paintSection(QPainter* aPainter, const QRect& aRect, int aColumn) const override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void leaveEvent(QEvent* aEvent) override;
  bool viewportEvent(QEvent* aEvent) override;

 private:
  int FilterBarHeight() const;
  QFont TitleFont() const;
  bool HandleClick(QPoint aPoint);
  void ShowHint(int aColumn);

  const TResultModel& FModel;
  bool FShowTitleHint = false;
  bool FShowFilterBar = false;
  int FHintColumn = -1;
};

// The narrow column at the grid's left, whose arrow marks the current row.
class TGridIndicator final : public QHeaderView {
 public:
  explicit TGridIndicator(QWidget* aParent);

  QSize sizeHint() const override;

 protected:
  void paintSection(QPainter* aPainter, const QRect& aRect, int aRow) const override;

 private:
  QIcon FArrow;
};

}  // namespace dravik
