#pragma once

#include <QString>
#include <exception>
#include <functional>

class QWidget;

// Modal message boxes over the window of aParent. Texts are shown as they are, never read as markup.
namespace dravik {

void ShowMessage(QWidget* aParent, const QString& aText);
void ShowError(QWidget* aParent, const QString& aText, const QString& aTitle = {});

enum TAnswer { mrYes, mrNo, mrCancel };

// Yes or No; Esc means No.
bool Confirm(QWidget* aParent, const QString& aQuestion);
TAnswer ConfirmOrCancel(QWidget* aParent, const QString& aQuestion);

QString ErrorText(const std::exception_ptr& aError);

// For the bodies of slots and event handlers, since no exception may pass through Qt: runs aAction and shows
// what it raises. False when it raised.
bool ShowingErrors(QWidget* aParent, const std::function<void()>& aAction);

}  // namespace dravik
