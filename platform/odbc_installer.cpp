#include "platform/odbc_installer.h"

#include <fmt/core.h>
#include <odbcinst.h>

#include <array>

namespace dravik {

std::string OdbcInstallerError() {
  DWORD code = 0;
  std::array<char, 1000> message{};
  WORD length = 0;
  if (!SQL_SUCCEEDED(SQLInstallerError(1, &code, message.data(), message.size() - 1, &length))) {
    return "The ODBC installer gave no reason.";
  }
  return fmt::format("{} (ODBC installer error {})", message.data(), code);
}

}  // namespace dravik
