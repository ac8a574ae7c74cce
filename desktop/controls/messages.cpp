#include "desktop/controls/messages.h"

#include <QLayout>
#include <QMessageBox>
#include <QPointer>

#include "desktop/controls/look.h"

namespace dravik {
namespace {

int ShowBox(QWidget* aParent, const QString& aIconName, const QString& aTitle, const QString& aText,
            QMessageBox::StandardButtons aButtons) {
  // Not on the stack: the parent can be destroyed, and the box with it, while the box waits for an answer.
  const QPointer box =
      new QMessageBox(QMessageBox::NoIcon, aTitle, {}, aButtons, aParent ? aParent->window() : nullptr);
  box->setTextFormat(Qt::PlainText);
  box->setText(aText);
  box->setIconPixmap(LoadIcon(aIconName).pixmap(QSize(32, 32), box->devicePixelRatio()));
  box->layout()->setContentsMargins(18, 18, 18, 14);
  box->layout()->setSpacing(10);
  const int answer = box->exec();
  delete box;
  return answer;
}

}  // namespace

void ShowMessage(QWidget* aParent, const QString& aText) {
  ShowBox(aParent, "MSG_INFORMATION", {}, aText, QMessageBox::Ok);
}

void ShowError(QWidget* aParent, const QString& aText, const QString& aTitle) {
  ShowBox(aParent, "MSG_ERROR", aTitle, aText, QMessageBox::Ok);
}

bool Confirm(QWidget* aParent, const QString& aQuestion) {
  return ShowBox(aParent, "MSG_QUESTION", "Confirm", aQuestion, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

TAnswer ConfirmOrCancel(QWidget* aParent, const QString& aQuestion) {
  const int answer = ShowBox(aParent, "MSG_QUESTION", "Confirm", aQuestion,
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::Yes) return mrYes;
  return answer == QMessageBox::No ? mrNo : mrCancel;
}

QString ErrorText(const std::exception_ptr& aError) {
  try {
    std::rethrow_exception(aError);
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  }
}

bool ShowingErrors(QWidget* aParent, const std::function<void()>& aAction) {
  const QPointer parent = aParent;
  try {
    aAction();
    return true;
  } catch (const std::exception& error) {
    ShowError(parent, QString::fromUtf8(error.what()));
    return false;
  }
}

}  // namespace dravik
