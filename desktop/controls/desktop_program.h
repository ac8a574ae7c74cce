#pragma once

#include <functional>

namespace dravik {

// The body of a desktop program's main: makes the application, gives it our look and runs aMain. Failures,
// a missing display included, end as they do in RunProgram.
int RunDesktopProgram(int aCount, char** aValues, const char* aName, const char* aIconName,
                      const std::function<int()>& aMain);

}  // namespace dravik
