#include "desktop/query/dialogs/params_edit.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include "desktop/controls/look.h"

namespace dravik {
namespace {

enum { kKeyColumn, kValueColumn };
constexpr int kSecretRole = Qt::UserRole;

class TValueDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    return QStyledItemDelegate::sizeHint(aOption, aIndex).expandedTo({0, 22});
  }

  QWidget* createEditor(QWidget* aParent, const QStyleOptionViewItem& /*aOption*/,
                        const QModelIndex& aIndex) const override {
    if (aIndex.column() != kValueColumn) return nullptr;
    auto* editor = new QLineEdit(aParent);
    if (aIndex.data(kSecretRole).toBool()) editor->setEchoMode(QLineEdit::Password);
    return editor;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* aOption, const QModelIndex& aIndex) const override {
    QStyledItemDelegate::initStyleOption(aOption, aIndex);
    if (aIndex.data(kSecretRole).toBool() && !aOption->text.isEmpty()) aOption->text = kSecretMask.data();
  }
};

void AddRows(QTreeWidgetItem* aParent, const TConnectionItems& aItems) {
  for (const TConnectionItem& item : aItems) {
    auto* row = new QTreeWidgetItem(aParent,
                                    {QString::fromStdString(item.FKey), QString::fromStdString(item.FValue)});
    row->setData(kValueColumn, kSecretRole, item.IsSecret());
    if (item.IsNested()) {
      QFont bold;
      bold.setBold(true);
      row->setFont(kKeyColumn, bold);
      row->setForeground(kKeyColumn, colors::kAccent);
      AddRows(row, item.FChildren);
    } else {
      row->setFlags(row->flags() | Qt::ItemIsEditable);
    }
  }
}

TConnectionItems ItemsOf(const QTreeWidgetItem* aParent) {
  TConnectionItems items;
  for (int i = 0; i < aParent->childCount(); ++i) {
    const QTreeWidgetItem* row = aParent->child(i);
    items.push_back(
        {row->text(kKeyColumn).toStdString(), row->text(kValueColumn).toStdString(), ItemsOf(row)});
  }
  return items;
}

}  // namespace

TQXADOParamsEdit::TQXADOParamsEdit(QWidget* aParent) : QTreeWidget(aParent) {
  setHeaderLabels({"Parameter", "Value"});
  setColumnWidth(kKeyColumn, 200);
  setItemDelegate(new TValueDelegate(this));
  setEditTriggers(EditKeyPressed);
  setExpandsOnDoubleClick(false);
  connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row, int column) {
    if (row->flags().testFlag(Qt::ItemIsEditable)) editItem(row, column);
  });
  connect(this, &QTreeWidget::itemChanged, this, &TQXADOParamsEdit::OnChange);
}

std::string TQXADOParamsEdit::ConnectionString() const {
  return BuildConnectionString(ItemsOf(invisibleRootItem()));
}

void TQXADOParamsEdit::SetConnectionString(std::string_view aText) {
  const QSignalBlocker silence(this);
  clear();
  AddRows(invisibleRootItem(), ParseConnectionString(aText));
  expandAll();
}

void TQXADOParamsEdit::keyPressEvent(QKeyEvent* aEvent) {
  QTreeWidget::keyPressEvent(aEvent);
  // The Enter that ends an edit would go on to close the dialog, before the value is taken over.
  if (state() == EditingState) aEvent->accept();
}

void TQXADOParamsEdit::mousePressEvent(QMouseEvent* aEvent) {
  if (!itemAt(aEvent->pos())) selectionModel()->clear();
  QTreeWidget::mousePressEvent(aEvent);
}

}  // namespace dravik
