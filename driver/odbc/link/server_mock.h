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
  void Disconnect(std::int32_t) override {}
  std::vector<TAliasEntry> GetAliasList(std::int32_t) override { return {}; }
  std::vector<TCompanyEntry> GetCompanyList(std::int32_t) override { return {}; }
  std::filesystem::path GetTableList(std::int32_t, const std::string&, const std::string&) override {
    return {};
  }
  std::filesystem::path GetTableFields(std::int32_t aSessionId, const std::string& aTableName) override;
  TExecuteAnswer Execute(std::int32_t aSessionId, const std::string& aSQL, std::int32_t aMaxRows) override;
  void FinishJob(std::int32_t, std::int32_t) override {}
  TPrepareResult Prepare(std::int32_t, const std::string&) override { return {}; }
  void CancelJob(std::int32_t, std::int32_t) override {}
  TJobStatusAnswer GetJobStatus(std::int32_t aSessionId, std::int32_t aJobId) override;
  std::filesystem::path GetFile(const std::string& aFileName, const std::stop_token&) override {
    return aFileName;
  }

 private:
  using TClock = std::chrono::steady_clock;

  bool IsBatchDue() const;
  void MakeBatch();

  std::mutex FLock;  // guards what follows
  std::int32_t FSessionId = 0;
  int FFileCount = 0;  // batches still to make
  std::chrono::milliseconds FSleepTime{};
  int FBatchSize = 0;
  std::int32_t FJobId = 0;
  std::string FTableName;
  TClock::time_point FLastBatch;
  std::unique_ptr<TDravikFiles> FFiles = std::make_unique<TDravikFiles>();
};

}  // namespace dravik::driver
