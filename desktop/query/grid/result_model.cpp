#include "desktop/query/grid/result_model.h"

#include <QScopeGuard>

namespace dravik {
namespace {

constexpr int kMaxShownCharacters = 4096;

QString ShownText(const TResultField& aField, TCell aCell) {
  constexpr std::size_t kMaxBytesPerCharacter = 4;
  if (aCell && !aField.IsBinary()) aCell = aCell->substr(0, kMaxShownCharacters * kMaxBytesPerCharacter);
  QString text = QString::fromStdString(aField.DisplayText(aCell)).left(kMaxShownCharacters);
  std::ranges::replace_if(
      text, [](QChar character) { return character.unicode() < ' '; }, QChar(' '));
  return text;
}

}  // namespace

void TResultModel::SetRows(std::shared_ptr<const TResultSet> aRows) {
  auto view = aRows ? std::optional<TResultView>(std::in_place, std::move(aRows)) : std::nullopt;
  beginResetModel();
  FView = std::move(view);
  FRowCount = FView ? static_cast<int>(FView->RecordCount()) : 0;
  endResetModel();
}

void TResultModel::ChangeRows(const std::function<void(TResultView&)>& aChange) {
  if (FRowCount > 0) {
    beginRemoveRows({}, 0, FRowCount - 1);
    FRowCount = 0;
    endRemoveRows();
  }
  const auto showAgain = qScopeGuard([this] { ShowRows(); });
  aChange(FView.value());
}

void TResultModel::ShowRows() {
  if (const auto count = static_cast<int>(FView->RecordCount()); count > 0) {
    beginInsertRows({}, 0, count - 1);
    FRowCount = count;
    endInsertRows();
  }
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int TResultModel::rowCount(const QModelIndex& aParent) const {
  return aParent.isValid() ? 0 : FRowCount;
}

int TResultModel::columnCount(const QModelIndex& aParent) const {
  return FView && !aParent.isValid() ? static_cast<int>(FView->Fields().size()) : 0;
}

QVariant TResultModel::data(const QModelIndex& aIndex, int aRole) const {
  if (!aIndex.isValid()) return {};
  const TResultField& field = FView->Fields()[aIndex.column()];
  if (aRole == Qt::DisplayRole) return ShownText(field, FView->Cell(aIndex.row(), aIndex.column()));
  if (aRole == Qt::TextAlignmentRole) {
    return (Qt::AlignVCenter | (field.IsNumeric() ? Qt::AlignRight : Qt::AlignLeft)).toInt();
  }
  return {};
}

QVariant TResultModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const {
  if (aOrientation != Qt::Horizontal || aRole != Qt::DisplayRole || aSection >= columnCount()) return {};
  return QString::fromStdString(FView->Fields().at(aSection).FName);
}

}  // namespace dravik
