#include "desktop/admin/sources/key_value_grid.h"

#include <QLineEdit>
#include <QStandardItemModel>
#include <algorithm>

#include "desktop/controls/look.h"

namespace dravik::admin {
namespace {

enum TColumn { coKey, coValue };
constexpr int kSortRole = Qt::UserRole;

bool IsSecret(const QModelIndex& aIndex) {
  const QString key = aIndex.siblingAtColumn(coKey).data(kSortRole).toString();
  return aIndex.column() == coValue && (key == "PASSWORD" || key == "PRIVATEKEY");
}

// Masking in the model keeps a secret from the clipboard and from screen readers too.
class TMaskingModel final : public QStandardItemModel {
 public:
  using QStandardItemModel::QStandardItemModel;

  QVariant data(const QModelIndex& aIndex, int aRole) const override {
    return aRole == Qt::DisplayRole && IsSecret(aIndex) ? "********"
                                                        : QStandardItemModel::data(aIndex, aRole);
  }
};

class TValueDelegate final : public TQXRowDelegate {
 public:
  explicit TValueDelegate(TQXKeyValueGrid* aGrid) : TQXRowDelegate(aGrid), FGrid(aGrid) {}

  QWidget* createEditor(QWidget* aParent, const QStyleOptionViewItem& /*aOption*/,
                        const QModelIndex& aIndex) const override {
    auto* editor = new QLineEdit(aParent);
    if (IsSecret(aIndex)) editor->setEchoMode(QLineEdit::Password);
    connect(editor, &QLineEdit::textEdited, FGrid, &TQXKeyValueGrid::OnTyping);
    return editor;
  }

 private:
  TQXKeyValueGrid* FGrid;
};

}  // namespace

TQXKeyValueGrid::TQXKeyValueGrid(QWidget* aParent) : TQXTreeView(aParent), FList(new TMaskingModel(this)) {
  FList->setHorizontalHeaderLabels({"Key", "Value"});
  FList->setSortRole(kSortRole);
  setModel(FList);
  setItemDelegate(new TValueDelegate(this));
  setRootIsDecorated(false);
  setColumnWidth(coKey, 150);
  setStyleSheet(QString("QTreeView::item { border-bottom: 1px solid %1; }"
                        "QTreeView::item:selected { background: %2; color: %3; }")
                    .arg(colors::kBorder.name(), colors::kSelection.name(), colors::kText.name()));
  connect(FList, &QStandardItemModel::itemChanged, this, &TQXKeyValueGrid::OnChangeValue);
  connect(this, &TQXKeyValueGrid::clicked, this, [this](const QModelIndex& index) {
    FocusByIndex(index.row());
    edit(currentIndex(), AllEditTriggers, nullptr);
  });
}

void TQXKeyValueGrid::SetSorted(bool aSorted) {
  FSorted = aSorted;
  Sort();
}

void TQXKeyValueGrid::Sort() {
  if (FSorted) FList->sort(coKey);
}

void TQXKeyValueGrid::InsertEntry(int aRow, const QString& aKey, const QString& aValue) {
  auto* key = new QStandardItem(aKey);
  key->setData(aKey.toUpper(), kSortRole);
  key->setEditable(false);
  key->setBackground(colors::kFace);
  FList->insertRow(aRow, {key, new QStandardItem(aValue)});
}

void TQXKeyValueGrid::LoadFrom(const std::vector<std::string>& aValues) {
  FList->setRowCount(0);
  for (const std::string& value : aValues) {
    const QString entry = QString::fromStdString(value);
    InsertEntry(FList->rowCount(), entry.section('=', 0, 0), entry.section('=', 1));
  }
  Sort();
}

void TQXKeyValueGrid::SaveTo(std::vector<std::string>& aValues) const {
  aValues.clear();
  for (int row = 0; row < FList->rowCount(); ++row) {
    aValues.push_back(
        (FList->item(row, coKey)->text() + '=' + FList->item(row, coValue)->text()).toStdString());
  }
}

int TQXKeyValueGrid::IndexOfName(const QString& aName) const {
  for (int row = 0; row < FList->rowCount(); ++row) {
    if (FList->item(row, coKey)->data(kSortRole) == aName.toUpper()) return row;
  }
  return -1;
}

void TQXKeyValueGrid::AddKey(const QString& aKey, const QString& aValue) {
  const int row = currentIndex().isValid() ? currentIndex().row() : FList->rowCount();
  InsertEntry(row, aKey, aValue);
  FocusByIndex(row);
  Sort();
  emit OnChangeValue();
}

void TQXKeyValueGrid::DelKey(const QModelIndex& aNode) {
  if (!aNode.isValid()) return;
  const int row = aNode.row();
  FList->removeRow(row);
  FocusByIndex(std::min(row, FList->rowCount() - 1));
  emit OnChangeValue();
}

void TQXKeyValueGrid::FocusByIndex(int aIndex) {
  FocusIndex(FList->index(aIndex, coValue));
}

}  // namespace dravik::admin
