#include "protocol/services/odbc_api.h"

#include "protocol/services/service.h"

namespace dravik {

template <>
constexpr auto kFieldsOf<TConnectAnswer> = std::tuple{
    TRecordField{"SessionId", &TConnectAnswer::FSessionId},
    TRecordField{"ProductName", &TConnectAnswer::FProductName},
    TRecordField{"ProductVer", &TConnectAnswer::FProductVer},
    TRecordField{"MajorVer", &TConnectAnswer::FMajorVer},
    TRecordField{"MinorVer", &TConnectAnswer::FMinorVer},
};

template <>
constexpr auto kFieldsOf<TAliasEntry> = std::tuple{
    TRecordField{"Name", &TAliasEntry::FName},
    TRecordField{"Description", &TAliasEntry::FDescription},
};

template <>
constexpr auto kFieldsOf<TCompanyEntry> = std::tuple{
    TRecordField{"Mnm", &TCompanyEntry::FMnm},
    TRecordField{"Name", &TCompanyEntry::FName},
};

template <>
constexpr auto kFieldsOf<TFileAnswer> = std::tuple{
    TRecordField{"FileName", &TFileAnswer::FFileName},
    TRecordField{"IsLocal", &TFileAnswer::FIsLocal},
};

template <>
constexpr auto kFieldsOf<TExecuteAnswer> = std::tuple{
    TRecordField{"JobId", &TExecuteAnswer::FJobId},
    TRecordField{"IsRealtime", &TExecuteAnswer::FIsRealtime},
};

template <>
constexpr auto kFieldsOf<TFieldDesc> = std::tuple{
    TRecordField{"Name", &TFieldDesc::FName},
    TRecordField{"Type", &TFieldDesc::FType},
    TRecordField{"Size", &TFieldDesc::FSize},
};

template <>
constexpr auto kFieldsOf<TPrepareAnswer> = std::tuple{
    TRecordField{"FileName", &TPrepareAnswer::FFileName},
    TRecordField{"IsLocal", &TPrepareAnswer::FIsLocal},
    TRecordField{"TableName", &TPrepareAnswer::FTableName},
    TRecordField{"Fields", &TPrepareAnswer::FFields},
};

template <>
constexpr auto kFieldsOf<TJobStatusAnswer> = std::tuple{
    TRecordField{"Status", &TJobStatusAnswer::FStatus},
    TRecordField{"Reason", &TJobStatusAnswer::FReason},
    TRecordField{"FileName", &TJobStatusAnswer::FFileName},
    TRecordField{"IsLocal", &TJobStatusAnswer::FIsLocal},
    TRecordField{"RowCount", &TJobStatusAnswer::FRowCount},
    TRecordField{"TableName", &TJobStatusAnswer::FTableName},
};

namespace {

constexpr TService kService{
    kOdbcApiName,
    "{A9B67199-25E7-4CCF-A367-77855335CD75}",
    rfObject,
    TMethod<&IOdbcApi::Connect>{"Connect", {"aUrl"}},
    TMethod<&IOdbcApi::GetAliasList>{"GetAliasList", {"aSessionId"}},
    TMethod<&IOdbcApi::GetTableList>{"GetTableList", {"aSessionId", "aTableName", "aTableType"}},
    TMethod<&IOdbcApi::GetTableFields>{"GetTableFields", {"aSessionId", "aTableName"}},
    TMethod<&IOdbcApi::Execute>{"Execute", {"aSessionId", "aSQL", "aMaxRows"}},
    TMethod<&IOdbcApi::Prepare>{"Prepare", {"aSessionId", "aSQL"}},
    TMethod<&IOdbcApi::Disconnect>{"Disconnect", {"aSessionId"}},
    TMethod<&IOdbcApi::GetJobFileName>{"GetJobFileName", {"aSessionId", "aJobId"}},
    TMethod<&IOdbcApi::GetJobStatus>{"GetJobStatus", {"aSessionId", "aJobId"}},
    TMethod<&IOdbcApi::FinishJob>{"FinishJob", {"aSessionId", "aJobId"}},
    TMethod<&IOdbcApi::CancelJob>{"CancelJob", {"aSessionId", "aJobId"}},
    TMethod<&IOdbcApi::GetCompanyList>{"GetCompanyList", {"aSessionId"}},
};

class TOdbcApiProxy final : public IOdbcApi {
 public:
  explicit TOdbcApiProxy(TRestClient& aClient) : FClient(aClient) {}

  TConnectAnswer Connect(const std::string& aUrl) override {
    return kService.Call<&IOdbcApi::Connect>(FClient, aUrl);
  }
  std::vector<TAliasEntry> GetAliasList(std::int32_t aSessionId) override {
    return kService.Call<&IOdbcApi::GetAliasList>(FClient, aSessionId);
  }
  TFileAnswer GetTableList(std::int32_t aSessionId, const std::string& aTableName,
                           const std::string& aTableType) override {
    return kService.Call<&IOdbcApi::GetTableList>(FClient, aSessionId, aTableName, aTableType);
  }
  TFileAnswer GetTableFields(std::int32_t aSessionId, const std::string& aTableName) override {
    return kService.Call<&IOdbcApi::GetTableFields>(FClient, aSessionId, aTableName);
  }
  TExecuteAnswer Execute(std::int32_t aSessionId, const std::string& aSQL, std::int32_t aMaxRows) override {
    return kService.Call<&IOdbcApi::Execute>(FClient, aSessionId, aSQL, aMaxRows);
  }
  TPrepareAnswer Prepare(std::int32_t aSessionId, const std::string& aSQL) override {
    return kService.Call<&IOdbcApi::Prepare>(FClient, aSessionId, aSQL);
  }
  void Disconnect(std::int32_t aSessionId) override {
    kService.Call<&IOdbcApi::Disconnect>(FClient, aSessionId);
  }
  std::string GetJobFileName(std::int32_t aSessionId, std::int32_t aJobId) override {
    return kService.Call<&IOdbcApi::GetJobFileName>(FClient, aSessionId, aJobId);
  }
  TJobStatusAnswer GetJobStatus(std::int32_t aSessionId, std::int32_t aJobId) override {
    return kService.Call<&IOdbcApi::GetJobStatus>(FClient, aSessionId, aJobId);
  }
  void FinishJob(std::int32_t aSessionId, std::int32_t aJobId) override {
    kService.Call<&IOdbcApi::FinishJob>(FClient, aSessionId, aJobId);
  }
  void CancelJob(std::int32_t aSessionId, std::int32_t aJobId) override {
    kService.Call<&IOdbcApi::CancelJob>(FClient, aSessionId, aJobId);
  }
  std::vector<TCompanyEntry> GetCompanyList(std::int32_t aSessionId) override {
    return kService.Call<&IOdbcApi::GetCompanyList>(FClient, aSessionId);
  }

 private:
  TRestClient& FClient;
};

}  // namespace

std::unique_ptr<IOdbcApi> DefineOdbcApi(TRestClient& aClient) {
  kService.CheckContract(aClient);
  return std::make_unique<TOdbcApiProxy>(aClient);
}

std::string ServeRequest(IOdbcApi& aService, std::string_view aMethod, std::string_view aBody) {
  return kService.Serve(aService, aMethod, aBody);
}

}  // namespace dravik
