#pragma once

#include <filesystem>
#include <functional>

#include "platform/directory_watch.h"
#include "platform/event_bus.h"

namespace dravik {

// Tells subscribers when a file of one folder was saved, once for each save.
class TFileWatch {
 public:
  TFileWatch(std::filesystem::path aFolder, TEventBus& aBus);

  // aOnFileChanged runs on the watch's thread; what it raises is logged. The name's folder and case are
  // ignored.
  TSubscription Subscribe(const std::filesystem::path& aFileName, std::function<void()> aOnFileChanged);

 private:
  const std::filesystem::path FFolder;
  TEventBus& FBus;
  TDirectoryWatch FDirectoryWatch;
};

}  // namespace dravik
