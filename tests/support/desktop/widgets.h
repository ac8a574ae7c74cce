#pragma once

#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>
#include <QAbstractItemView>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <deque>
#include <functional>
#include <ostream>

#include "platform/error.h"

// Lets GoogleTest print texts.
void PrintTo(const QString& aText, std::ostream* aStream);

// For tests that drive widgets as a user does. Linking test_desktop also gives the program its main: an
// off-screen application with our look, and an empty XDG_CONFIG_HOME for each test.
namespace dravik::test {

// Handles events until aCondition holds; false when the limit passes first.
bool PumpUntil(const std::function<bool()>& aCondition,
               std::chrono::milliseconds aLimit = std::chrono::seconds(30));
// Handles what is pending, deferred deletions included.
void Pump();

// Shows a window and waits until it has the keyboard.
void ShowActive(QWidget& aWindow);

// The child of that type and, when one is given, that object name. Raises when there is none.
template <typename TChild>
TChild& Child(const QObject& aParent, const QString& aName = {}) {
  auto* child = aParent.findChild<TChild*>(aName);
  if (!child) throw Exception("No child \"{}\" of that type.", aName.toStdString());
  return *child;
}

// These go to whatever has the keyboard, through the window's shortcuts. Type takes any character.
void Press(Qt::Key aKey, Qt::KeyboardModifiers aModifiers = {});
void Type(const QString& aText);

// Clicks go through the window, so they land on whatever a user would hit there.
void ClickAt(QWidget& aWidget, QPoint aPoint, Qt::MouseButton aButton = Qt::LeftButton);
void Click(QWidget& aWidget);
// Clicks into an edit and types over its text.
void Retype(QWidget& aEdit, const QString& aText);
// Clicks the visible button with that text or tool tip. Raises when there is none.
void ClickButton(const QWidget& aParent, const QString& aText);
void ClickRow(QAbstractItemView& aView, const QModelIndex& aIndex);
// Right-clicks there and clicks that entry of the menu that opens. Raises when it is missing or disabled.
void ChooseFromMenu(QWidget& aWidget, QPoint aPoint, const QString& aEntry);

// The texts of one column, in tree order, with two blanks in front for each level. Hidden rows are left out.
QStringList RowTexts(const QAbstractItemView& aView, int aColumn = 0);

// Deals with the modal dialogs that open while it lives, so that none blocks the test.
class TDialogs {
 public:
  TDialogs();

  // What to do with the next dialogs, in order. A dialog without a plan gets Esc.
  void Answer(const QString& aButtonText);
  void Handle(std::function<void(QWidget& aDialog)> aAction);

  // The texts of the message boxes that have been shown.
  const QStringList& Messages() const { return FMessages; }
  // Waits for a message box that has not been asked for yet, and gives its text.
  QString NextMessage();

 private:
  void Look();

  std::deque<std::function<void(QWidget&)>> FPlans;
  QStringList FMessages;
  qsizetype FTaken = 0;
  QTimer FTimer;
};

}  // namespace dravik::test
