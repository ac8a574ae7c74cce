#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/files.h"
#include "protocol/services/odbc_api.h"
#include "server/shell/http/http_message.h"

namespace dravik {

// The files that were handed out to sessions, and the only ones that "GetFile" serves. Each is deleted when
// it has been sent, when its client has given it up, or when its session ends. Safe to call from any thread.
class TDownloadRegister {
 public:
  // For the files that describe the catalogue or a statement. No call gives such a file up, so one whose
  // download broke off is deleted when its session is handed the next file.
  static constexpr std::int32_t kNoJob = 0;

  void Add(TOwnedFile aFile, TSessionId aSessionId, std::int32_t aJobId, std::string aRemoteIp);

  // Null unless the file was handed out to that address, exists and is not being sent already. If the result
  // ends without OnSent, the file can be asked for again. It must not outlive this register.
  std::unique_ptr<IFileAnswer> BeginDownload(const std::string& aFileName, std::string_view aRemoteIp);

  void DeleteFilesOfJob(std::int32_t aJobId);
  void DeleteFilesOf(TSessionId aSessionId);
  void DeleteAll();

 private:
  class TDownload;

  struct TEntry {
    TOwnedFile FFile;
    TSessionId FSessionId;
    std::int32_t FJobId;
    std::string FRemoteIp;
    bool FIsBeingSent = false;
    bool FWasBegun = false;
  };

  std::mutex FLock;  // guards FEntries
  std::map<std::string, TEntry> FEntries;
};

}  // namespace dravik
