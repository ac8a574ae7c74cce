#pragma once

#include "protocol/http/socket_stream.h"
#include "server/shell/http/http_message.h"

namespace dravik {

// Reads the request of a connection, has it handled and writes the answer. Belongs to one worker thread.
class THttpResponder final : private httplib::Server {
 public:
  THttpResponder(const THttpHandler& aHandler, const TListener& aListener);

  // The client's time for its request runs from aAccepted: slow clients that wait in line run out together
  // instead of one after the other.
  void Serve(TSocket aSocket, TPatience::TClock::time_point aAccepted, const std::stop_token& aStop);

 private:
  struct TExchange;

  void TakeHead(httplib::Request& aRequest);
  void TakeBody(const httplib::ContentReader& aReader, httplib::Response& aResponse);
  void Respond(httplib::Response& aResponse);
  void AttachFile(httplib::Response& aResponse);

  const THttpHandler& FHandler;
  TExchange* FExchange = nullptr;  // during Serve
};

}  // namespace dravik
