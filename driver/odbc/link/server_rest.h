#pragma once

#include <memory>
#include <optional>

#include "driver/odbc/link/at_process_end.h"
#include "driver/odbc/link/server.h"
#include "platform/error.h"
#include "platform/files.h"
#include "protocol/http/rest_client.h"

namespace dravik::driver {

struct EFileCreateFailed : Exception {
  using Exception::Exception;
};

// A new file of the driver's own, with a name that nobody can guess, in the system's temporary folder.
TOwnedFile CreateClientFile(std::string_view aSuffix);

// The link to a real server, over HTTP.
//
// An application may close its connection from the destructor of a global object. By then the HTTP library's
// own globals are gone, and a request would crash it. So a session that is still open when the process begins
// to end is closed at that moment, and later requests are refused.
class TServerREST final : public IServer {
 public:
  TConnectAnswer Connect(const std::string& aAddress, const std::string& aConnectionText) override;
  void Disconnect(TSessionId aSessionId) override;
  std::vector<TAliasEntry> GetAliasList(TSessionId aSessionId) override;
  std::vector<TCompanyEntry> GetCompanyList(TSessionId aSessionId) override;
  std::filesystem::path GetTableList(TSessionId aSessionId, const std::string& aTableName,
                                     const std::string& aTableTypes) override;
  std::filesystem::path GetTableFields(TSessionId aSessionId, const std::string& aTableName) override;
  TExecuteAnswer Execute(TSessionId aSessionId, const std::string& aSQL, std::int32_t aMaxRows) override;
  void FinishJob(TSessionId aSessionId, std::int32_t aJobId) override;
  TPrepareResult Prepare(TSessionId aSessionId, const std::string& aSQL) override;
  void CancelJob(TSessionId aSessionId, std::int32_t aJobId) override;
  TJobStatusAnswer GetJobStatus(TSessionId aSessionId, std::int32_t aJobId) override;
  std::filesystem::path GetFile(const std::string& aFileName, const std::stop_token& aStop) override;

 private:
  IOdbcApi& Api() const;
  // What a file in place must hold to be taken.
  enum class TContent { fcRows, fcCatalogue };

  bool MayOpenInPlace(const std::string& aFileName, bool aIsLocal, TContent aContent) const;
  std::filesystem::path FileOnClient(const std::string& aFileName, bool aIsLocal, TContent aContent);

  std::unique_ptr<TRestClient> FClient;
  std::unique_ptr<IOdbcApi> FAppServer;
  std::optional<TAtProcessEnd> FAtProcessEnd;  // closes the session
};

}  // namespace dravik::driver
