#include "platform/directory_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/thread.h"

namespace dravik {

TDirectoryWatch::TDirectoryWatch(std::filesystem::path aDirectory, TEventBus& aBus)
    : FDirectory(std::move(aDirectory)),
      FBus(aBus),
      FChanges(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)),
      FAbort(eventfd(0, EFD_CLOEXEC)) {
  if (FDirectory.empty()) throw Exception("Please specify a directory to watch");
  constexpr unsigned kChanges = IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_MOVE | IN_ONLYDIR;
  if (!FChanges || !FAbort || inotify_add_watch(FChanges.Get(), FDirectory.c_str(), kChanges) < 0) {
    const int code = errno;
    throw Exception("Error trying to create file handle for \"{}\". Error code: {}", FDirectory.string(),
                    code);
  }
  ListFiles();
  FThread = StartThread("DirectoryWatch", [this](const std::stop_token& stop) { Run(stop); });
}

void TDirectoryWatch::ListFiles() {
  FNames.clear();
  std::error_code error;
  for (std::filesystem::directory_iterator entry(FDirectory, error), end; entry != end;
       entry.increment(error)) {
    FNames.insert(entry->path().filename());
  }
}

void TDirectoryWatch::Run(const std::stop_token& aStop) {
  const std::stop_callback wake(aStop, [this] { eventfd_write(FAbort.Get(), 1); });
  alignas(inotify_event) char buffer[16 * 1024];
  while (!aStop.stop_requested()) {
    pollfd sources[] = {{FChanges.Get(), POLLIN, 0}, {FAbort.Get(), POLLIN, 0}};
    poll(sources, 2, -1);
    const ssize_t size = read(FChanges.Get(), buffer, sizeof(buffer));
    if (size < 0 && errno != EAGAIN) SleepUnlessStopped(aStop, std::chrono::seconds(1));
    for (ssize_t place = 0; place < size;) {
      const auto* change = reinterpret_cast<const inotify_event*>(buffer + place);
      Report(change->mask, change->len > 0 ? buffer + place + sizeof(inotify_event) : "");
      place += static_cast<ssize_t>(sizeof(inotify_event) + change->len);
    }
  }
}

void TDirectoryWatch::Report(unsigned aMask, const std::string& aName) {
  if ((aMask & IN_Q_OVERFLOW) != 0) {
    // Changes were lost, and any file may have been among them.
    ListFiles();
    for (const std::string& name : FNames) FBus.Post(TFileChangeEvent{name, waModified});
  } else if ((aMask & IN_CLOSE_WRITE) != 0) {
    FBus.Post(TFileChangeEvent{aName, waModified});
  } else if ((aMask & (IN_CREATE | IN_MOVED_TO)) != 0) {
    const bool isNew = FNames.insert(aName).second;
    FBus.Post(TFileChangeEvent{aName, (aMask & IN_CREATE) != 0 ? waAdded
                                      : isNew                  ? waRenamedNew
                                                               : waModified});
  } else if ((aMask & (IN_DELETE | IN_MOVED_FROM)) != 0) {
    FNames.erase(aName);
    FBus.Post(TFileChangeEvent{aName, (aMask & IN_DELETE) != 0 ? waRemoved : waRenamedOld});
  }
}

}  // namespace dravik
