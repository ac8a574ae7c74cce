#pragma once

#include <string>

namespace dravik {

// Why the last call of the driver manager's installer API failed. Whoever uses this links that library.
std::string OdbcInstallerError();

}  // namespace dravik
