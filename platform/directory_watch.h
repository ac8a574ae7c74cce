#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "platform/event_bus.h"
#include "platform/files.h"

namespace dravik {

enum TWatchAction { waAdded, waRemoved, waModified, waRenamedOld, waRenamedNew };

// One change in a watched folder. A finished write and a rename onto an existing file are both waModified.
struct TFileChangeEvent {
  std::string FFileName;  // without the folder
  TWatchAction FAction;
};

// While it lives, posts a TFileChangeEvent for each change among the files of one folder (not of its
// sub-folders), from a thread of its own. Subscribers must not raise.
class TDirectoryWatch {
 public:
  TDirectoryWatch(std::filesystem::path aDirectory, TEventBus& aBus);

 private:
  void Run(const std::stop_token& aStop);
  void Report(unsigned aMask, const std::string& aName);
  void ListFiles();

  const std::filesystem::path FDirectory;
  TEventBus& FBus;
  TDescriptor FChanges;
  TDescriptor FAbort;
  std::set<std::string> FNames;  // tells a rename onto a file from a rename to a new name
  std::jthread FThread;
};

}  // namespace dravik
