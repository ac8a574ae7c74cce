#include "tests/support/bank/scripted_peer.h"

#include <arpa/inet.h>
#include <lz4.h>
#include <sys/socket.h>

#include <array>

#include "server/foundation/string_utils.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

std::string BigEndian(std::size_t aValue) {
  const std::uint32_t value = htonl(static_cast<std::uint32_t>(aValue));
  return {reinterpret_cast<const char*>(&value), sizeof value};
}

std::string CommandOf(std::string_view aRequest) {
  return std::string(ExtractWordAt(aRequest, 4, "\""));
}

std::string ReadLine(int aSocket) {
  std::string line;
  std::array<char, 65536> buffer{};
  while (!line.ends_with('\n')) {
    const ssize_t count = recv(aSocket, buffer.data(), buffer.size(), 0);
    if (count <= 0) break;
    line.append(buffer.data(), static_cast<std::size_t>(count));
  }
  return line;
}

}  // namespace

std::string Framed(std::string_view aText, bool aCompress) {
  if (!aCompress) return BigEndian(aText.size()) + '\0' + std::string(aText);
  const int size = static_cast<int>(aText.size());
  std::string block(LZ4_compressBound(size), '\0');
  block.resize(LZ4_compress_default(aText.data(), block.data(), size, static_cast<int>(block.size())));
  return BigEndian(block.size()) + '\1' + BigEndian(aText.size()) + block;
}

TAnswer TAnswer::Data(std::string_view aData) {
  return {Framed(fmt::format("&START&\n{}\n&END&", aData))};
}

TScriptedPeer::TScriptedPeer(TScript aOtherwise)
    : FPort(FreePort()),
      FOtherwise(std::move(aOtherwise)),
      FListener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  const sockaddr_in address{AF_INET, htons(FPort), {htonl(INADDR_LOOPBACK)}};
  const int on = 1;
  setsockopt(FListener.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (bind(FListener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(FListener.Get(), SOMAXCONN) != 0) {
    throw EOSError("Cannot listen");
  }
  FThread = std::jthread([this] { Serve(); });
}

TScriptedPeer::~TScriptedPeer() {
  shutdown(FListener.Get(), SHUT_RDWR);  // ends the wait in accept
}

void TScriptedPeer::On(const std::string& aCommand, TScript aScript) {
  const std::lock_guard lock(FLock);
  FScripts[aCommand] = std::move(aScript);
}

void TScriptedPeer::On(const std::string& aCommand, const TAnswer& aAnswer) {
  On(aCommand, [aAnswer](const std::string&) { return aAnswer; });
}

std::vector<std::string> TScriptedPeer::Requests(std::string_view aCommand) const {
  const std::lock_guard lock(FLock);
  std::vector<std::string> requests = FRequests;
  std::erase_if(requests,
                [&](const std::string& line) { return !aCommand.empty() && CommandOf(line) != aCommand; });
  return requests;
}

TScriptedPeer::TScript TScriptedPeer::Note(const std::string& aRequest) {
  const std::lock_guard lock(FLock);
  FRequests.push_back(aRequest);
  const auto found = FScripts.find(CommandOf(aRequest));
  return found == FScripts.end() ? FOtherwise : found->second;
}

void TScriptedPeer::Serve() {
  std::vector<TDescriptor> stalled;
  while (TDescriptor connection{accept4(FListener.Get(), nullptr, nullptr, SOCK_CLOEXEC)}) {
    const std::string request = ReadLine(connection.Get());
    if (request.empty()) continue;
    const TAnswer answer = Note(request)(request);
    send(connection.Get(), answer.FBytes.data(), answer.FBytes.size(), MSG_NOSIGNAL);
    if (answer.FKeepOpen) stalled.push_back(std::move(connection));
  }
}

}  // namespace dravik::test
