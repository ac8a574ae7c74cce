#pragma once

#include <chrono>
#include <memory>
#include <mutex>

#include "driver/odbc/link/server.h"
#include "protocol/files/dravik_files.h"

namespace dravik::driver {

// A link that needs no server. A query on the table X is answered with copies of "db3/X.db3" under the
// working folder, as a result in several files. The connection text sets the number of batches ("fc"), the
// files in each ("batch") and the milliseconds between two ("sleep"); the last connection made decides for
// all.
class TServerMock final : public IServer {
 public:
  TConnectAnswer Connect(const std::string& aAddress, const std::string& aConnectionText) override;
  void Disconnect(TSessionId) override {}
  std::vector<TAliasEntry> GetAliasList(TSessionId) override { return {}; }
  std::vector<TCompanyEntry> GetCompanyList(TSessionId) override { return {}; }
  std::filesystem::path GetTableList(TSessionId, const std::string&, const std::string&) override {
    return {};
  }
  std::filesystem::path GetTableFields(TSessionId aSessionId, const std::string& aTableName) override;
  TExecuteAnswer Execute(TSessionId aSessionId, const std::string& aSQL, std::int32_t aMaxRows) override;
  void FinishJob(TSessionId, std::int32_t) override {}
  TPrepareResult Prepare(TSessionId, const std::string&) override { return {}; }
  void CancelJob(TSessionId, std::int32_t) override {}
  TJobStatusAnswer GetJobStatus(TSessionId aSessionId, std::int32_t aJobId) override;
  std::filesystem::path GetFile(const std::string& aFileName, const std::stop_token&) override {
    return aFileName;
  }

 private:
  using TClock = std::chrono::steady_clock;

  bool IsBatchDue() const;
  void MakeBatch();

  std::mutex FLock;  // guards what follows
  TSessionId FSessionId = 0;
  int FFileCount = 0;  // batches still to make
  std::chrono::milliseconds FSleepTime{};
  int FBatchSize = 0;
  std::int32_t FJobId = 0;
  std::string FTableName;
  TClock::time_point FLastBatch;
  std::unique_ptr<TDravikFiles> FFiles = std::make_unique<TDravikFiles>();
};

}  // namespace dravik::driver
