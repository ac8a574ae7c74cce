#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "protocol/http/rest_error.h"
#include "protocol/services/admin_service.h"
#include "protocol/services/odbc_api.h"

namespace {

using namespace dravik;
using TText = const std::string&;

// Gives its arguments back, so that whatever was read is also written.
struct TEcho final : IOdbcApi, IDrvAdminService {
  TConnectAnswer Connect(TText aUrl) override { return {1, aUrl}; }
  std::vector<TAliasEntry> GetAliasList(TSessionId) override { return {{}}; }
  TFileAnswer GetTableList(TSessionId, TText aName, TText aType) override { return {aName + aType}; }
  TFileAnswer GetTableFields(TSessionId, TText aName) override { return {aName}; }
  TExecuteAnswer Execute(TSessionId, TText, int aMaxRows) override { return {aMaxRows}; }
  TPrepareAnswer Prepare(TSessionId, TText aSQL) override { return {aSQL, true, "", {{aSQL}}}; }
  void Disconnect(TSessionId) override {}
  std::string GetJobFileName(TSessionId, int) override { return ""; }
  TJobStatusAnswer GetJobStatus(TSessionId, int aJobId) override { return {aJobId}; }
  void FinishJob(TSessionId, int) override {}
  void CancelJob(TSessionId, int) override {}
  std::vector<TCompanyEntry> GetCompanyList(TSessionId) override { return {}; }

  TUpdateOutcome DataSourceUpdate(const TDataSourceRecord& aRecord) override { return {aRecord}; }
  TAdminOutcome DataSourceRename(TText aOld, TText aNew) override { return {aOld + aNew}; }
  TAdminOutcome DataSourceDelete(TText aName) override { return {aName}; }
  TActivityRecords RetrieveActivity() override { return {{}}; }
  void CancelQuery(int) override {}
  TDataSourceRecords GetDataSourceList() override { return {{}}; }
  TAdminOutcome TestDataSource(const TDataSourceRecord& aRecord) override { return {aRecord.FName}; }
};

// Every request gets JSON back, and a bad one is refused as the caller's fault.
template <typename TService>
void Serve(TService& aService, std::string_view aMethod, std::string_view aBody) {
  std::string answer;
  try {
    answer = ServeRequest(aService, aMethod, aBody);
  } catch (const ERestError& error) {
    if (error.Status() != 400 && error.Status() != 404) std::abort();
    answer = error.Body();
  }
  if (!nlohmann::json::accept(answer)) std::abort();
}

}  // namespace

// The input is a method's name, a line break and the body.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  const std::string_view input(reinterpret_cast<const char*>(aData), aSize);
  const std::string_view method = input.substr(0, input.find('\n'));
  const std::string_view body = input.substr(std::min(method.size() + 1, aSize));
  TEcho echo;
  Serve<IOdbcApi>(echo, method, body);
  Serve<IDrvAdminService>(echo, method, body);
  return 0;
}
