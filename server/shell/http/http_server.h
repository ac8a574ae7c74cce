#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/socket.h"
#include "server/shell/http/http_message.h"

namespace dravik {

// Serves HTTP on a port from a fixed set of worker threads, one request for each connection, so that no
// worker is ever kept by a client between its calls. Listens from construction on.
class THttpServer {
 public:
  static constexpr int kWorkerCount = 32;

  // aHandler and aOnWorkerEnd run on the workers. Raises when the port cannot be opened.
  THttpServer(int aPort, THttpHandler aHandler, std::function<void()> aOnWorkerEnd);
  // Waits for the handlers that are running.
  ~THttpServer() { Stop(); }

  // Takes up no more requests and breaks off every transfer, without waiting.
  void Stop();

 private:
  struct TWaiting {
    TSocket FSocket;
    std::chrono::steady_clock::time_point FSince;
  };

  void AcceptClients(const std::stop_token& aStop);
  void ServeClients(const std::stop_token& aStop);
  std::optional<TWaiting> NextClient(const std::stop_token& aStop);

  const THttpHandler FHandler;
  const std::function<void()> FOnWorkerEnd;
  TListener FListener;
  std::mutex FLock;  // guards FWaiting
  std::deque<TWaiting> FWaiting;
  std::condition_variable_any FClientWaits;
  std::condition_variable_any FRoomIsFree;
  std::vector<std::jthread> FThreads;
};

}  // namespace dravik
