#pragma once

#include <string>

#include "platform/error.h"

namespace dravik {

// A request that was refused, or that got no answer. The server answers one that it catches with its status;
// the client raises one whose message is the server's "errorText".
class ERestError : public Exception {
 public:
  ERestError(int aStatus, const std::string& aMessage);
  // From an answer, whose body need not be of our form.
  static ERestError FromAnswer(int aStatus, const std::string& aBody);

  // The HTTP status; 0 when the server was not reached or the connection broke.
  int Status() const { return FStatus; }
  // The answer's body, {"errorCode":status,"errorText":message}; empty when there was no answer.
  const std::string& Body() const { return FBody; }

 private:
  ERestError(int aStatus, const std::string& aMessage, std::string aBody);

  int FStatus;
  std::string FBody;
};

}  // namespace dravik
