#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/files.h"

namespace dravik::test {

// A text in the component's framing.
std::string Framed(std::string_view aText, bool aCompress = false);

// What a scripted peer does with a request.
struct TAnswer {
  // A proper reply with that data.
  static TAnswer Data(std::string_view aData);
  static TAnswer Stall(std::string aBytes = "") { return {std::move(aBytes), true}; }

  std::string FBytes;
  bool FKeepOpen = false;
};

// Listens on loopback in the component's place, and answers as a test tells it to.
class TScriptedPeer {
 public:
  // Gets the request's line, on the peer's one thread.
  using TScript = std::function<TAnswer(const std::string&)>;

  explicit TScriptedPeer(TScript aOtherwise);
  ~TScriptedPeer();

  int Port() const { return FPort; }
  std::string Host() const { return "127.0.0.1:" + std::to_string(FPort); }

  // For the requests of one command.
  void On(const std::string& aCommand, TScript aScript);
  void On(const std::string& aCommand, const TAnswer& aAnswer);

  // The lines that have arrived, as they were sent; all, or those of one command.
  std::vector<std::string> Requests(std::string_view aCommand = "") const;

 private:
  void Serve();
  TScript Note(const std::string& aRequest);

  const int FPort;
  const TScript FOtherwise;
  TDescriptor FListener;
  mutable std::mutex FLock;  // guards the next two
  std::map<std::string, TScript> FScripts;
  std::vector<std::string> FRequests;
  std::jthread FThread;
};

}  // namespace dravik::test
