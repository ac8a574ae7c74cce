#include "desktop/admin/activity/activity_model.h"

#include <QTime>
#include <algorithm>

#include "desktop/controls/look.h"

namespace dravik::admin {
namespace {

constexpr const char* kTitles[] = {"Data Source", "IP Address", "Time", "Status", "Performance", "Rec Count"};
constexpr int kRightAligned = (Qt::AlignRight | Qt::AlignVCenter).toInt();

// A server that was restarted between two polls gives the same numbers out again.
bool SameJob(const TActivityRecord& aLeft, const TActivityRecord& aRight) {
  return aLeft.FId == aRight.FId && aLeft.FClientIP == aRight.FClientIP && aLeft.FSQL == aRight.FSQL;
}

QString CellText(const TActivityRecord& aJob, int aColumn) {
  switch (aColumn) {
    case TActivityModel::coDataSource:
      return QString::fromStdString(aJob.FDBServerName);
    case TActivityModel::coAddress:
      return QString::fromStdString(aJob.FClientIP);
    case TActivityModel::coTime:
      return QTime(0, 0).addSecs(aJob.FTime).toString("hh:mm:ss");
    case TActivityModel::coStatus:
      return QString::fromStdString(aJob.FStatus);
    case TActivityModel::coPerformance:
      return QString::asprintf("%d/%d", aJob.FRPS, aJob.FWPS);
    default:
      return QString::number(aJob.FRecordCount);
  }
}

QIcon StatusIcon(const std::string& aStatus) {
  if (aStatus == "Running") return LoadIcon("JOB_RUNNING");
  if (aStatus == "Finished") return LoadIcon("JOB_FINISHED");
  return LoadIcon(aStatus == "Canceled" ? "CANCEL_QUERY" : "GT_HOURGLASS");
}

}  // namespace

void TActivityModel::Assign(TActivityRecords aJobs) {
  const int before = rowCount();
  const int after = static_cast<int>(aJobs.size());
  if (after > before) {
    beginInsertRows({}, before, after - 1);
    FJobs.resize(after);
    endInsertRows();
  } else if (after < before) {
    beginRemoveRows({}, after, before - 1);
    FJobs.resize(after);
    endRemoveRows();
  }
  FJobs = std::move(aJobs);
  if (after > 0) emit dataChanged(index(0, 0), index(after - 1, coCount - 1));
}

QModelIndex TActivityModel::IndexOf(const TActivityRecord& aJob) const {
  const auto found =
      std::ranges::find_if(FJobs, [&](const TActivityRecord& job) { return SameJob(job, aJob); });
  return index(static_cast<int>(found - FJobs.begin()), 0);
}

const TActivityRecord* TActivityModel::JobAt(const QModelIndex& aIndex) const {
  return aIndex.isValid() ? &FJobs.at(aIndex.row()) : nullptr;
}

int TActivityModel::rowCount(const QModelIndex& aParent) const {
  return aParent.isValid() ? 0 : static_cast<int>(FJobs.size());
}

int TActivityModel::columnCount(const QModelIndex& aParent) const {
  return aParent.isValid() ? 0 : coCount;
}

QVariant TActivityModel::data(const QModelIndex& aIndex, int aRole) const {
  const TActivityRecord* job = JobAt(aIndex);
  if (!job) return {};
  if (aRole == Qt::DisplayRole) return CellText(*job, aIndex.column());
  if (aRole == Qt::DecorationRole && aIndex.column() == coStatus) return StatusIcon(job->FStatus);
  if (aRole == Qt::TextAlignmentRole && aIndex.column() == coRecordCount) return kRightAligned;
  return {};
}

QVariant TActivityModel::headerData(int aSection, Qt::Orientation /*aOrientation*/, int aRole) const {
  if (aRole == Qt::DisplayRole) return kTitles[aSection];
  if (aRole == Qt::TextAlignmentRole && aSection == coRecordCount) return kRightAligned;
  return {};
}

}  // namespace dravik::admin
