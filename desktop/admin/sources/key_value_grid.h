#pragma once

#include <string>
#include <vector>

#include "desktop/controls/tree_view.h"

class QStandardItemModel;

namespace dravik::admin {

// Shows texts of the form name=value as two columns; a click on a row edits its value. The values of
// "Password" and "PrivateKey" are masked, also while they are typed.
class TQXKeyValueGrid final : public TQXTreeView {
  Q_OBJECT

 public:
  explicit TQXKeyValueGrid(QWidget* aParent = nullptr);

  // Whether the entries are kept in the order of their names; on at first.
  bool Sorted() const { return FSorted; }
  void SetSorted(bool aSorted);

  void LoadFrom(const std::vector<std::string>& aValues);
  void SaveTo(std::vector<std::string>& aValues) const;

  // The name's case is ignored; -1 when there is none.
  int IndexOfName(const QString& aName) const;
  // Unless sorted: before the focused row, or at the end.
  void AddKey(const QString& aKey, const QString& aValue);
  void DelKey(const QModelIndex& aNode);
  void FocusByIndex(int aIndex);

 signals:
  void OnChangeValue();
  // The user is typing a value, which reaches the list only when the edit ends.
  void OnTyping();

 private:
  void InsertEntry(int aRow, const QString& aKey, const QString& aValue);
  void Sort();

  QStandardItemModel* FList;
  bool FSorted = true;
};

}  // namespace dravik::admin
