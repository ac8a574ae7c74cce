#include "tests/support/desktop/admin/operator.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

namespace dravik::test {
namespace {

QModelIndex RowOf(const TQXGenericTree& aTree, const QString& aName) {
  const TGTNode* node = aTree.GetNodeByName(aName);
  if (!node) throw Exception("The tree has no source {}.", aName.toStdString());
  return aTree.IndexOf(node);
}

}  // namespace

void TOperator::Settle() const {
  if (!PumpUntil([this] { return Tree().IsIdle(); }, std::chrono::seconds(100)))
    throw Exception("The tree stays busy.");
}

QStringList TOperator::Sources() const {
  QStringList rows = RowTexts(Tree());
  const QStringList descriptions = RowTexts(Tree(), 1);
  for (qsizetype row = 0; row < rows.size(); ++row) rows[row] += ": " + descriptions[row];
  return rows;
}

void TOperator::Select(const QString& aName) const {
  ClickRow(Tree(), RowOf(Tree(), aName).siblingAtColumn(1));  // a second click on the name would edit it
}

void TOperator::Choose(const QString& aName, const QString& aEntry) const {
  QWidget& rows = *Tree().viewport();
  const QPoint below(10, rows.height() - 5);
  ChooseFromMenu(rows, aName.isEmpty() ? below : Tree().visualRect(RowOf(Tree(), aName)).center(), aEntry);
}

void TOperator::Add(const QString& aName) const {
  Choose({}, "Add Data Source");
  Type(aName + "\n");
  Settle();
}

void TOperator::Rename(const QString& aName, const QString& aNewName) const {
  Choose(aName, "Rename");
  Type(aNewName + "\n");
  Settle();
}

QString TOperator::Field(const QString& aControl) const {
  const auto* control = FWindow.findChild<QWidget*>(aControl);
  if (!control) return "missing";
  return control->property(qobject_cast<const QComboBox*>(control) ? "currentText" : "text").toString();
}

void TOperator::Enter(const QString& aControl, const QString& aText) const {
  Retype(Child<QLineEdit>(FWindow, aControl), aText);
}

void TOperator::Pick(const QString& aControl, const QString& aEntry) const {
  auto& list = Child<QComboBox>(FWindow, aControl);
  list.setFocus();
  const int wanted = list.findText(aEntry);
  for (int step = 0; step < list.count() && list.currentIndex() != wanted; ++step) {
    Press(list.currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
  }
}

void TOperator::OpenTab(const QString& aTitle) const {
  Pump();
  for (QTabBar* bar : FWindow.findChildren<QTabBar*>()) {
    for (int tab = 0; tab < bar->count(); ++tab) {
      if (bar->tabText(tab) == aTitle && bar->isTabVisible(tab))
        return ClickAt(*bar, bar->tabRect(tab).center());
    }
  }
  throw Exception("No tab \"{}\" is shown.", aTitle.toStdString());
}

void TOperator::Push(const QString& aButton) const {
  for (QPushButton* button : FWindow.findChildren<QPushButton*>()) {
    if (button->text() != aButton || !button->isEnabled()) continue;
    Click(*button);
    return Settle();
  }
  throw Exception("No button \"{}\" can be used.", aButton.toStdString());
}

QStringList TOperator::Buttons() const {
  QStringList texts;
  for (const QPushButton* button : FWindow.findChildren<QPushButton*>()) {
    if (button->isEnabled() && button->isVisible()) texts << button->text();
  }
  return texts;
}

QString TOperator::Details() const {
  const auto& memo = Child<QPlainTextEdit>(FWindow, "memoSQL");
  return memo.isVisible() ? memo.toPlainText() : "hidden";
}

void TOperator::CancelJob(int aRow) const {
  ChooseFromMenu(*Jobs().viewport(), Jobs().visualRect(Jobs().model()->index(aRow, 0)).center(),
                 "Cancel Query");
}

}  // namespace dravik::test
