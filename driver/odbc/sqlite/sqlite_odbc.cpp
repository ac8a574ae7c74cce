#include "driver/odbc/sqlite/sqlite_odbc.h"

#include <dlfcn.h>

#include "driver/odbc/base/odbc_error.h"

namespace dravik::driver {
namespace {

// Never closed: its handles may be freed as late as the end of the process.
void* OpenLibrary() {
  for (const char* name : {DRAVIK_ODBC_DRIVER_DIR "/libsqlite3odbc.so", "libsqlite3odbc.so"}) {
    if (void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return library;
  }
  throw EODBCException("The SQLite ODBC driver cannot be loaded: {}", dlerror());
}

void* FindFunction(void* aLibrary, const char* aName) {
  void* function = dlsym(aLibrary, aName);
  if (!function) throw EODBCException("The SQLite ODBC driver has no function {}.", aName);
  return function;
}

TSqliteOdbc Load() {
  void* library = OpenLibrary();
  TSqliteOdbc functions{};
#define DRAVIK_FIND(name) functions.name = reinterpret_cast<decltype(&::name)>(FindFunction(library, #name));
  DRAVIK_SQLITE_ODBC_FUNCTIONS(DRAVIK_FIND)
#undef DRAVIK_FIND
  return functions;
}

}  // namespace

const TSqliteOdbc& SqliteOdbc() {
  static const TSqliteOdbc functions = Load();
  return functions;
}

}  // namespace dravik::driver
