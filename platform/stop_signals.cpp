#include "platform/stop_signals.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <csignal>

#include "platform/error.h"

namespace dravik {

TStopSignals::TStopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  FSignals = TDescriptor(signalfd(-1, &signals, SFD_CLOEXEC));
  if (!FSignals) throw EOSError("Cannot wait for signals");
}

void TStopSignals::Wait() {
  Await(-1);
}

void TStopSignals::WaitForSignalOrLine() {
  // Reading the terminal from the background then fails, instead of suspending the whole server.
  std::signal(SIGTTIN, SIG_IGN);
  Await(STDIN_FILENO);
}

void TStopSignals::Await(int aInput) {
  // poll passes over a negative descriptor.
  std::array<pollfd, 2> watched{{{FSignals.Get(), POLLIN, 0}, {aInput, POLLIN, 0}}};
  for (char typed = 0; typed != '\n';) {
    if (poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw EOSError("Cannot wait for signals");
    }
    if (watched[0].revents != 0) return;
    if (read(aInput, &typed, 1) != 1) watched[1].fd = -1;
  }
}

}  // namespace dravik
