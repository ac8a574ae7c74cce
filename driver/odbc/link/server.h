#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/services/odbc_api.h"

namespace dravik::driver {

struct TPrepareResult {
  std::filesystem::path FFileName;  // a result file without rows
  std::vector<TFieldDesc> FFields;
};

// The driver's only way to a server. Every path that it gives is a file on this machine, which the caller now
// owns. After Connect, any number of threads may call at once.
class IServer {
 public:
  virtual ~IServer() = default;

  // aAddress is "host:port".
  virtual TConnectAnswer Connect(const std::string& aAddress, const std::string& aConnectionText) = 0;
  virtual void Disconnect(TSessionId aSessionId) = 0;
  virtual std::vector<TAliasEntry> GetAliasList(TSessionId aSessionId) = 0;
  virtual std::vector<TCompanyEntry> GetCompanyList(TSessionId aSessionId) = 0;
  virtual std::filesystem::path GetTableList(TSessionId aSessionId, const std::string& aTableName,
                                             const std::string& aTableTypes) = 0;
  virtual std::filesystem::path GetTableFields(TSessionId aSessionId, const std::string& aTableName) = 0;
  virtual TExecuteAnswer Execute(TSessionId aSessionId, const std::string& aSQL, std::int32_t aMaxRows) = 0;
  virtual void FinishJob(TSessionId aSessionId, std::int32_t aJobId) = 0;
  virtual TPrepareResult Prepare(TSessionId aSessionId, const std::string& aSQL) = 0;
  virtual void CancelJob(TSessionId aSessionId, std::int32_t aJobId) = 0;
  // The answer's file can be opened in place when FIsLocal is set; otherwise GetFile brings it here.
  virtual TJobStatusAnswer GetJobStatus(TSessionId aSessionId, std::int32_t aJobId) = 0;
  virtual std::filesystem::path GetFile(const std::string& aFileName, const std::stop_token& aStop) = 0;
};

// The link "rest" (also for the empty name; a new one each time) or "mock" (one for the process).
std::shared_ptr<IServer> GetServer(std::string_view aName = {});

// An open session, with the link that it was opened on.
struct TServerSession {
  std::shared_ptr<IServer> FServer;
  TSessionId FId = 0;
};

}  // namespace dravik::driver
