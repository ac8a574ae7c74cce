#include "desktop/controls/desktop_program.h"

#include <QApplication>
#include <algorithm>

#include "desktop/controls/look.h"
#include "platform/error.h"
#include "platform/program.h"

namespace dravik {

int RunDesktopProgram(int aCount, char** aValues, const char* aName, const char* aIconName,
                      const std::function<int()>& aMain) {
  return RunProgram(aCount, aValues, [&](const TArguments& arguments) {
    // Qt would abort, with a page of advice about plug-ins.
    const auto settings = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    if (std::ranges::all_of(settings, qEnvironmentVariableIsEmpty) && !HasSwitch(arguments, "platform")) {
      throw Exception("{} needs a desktop, but DISPLAY is not set.", aName);
    }
    const QApplication application(aCount, aValues);
    SetUpApplication(aName, aIconName);
    return aMain();
  });
}

}  // namespace dravik
