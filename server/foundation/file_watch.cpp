#include "server/foundation/file_watch.h"

#include <sys/stat.h>

#include <optional>
#include <tuple>

#include "platform/ascii.h"
#include "platform/cipher.h"
#include "platform/error.h"
#include "server/foundation/logger.h"

namespace dravik {
namespace {

// File times move in steps of milliseconds, so the time alone would hide the second of two quick saves.
using TFileState = std::tuple<std::time_t, long, std::string>;

std::optional<TFileState> StateOf(const std::filesystem::path& aPath) {
  struct stat status {};
  if (stat(aPath.c_str(), &status) != 0) return std::nullopt;
  return TFileState(status.st_mtim.tv_sec, status.st_mtim.tv_nsec, Md5(ReadFile(aPath)));
}

}  // namespace

TFileWatch::TFileWatch(std::filesystem::path aFolder, TEventBus& aBus)
    : FFolder(std::move(aFolder)), FBus(aBus), FDirectoryWatch(FFolder, aBus) {}

TSubscription TFileWatch::Subscribe(const std::filesystem::path& aFileName,
                                    std::function<void()> aOnFileChanged) {
  // There is no writer to wait for: a change is reported when the write has finished.
  return FBus.Subscribe<TFileChangeEvent>([folder = FFolder, name = aFileName.filename().string(),
                                           reload = std::move(aOnFileChanged),
                                           known = std::optional<TFileState>()](const auto& event) mutable {
    if (event.FAction != waModified) return;
    if (!SameText(event.FFileName, name)) return;
    try {
      const auto state = StateOf(folder / event.FFileName);
      if (!state || state == known) return;
      reload();
      known = state;
    } catch (const std::exception& error) {
      Logger().Log(llError, "Cannot reload {}. {}", name, DescribeError(error));
    }
  });
}

}  // namespace dravik
