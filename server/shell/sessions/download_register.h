#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/files.h"
#include "server/shell/http/http_message.h"

namespace dravik {

// The files that were handed out to sessions, and the only ones that "GetFile" serves. Each is deleted when
// it has been sent, or when its session ends. Safe to call from any thread.
class TDownloadRegister {
 public:
  void Add(TOwnedFile aFile, std::int32_t aSessionId, std::string aRemoteIp);

  // Null unless the file was handed out to that address, exists and is not being sent already. If the result
  // ends without OnSent, the file can be asked for again. It must not outlive this register.
  std::unique_ptr<IFileAnswer> BeginDownload(const std::string& aFileName, std::string_view aRemoteIp);

  void DeleteFilesOf(std::int32_t aSessionId);
  void DeleteAll();

 private:
  class TDownload;

  struct TEntry {
    TOwnedFile FFile;
    std::int32_t FSessionId;
    std::string FRemoteIp;
    bool FIsBeingSent = false;
  };

  std::mutex FLock;  // guards FEntries
  std::map<std::string, TEntry> FEntries;
};

}  // namespace dravik
