#include "tests/support/bank/component.h"

#include "platform/error.h"
#include "platform/socket.h"
#include "server/host/login/shell_text.h"
#include "server/host/wire/reply.h"
#include "tests/support/places.h"
#include "tests/support/wait.h"

namespace dravik::test {

std::filesystem::path BuiltJar() {
  return BuildFolder() / "lib" / "coreclient.jar";
}

TComponent::TComponent(std::filesystem::path aAccount, TComponentOptions aOptions)
    : FAccount(std::move(aAccount)), FOptions(std::move(aOptions)), FPort(FreePort()) {
  copy_file(BuiltJar(), FAccount / "coreclient.jar", std::filesystem::copy_options::skip_existing);
  Start();
}

std::string TComponent::Host() const {
  return fmt::format("127.0.0.1:{}", FPort);
}

std::string TComponent::Send(std::string_view aBytes) const {
  constexpr std::chrono::minutes kLimit(2);
  TSocket socket = TSocket::Connect("127.0.0.1", FPort, kLimit);
  socket.Write(aBytes, kLimit);
  const std::string text =
      ReadFrame([&](char* buffer, std::size_t size) { return socket.Read(buffer, size, {}, kLimit); });
  CheckResponseFlags(CutReply(text));
  return std::string(CutReply(text));
}

void TComponent::Stop() {
  FProcess.reset();
}

void TComponent::Start() {
  // The first two keep Java from writing outside the account.
  std::vector<std::string> words = {"java", "-XX:-UsePerfData", "-Djava.io.tmpdir=" + FAccount.string()};
  words.insert(words.end(), FOptions.FJavaOptions.begin(), FOptions.FJavaOptions.end());
  words.insert(words.end(), {"-jar", "coreclient.jar", "-nolog", "bind=127.0.0.1",
                             fmt::format("port={}", FPort), "allow=127.0.0.1"});
  words.insert(words.end(), FOptions.FSettings.begin(), FOptions.FSettings.end());
  FProcess.emplace(TCommand{.FArguments = words, .FEnvironment = FOptions.FEnvironment, .FFolder = FAccount});
  if (!FProcess->WaitForOutput("Press CTRL-C to stop the server...")) {
    throw Exception("coreclient.jar did not start: {}", FProcess->Output());
  }
  FKey = ServerKeyIn(FProcess->Output());
}

}  // namespace dravik::test
