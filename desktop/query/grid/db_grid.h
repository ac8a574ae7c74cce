#pragma once

#include <QTableView>

#include "desktop/query/grid/filter_editor.h"
#include "desktop/query/grid/grid_titles.h"
#include "desktop/query/grid/result_model.h"

namespace dravik {

enum TQXExOption : unsigned { eoShowTitleHint = 1, eoShowFilterBar = 2 };

// The read-only grid of a query's result. A click on a title's glyph sorts, one below the title filters.
class TQXDBGrid final : public QTableView {
  Q_OBJECT

 public:
  explicit TQXDBGrid(QWidget* aParent = nullptr);

  void SetExOptions(unsigned aOptions);

  // Null detaches the grid.
  void SetResult(std::shared_ptr<const TResultSet> aRows);
  // Null while it is detached.
  const TResultView* View() const { return FModel->View(); }

  // Raises as TResultView::Sort does.
  void Sort(int aColumn, TQXSortType aType);
  void SetFilterValue(int aColumn, const QString& aValue);

 signals:
  void OnCellChange();

 protected:
  void currentChanged(const QModelIndex& aCurrent, const QModelIndex& aPrevious) override;
  void wheelEvent(QWheelEvent* aEvent) override;
  void scrollContentsBy(int aDx, int aDy) override;

 private:
  int DefaultWidth(int aColumn) const;
  void ChangeRows(const std::function<void(TResultView&)>& aChange);
  void RotateSort(int aColumn);
  void OpenFilterEditor(int aColumn);
  void MoveToRow(int aRow, int aColumn);

  TResultModel* FModel;
  TGridTitles* FTitles;
  TQXFilterEditor* FFilterEditor;
  int FWheelRest = 0;  // of a turn that has not made a whole notch yet
};

}  // namespace dravik
