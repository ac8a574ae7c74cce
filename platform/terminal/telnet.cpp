#include <cstddef>
// libtelnet's header relies on the one above.
#include <libtelnet.h>
#include <sys/socket.h>

#include "platform/socket.h"
#include "platform/terminal/terminal.h"

namespace dravik {
namespace {

constexpr telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DONT}, {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},      {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_NAWS, TELNET_WILL, TELNET_DONT},   {-1, 0, 0}};

class TTelnet final : public ITerminal {
 public:
  explicit TTelnet(const TTerminalAddress& aAddress)
      : FTimeout(aAddress.FTimeout),
        FSocket(TSocket::Connect(aAddress.FHost, aAddress.FPort, FTimeout)),
        FProtocol(telnet_init(kOptions, OnEvent, 0, this), telnet_free) {
    if (!FProtocol) throw std::bad_alloc();
    // A host sends half of its "data mark" command as urgent data; without it the other half would be text.
    const int on = 1;
    setsockopt(FSocket.Descriptor(), SOL_SOCKET, SO_OOBINLINE, &on, sizeof on);
    // Otherwise the host strips the eighth bit of what is typed, a password's included.
    telnet_negotiate(FProtocol.get(), TELNET_WILL, TELNET_TELOPT_BINARY);
    Flush();
  }

  std::optional<std::string> Read(std::chrono::milliseconds aLimit, const std::stop_token& aStop) override {
    try {
      if (!FSocket.WaitForData(aLimit, aStop)) return "";
      char bytes[4096];
      const std::size_t count = FSocket.Read(bytes, sizeof(bytes), aStop);
      if (count == 0) return std::nullopt;
      telnet_recv(FProtocol.get(), bytes, count);
      Flush();
    } catch (const ESocketError&) {
      return std::nullopt;
    }
    return std::exchange(FReceived, {});
  }

  void Write(std::string_view aText) override {
    telnet_send(FProtocol.get(), aText.data(), aText.size());
    Flush();
  }

 private:
  // Only collects: an exception must not pass through the C library.
  static void OnEvent(telnet_t* aProtocol, telnet_event_t* aEvent, void* aSelf) {
    auto& self = *static_cast<TTelnet*>(aSelf);
    if (aEvent->type == TELNET_EV_DATA) {
      self.FReceived.append(aEvent->data.buffer, aEvent->data.size);
    } else if (aEvent->type == TELNET_EV_SEND) {
      self.FToSend.append(aEvent->data.buffer, aEvent->data.size);
    } else if (aEvent->type == TELNET_EV_TTYPE && aEvent->ttype.cmd == TELNET_TTYPE_SEND) {
      telnet_ttype_is(aProtocol, kTerminalType);
    } else if (aEvent->type == TELNET_EV_DO && aEvent->neg.telopt == TELNET_TELOPT_NAWS) {
      constexpr char kSize[] = {0, static_cast<char>(kTerminalColumns), 0, kTerminalRows};
      telnet_subnegotiation(aProtocol, TELNET_TELOPT_NAWS, kSize, sizeof(kSize));
    }
  }

  void Flush() {
    if (!FToSend.empty()) FSocket.Write(std::exchange(FToSend, {}), FTimeout);
  }

  const std::chrono::seconds FTimeout;
  TSocket FSocket;
  std::string FReceived;
  std::string FToSend;
  const std::unique_ptr<telnet_t, decltype(&telnet_free)> FProtocol;
};

}  // namespace

std::unique_ptr<ITerminal> OpenTelnet(const TTerminalAddress& aAddress) {
  return std::make_unique<TTelnet>(aAddress);
}

}  // namespace dravik
