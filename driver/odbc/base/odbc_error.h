#pragma once

#include <sqlext.h>

#include <string>
#include <string_view>

#include "platform/error.h"

namespace dravik::driver {

constexpr std::string_view kNotImplemented = "HYC00";
constexpr std::string_view kTruncated = "01004";

// One diagnostic record.
struct TOdbcError {
  // Without a message it takes the standard's text for the state.
  explicit TOdbcError(std::string_view aState, std::string_view aMessage = {}, SQLINTEGER aNativeError = 0);

  bool IsWarning() const { return FSQLState.starts_with("01"); }

  std::string FSQLState;  // five characters, or empty
  SQLINTEGER FNativeError;
  std::string FMessage;
};

// A call that the driver declines, with the state that says why. It is the application's to handle, so it is
// recorded but not logged.
class ERefused : public Exception {
 public:
  explicit ERefused(std::string_view aState, std::string_view aMessage = {});

  const std::string& State() const { return FState; }

 private:
  std::string FState;
};

// A call into the SQLite ODBC driver that had to succeed has failed.
struct EODBCException : Exception {
  using Exception::Exception;
};

}  // namespace dravik::driver
