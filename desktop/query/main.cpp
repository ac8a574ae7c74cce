#include <QApplication>

#include "desktop/controls/desktop_program.h"
#include "desktop/query/window/main_window.h"

int main(int aCount, char** aValues) {
  const char* title = sizeof(void*) == 8 ? "RowScout 64bit" : "RowScout 32bit";
  return dravik::RunDesktopProgram(aCount, aValues, title, "ROWSCOUT", [] {
    dravik::TQXDBDatabaseList databases;
    dravik::TfmMain window(databases);
    window.show();
    return QApplication::exec();
  });
}
