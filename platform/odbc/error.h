#pragma once

#include <string>
#include <utility>

#include "platform/error.h"

namespace dravik {

// A failure that the driver manager, a driver or a database reported. The message is their own text, one line
// for each diagnostic record; state and number are those of the first record that is no warning.
class EOdbcError : public Exception {
 public:
  explicit EOdbcError(const std::string& aMessage, std::string aSqlState = "HY000", int aNativeError = 0)
      : Exception(aMessage), FSqlState(std::move(aSqlState)), FNativeError(aNativeError) {}

  const std::string& SqlState() const { return FSqlState; }
  int NativeError() const { return FNativeError; }

  // The connection is lost, or was never made.
  bool IsLinkError() const { return FSqlState.starts_with("08") || FSqlState == "HYT01"; }
  bool IsCancellation() const { return FSqlState == "HY008"; }

 private:
  std::string FSqlState;
  int FNativeError;
};

}  // namespace dravik
