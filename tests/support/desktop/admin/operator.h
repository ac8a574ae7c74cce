#pragma once

#include "desktop/controls/generic_tree.h"
#include "tests/support/desktop/widgets.h"

namespace dravik::test {

// Works the administration tool's pages in aWindow with mouse and keyboard. Each action returns when the
// server has answered it.
class TOperator {
 public:
  explicit TOperator(QWidget& aWindow) : FWindow(aWindow) {}

  TQXGenericTree& Tree() const { return Child<TQXGenericTree>(FWindow); }
  void Settle() const;
  // The tree's rows as "name: description".
  QStringList Sources() const;

  void Select(const QString& aName) const;
  // From the menu of that source, or with an empty name from that of the empty space; does not wait.
  void Choose(const QString& aName, const QString& aEntry) const;
  void Add(const QString& aName) const;
  void Rename(const QString& aName, const QString& aNewName) const;

  // By the names of the controls.
  QString Field(const QString& aControl) const;
  void Enter(const QString& aControl, const QString& aText) const;
  void Pick(const QString& aControl, const QString& aEntry) const;
  void OpenTab(const QString& aTitle) const;
  void Push(const QString& aButton) const;
  // The texts of the push buttons that can be used.
  QStringList Buttons() const;

  QAbstractItemView& Jobs() const { return Child<QAbstractItemView>(FWindow, "treeActivity"); }
  // What stands below the jobs, or "hidden".
  QString Details() const;
  void CancelJob(int aRow) const;

 private:
  QWidget& FWindow;
};

}  // namespace dravik::test
