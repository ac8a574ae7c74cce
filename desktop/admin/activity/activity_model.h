#pragma once

#include <QAbstractTableModel>

#include "protocol/services/admin_service.h"

namespace dravik::admin {

// The server's jobs, one row each, in the server's order.
class TActivityModel final : public QAbstractTableModel {
 public:
  enum TColumn { coDataSource, coAddress, coTime, coStatus, coPerformance, coRecordCount, coCount };

  using QAbstractTableModel::QAbstractTableModel;

  // Without a reset, so that a view stays where it was scrolled to. Jobs may change their rows.
  void Assign(TActivityRecords aJobs);

  // Where that job stands now; invalid when it is gone.
  QModelIndex IndexOf(const TActivityRecord& aJob) const;
  // Null for an invalid index.
  const TActivityRecord* JobAt(const QModelIndex& aIndex) const;

  int rowCount(const QModelIndex& aParent = {}) const override;
  int columnCount(const QModelIndex& aParent = {}) const override;
  QVariant data(const QModelIndex& aIndex, int aRole) const override;
  QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override;

 private:
  TActivityRecords FJobs;
};

}  // namespace dravik::admin
