#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <optional>

#include "desktop/query/data/result_view.h"

namespace dravik {

// A result, or none, for a table view.
class TResultModel final : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // Null without a result.
  const TResultView* View() const { return FView ? &*FView : nullptr; }
  void SetRows(std::shared_ptr<const TResultSet> aRows);

  // For sorting and filtering: the rows are replaced and the columns stay.
  void ChangeRows(const std::function<void(TResultView&)>& aChange);

  int rowCount(const QModelIndex& aParent = {}) const override;
  int columnCount(const QModelIndex& aParent = {}) const override;
  // The display text is one line of at most 4096 characters.
  QVariant data(const QModelIndex& aIndex, int aRole) const override;
  QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override;

 private:
  void ShowRows();

  std::optional<TResultView> FView;
  int FRowCount = 0;
};

}  // namespace dravik
