#include "driver/odbc/base/library_path.h"

#include <dlfcn.h>

#include "platform/error.h"

namespace dravik::driver {

std::filesystem::path LibraryPath() {
  static const char inThisLibrary = 0;
  Dl_info info{};
  if (dladdr(&inThisLibrary, &info) == 0) throw Exception("The driver cannot find its own file.");
  return info.dli_fname;
}

}  // namespace dravik::driver
