#include "tests/support/desktop/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTreeView>
#include <QWindow>

void PrintTo(const QString& aText, std::ostream* aStream) {
  *aStream << '"' << aText.toStdString() << '"';
}

namespace dravik::test {
namespace {

QWidget& KeyboardOwner() {
  Pump();
  QWidget* owner = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
  if (!owner) throw Exception("No window has the keyboard.");
  return *owner;
}

void AppendRows(const QAbstractItemView& aView, const QModelIndex& aParent, int aColumn,
                const QString& aIndent, QStringList& aTexts) {
  const QAbstractItemModel& model = *aView.model();
  const auto* tree = qobject_cast<const QTreeView*>(&aView);
  for (int row = 0; row < model.rowCount(aParent); ++row) {
    if (tree && tree->isRowHidden(row, aParent)) continue;
    aTexts << aIndent + model.index(row, aColumn, aParent).data().toString();
    if (tree) AppendRows(aView, model.index(row, 0, aParent), aColumn, aIndent + "  ", aTexts);
  }
}

bool ClickEntry(QMenu& aMenu, const QString& aEntry) {
  for (QAction* action : aMenu.actions()) {
    if (action->text() != aEntry || !action->isEnabled()) continue;
    QTest::mouseClick(&aMenu, Qt::LeftButton, {}, aMenu.actionGeometry(action).center());
    return true;
  }
  aMenu.close();
  return false;
}

}  // namespace

void Pump() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool PumpUntil(const std::function<bool()>& aCondition, std::chrono::milliseconds aLimit) {
  for (const QDeadlineTimer limit(aLimit); !limit.hasExpired(); QThread::msleep(2)) {
    Pump();
    if (aCondition()) return true;
  }
  return false;
}

void ShowActive(QWidget& aWindow) {
  aWindow.show();
  aWindow.activateWindow();
  if (!PumpUntil([&] { return aWindow.isActiveWindow() && aWindow.windowHandle()->isExposed(); })) {
    throw Exception("The window did not become active.");
  }
}

void Press(Qt::Key aKey, Qt::KeyboardModifiers aModifiers) {
  QTest::keyClick(&KeyboardOwner(), aKey, aModifiers);
  Pump();
}

void Type(const QString& aText) {
  for (const QChar character : aText) {
    const Qt::Key key =
        character == '\n' ? Qt::Key_Return : static_cast<Qt::Key>(character.toUpper().unicode());
    QTest::sendKeyEvent(QTest::Click, &KeyboardOwner(), key,
                        character == '\n' ? QChar('\r') : QString(character), {});
  }
  Pump();
}

void ClickAt(QWidget& aWidget, QPoint aPoint, Qt::MouseButton aButton) {
  QWidget* window = aWidget.window();
  QTest::mouseClick(window->windowHandle(), aButton, {}, aWidget.mapTo(window, aPoint));
  Pump();
}

void Click(QWidget& aWidget) {
  Pump();
  ClickAt(aWidget, aWidget.rect().center());
}

void Retype(QWidget& aEdit, const QString& aText) {
  Click(aEdit);
  Press(Qt::Key_A, Qt::ControlModifier);
  if (aText.isEmpty()) Press(Qt::Key_Backspace);
  Type(aText);
}

void ClickButton(const QWidget& aParent, const QString& aText) {
  for (QAbstractButton* button : aParent.findChildren<QAbstractButton*>()) {
    if (button->isVisible() && (button->text().remove('&') == aText || button->toolTip() == aText)) {
      return Click(*button);
    }
  }
  throw Exception("No button \"{}\" is shown.", aText.toStdString());
}

void ClickRow(QAbstractItemView& aView, const QModelIndex& aIndex) {
  aView.scrollTo(aIndex);
  ClickAt(*aView.viewport(), aView.visualRect(aIndex).center());
}

void ChooseFromMenu(QWidget& aWidget, QPoint aPoint, const QString& aEntry) {
  // The press opens the menu, which may run an event loop of its own, so the choice is made from a timer.
  QWindow* window = aWidget.window()->windowHandle();
  const QPoint point = aWidget.mapTo(aWidget.window(), aPoint);
  std::optional<bool> chosen;
  QTimer chooser;
  QObject::connect(&chooser, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    chooser.stop();
    QTest::mouseRelease(window, Qt::RightButton, {}, point);
    chosen = ClickEntry(*menu, aEntry);
  });
  chooser.start(2);
  QTest::mousePress(window, Qt::RightButton, {}, point);
  if (!PumpUntil([&] { return chosen.has_value(); }) || !*chosen) {
    throw Exception("No menu offers \"{}\".", aEntry.toStdString());
  }
  if (!QApplication::activeWindow())
    ShowActive(*aWidget.window());  // no window manager hands the keyboard back
}

QStringList RowTexts(const QAbstractItemView& aView, int aColumn) {
  QStringList texts;
  AppendRows(aView, {}, aColumn, {}, texts);
  return texts;
}

TDialogs::TDialogs() {
  // Each look is an event of its own: a timer does not fire while its slot waits in a dialog that it opened.
  QObject::connect(
      &FTimer, &QTimer::timeout, &FTimer, [this] { Look(); }, Qt::QueuedConnection);
  FTimer.start(5);
}

void TDialogs::Answer(const QString& aButtonText) {
  Handle([aButtonText](QWidget& dialog) { ClickButton(dialog, aButtonText); });
}

void TDialogs::Handle(std::function<void(QWidget&)> aAction) {
  FPlans.push_back(std::move(aAction));
}

QString TDialogs::NextMessage() {
  return PumpUntil([this] { return FTaken < FMessages.size(); }) ? FMessages[FTaken++] : "no message";
}

void TDialogs::Look() {
  const QPointer dialog = QApplication::activeModalWidget();
  if (!dialog || dialog->property("beingHandled").toBool()) return;
  dialog->setProperty("beingHandled", true);
  const QPointer owner = dialog->parentWidget();
  ShowActive(*dialog);
  if (const auto* box = qobject_cast<QMessageBox*>(dialog)) FMessages << box->text();

  std::function<void(QWidget&)> action = [](QWidget& shown) { QTest::keyClick(&shown, Qt::Key_Escape); };
  if (!FPlans.empty()) {
    action = std::move(FPlans.front());
    FPlans.pop_front();
  }
  action(*dialog);
  if (dialog) dialog->setProperty("beingHandled", false);
  // No window manager hands the keyboard back.
  if (owner && (!dialog || !dialog->isVisible())) owner->activateWindow();
}

}  // namespace dravik::test
