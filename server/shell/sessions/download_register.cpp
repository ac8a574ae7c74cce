#include "server/shell/sessions/download_register.h"

#include <fcntl.h>

#include "platform/error.h"
#include "server/foundation/sys_log.h"

namespace dravik {

class TDownloadRegister::TDownload final : public IFileAnswer {
 public:
  // A local client may have deleted the file, after which anyone can put a link or a pipe in its place.
  TDownload(TDownloadRegister& aOwner, const std::string& aFileName)
      : FOwner(aOwner), FFile(aFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK) {}

  ~TDownload() override {
    const std::lock_guard lock(FOwner.FLock);
    const auto entry = FOwner.FEntries.find(FFile.Path());
    if (entry != FOwner.FEntries.end()) entry->second.FIsBeingSent = false;
  }

  TFile& File() override { return FFile; }

  void OnSent() override {
    GlobalSysLog().Save("File uploaded");
    if (DeleteFile(FFile.Path())) GlobalSysLog().Save("File on server deleted");
    const std::lock_guard lock(FOwner.FLock);
    FOwner.FEntries.erase(FFile.Path());
  }

 private:
  TDownloadRegister& FOwner;
  TFile FFile;
};

void TDownloadRegister::Add(TOwnedFile aFile, TSessionId aSessionId, std::int32_t aJobId,
                            std::string aRemoteIp) {
  const std::lock_guard lock(FLock);
  // A session may last for months, and a local client deletes its files without a word.
  std::erase_if(FEntries, [&](const auto& named) {
    const TEntry& older = named.second;
    if (older.FSessionId != aSessionId) return false;
    if (older.FJobId == kNoJob && older.FWasBegun && !older.FIsBeingSent) return true;
    std::error_code error;
    return !std::filesystem::exists(named.first, error) && !error;
  });
  TEntry& entry = FEntries[aFile.Path()];
  entry.FFile.Release();  // an older entry of that name must not take the new file with it
  entry = {std::move(aFile), aSessionId, aJobId, std::move(aRemoteIp)};
}

std::unique_ptr<IFileAnswer> TDownloadRegister::BeginDownload(const std::string& aFileName,
                                                              std::string_view aRemoteIp) try {
  const std::lock_guard lock(FLock);
  const auto entry = FEntries.find(aFileName);
  if (entry == FEntries.end() || entry->second.FRemoteIp != aRemoteIp || entry->second.FIsBeingSent) {
    return nullptr;
  }
  auto download = std::make_unique<TDownload>(*this, aFileName);
  entry->second.FIsBeingSent = true;
  entry->second.FWasBegun = true;
  return download;
} catch (const EOSError& error) {
  if (error.Code() == ENOENT || error.Code() == ELOOP) return nullptr;
  throw;
}

void TDownloadRegister::DeleteFilesOfJob(std::int32_t aJobId) {
  const std::lock_guard lock(FLock);
  std::erase_if(FEntries, [&](const auto& entry) { return entry.second.FJobId == aJobId; });
}

void TDownloadRegister::DeleteFilesOf(TSessionId aSessionId) {
  const std::lock_guard lock(FLock);
  std::erase_if(FEntries, [&](const auto& entry) { return entry.second.FSessionId == aSessionId; });
}

void TDownloadRegister::DeleteAll() {
  const std::lock_guard lock(FLock);
  FEntries.clear();
}

}  // namespace dravik
