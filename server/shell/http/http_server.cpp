#include "server/shell/http/http_server.h"

#include "platform/thread.h"
#include "server/foundation/logger.h"
#include "server/shell/http/http_responder.h"

namespace dravik {
namespace {

// Further clients wait in the system's queue, where they take none of the descriptors that jobs need.
constexpr std::size_t kMaxWaiting = 256;

}  // namespace

THttpServer::THttpServer(int aPort, THttpHandler aHandler, std::function<void()> aOnWorkerEnd)
    : FHandler(std::move(aHandler)), FOnWorkerEnd(std::move(aOnWorkerEnd)), FListener(aPort) {
  FThreads.push_back(
      StartThread("HTTP listener", [this](const std::stop_token& stop) { AcceptClients(stop); }));
  for (int number = 1; number <= kWorkerCount; ++number) {
    FThreads.push_back(StartThread(fmt::format("HTTP #{}", number),
                                   [this](const std::stop_token& stop) { ServeClients(stop); }));
  }
}

void THttpServer::Stop() {
  for (std::jthread& thread : FThreads) thread.request_stop();
}

void THttpServer::AcceptClients(const std::stop_token& aStop) {
  while (std::optional<TSocket> client = FListener.Accept(aStop)) {
    std::unique_lock lock(FLock);
    FWaiting.push_back({std::move(*client), std::chrono::steady_clock::now()});
    FClientWaits.notify_one();
    FRoomIsFree.wait(lock, aStop, [this] { return FWaiting.size() < kMaxWaiting; });
  }
}

void THttpServer::ServeClients(const std::stop_token& aStop) {
  THttpResponder responder(FHandler, FListener);
  while (std::optional<TWaiting> client = NextClient(aStop)) {
    try {
      responder.Serve(std::move(client->FSocket), client->FSince, aStop);
    } catch (const std::exception& error) {
      Logger().Log(llError, "A request was broken off. {}", DescribeError(error));
    }
  }
  FOnWorkerEnd();
}

std::optional<THttpServer::TWaiting> THttpServer::NextClient(const std::stop_token& aStop) {
  std::unique_lock lock(FLock);
  FClientWaits.wait(lock, aStop, [this] { return !FWaiting.empty(); });
  if (aStop.stop_requested()) return std::nullopt;
  TWaiting client = std::move(FWaiting.front());
  FWaiting.pop_front();
  FRoomIsFree.notify_one();
  return client;
}

}  // namespace dravik
