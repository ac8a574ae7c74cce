#include <QApplication>

#include "desktop/admin/main_window.h"
#include "desktop/admin/sign_in/sign_in_dialog.h"
#include "desktop/controls/desktop_program.h"

namespace dravik::admin {
namespace {

std::unique_ptr<TServerLink> SignIn() {
  TfmSplash dialog;
  return dialog.exec() == QDialog::Accepted ? dialog.TakeLink() : nullptr;
}

int Run() {
  std::unique_ptr<TServerLink> link = SignIn();
  if (!link) return 0;
  TfmMain window(std::move(link));
  window.show();
  return QApplication::exec();
}

}  // namespace
}  // namespace dravik::admin

int main(int aCount, char** aValues) {
  return dravik::RunDesktopProgram(aCount, aValues, "Ostrel Dravik Admin", "OSTREL", dravik::admin::Run);
}
