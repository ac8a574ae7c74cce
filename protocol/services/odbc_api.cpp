#include "protocol/services/odbc_api.h"

#include "protocol/services/service.h"

namespace dravik {

template <typename TId>
constexpr auto kFieldsOf<TConnectAnswerOf<TId>> = std::tuple{
    TRecordField{"SessionId", &TConnectAnswerOf<TId>::FSessionId},
    TRecordField{"ProductName", &TConnectAnswerOf<TId>::FProductName},
    TRecordField{"ProductVer", &TConnectAnswerOf<TId>::FProductVer},
    TRecordField{"MajorVer", &TConnectAnswerOf<TId>::FMajorVer},
    TRecordField{"MinorVer", &TConnectAnswerOf<TId>::FMinorVer},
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

template <typename TId>
struct TForm;
template <>
struct TForm<TSessionId> {
  static constexpr std::string_view kName = kOdbcApiName;
  static constexpr std::string_view kId = "{5D0E7C3A-91B4-4F62-8A1D-C2E6B9047F13}";
};
// As earlier versions have it, so that their clients find the contract that they know.
template <>
struct TForm<TNarrowSessionId> {
  static constexpr std::string_view kName = kNarrowOdbcApiName;
  static constexpr std::string_view kId = "{A9B67199-25E7-4CCF-A367-77855335CD75}";
};

template <typename TId>
constexpr TService kService{
    TForm<TId>::kName,
    TForm<TId>::kId,
    rfObject,
    TMethod<&IOdbcApiOf<TId>::Connect>{"Connect", {"aUrl"}},
    TMethod<&IOdbcApiOf<TId>::GetAliasList>{"GetAliasList", {"aSessionId"}},
    TMethod<&IOdbcApiOf<TId>::GetTableList>{"GetTableList", {"aSessionId", "aTableName", "aTableType"}},
    TMethod<&IOdbcApiOf<TId>::GetTableFields>{"GetTableFields", {"aSessionId", "aTableName"}},
    TMethod<&IOdbcApiOf<TId>::Execute>{"Execute", {"aSessionId", "aSQL", "aMaxRows"}},
    TMethod<&IOdbcApiOf<TId>::Prepare>{"Prepare", {"aSessionId", "aSQL"}},
    TMethod<&IOdbcApiOf<TId>::Disconnect>{"Disconnect", {"aSessionId"}},
    TMethod<&IOdbcApiOf<TId>::GetJobFileName>{"GetJobFileName", {"aSessionId", "aJobId"}},
    TMethod<&IOdbcApiOf<TId>::GetJobStatus>{"GetJobStatus", {"aSessionId", "aJobId"}},
    TMethod<&IOdbcApiOf<TId>::FinishJob>{"FinishJob", {"aSessionId", "aJobId"}},
    TMethod<&IOdbcApiOf<TId>::CancelJob>{"CancelJob", {"aSessionId", "aJobId"}},
    TMethod<&IOdbcApiOf<TId>::GetCompanyList>{"GetCompanyList", {"aSessionId"}},
};

template <typename TId>
class TOdbcApiProxy final : public IOdbcApiOf<TId> {
 public:
  explicit TOdbcApiProxy(TRestClient& aClient) : FClient(aClient) {}

  TConnectAnswerOf<TId> Connect(const std::string& aUrl) override {
    return kService<TId>.template Call<&IOdbcApiOf<TId>::Connect>(FClient, aUrl);
  }
  std::vector<TAliasEntry> GetAliasList(TId aSessionId) override {
    return kService<TId>.template Call<&IOdbcApiOf<TId>::GetAliasList>(FClient, aSessionId);
  }
  TFileAnswer GetTableList(TId aSessionId, const std::string& aTableName,
                           const std::string& aTableType) override {
    return kService<TId>.template Call<&IOdbcApiOf<TId>::GetTableList>(FClient, aSessionId, aTableName,
                                                                       aTableType);
  }
  TFileAnswer GetTableFields(TId aSessionId, const std::string& aTableName) override {
    return kService<TId>.template Call<&IOdbcApiOf<TId>::GetTableFields>(FClient, aSessionId, aTableName);
  }
  TExecuteAnswer Execute(TId aSessionId, const std::string& aSQL, std::int32_t aMaxRows) override {
    return kService<TId>.template Call<&IOdbcApiOf<TId>::Execute>(FClient, aSessionId, aSQL, aMaxRows);
  }
  TPrepareAnswer Prepare(TId aSessionId, const std::string& aSQL) override {
    return kService<TId>.template Call<&IOdbcApiOf<TId>::Prepare>(FClient, aSessionId, aSQL);
  }
  void Disconnect(TId aSessionId) override {
    kService<TId>.template Call<&IOdbcApiOf<TId>::Disconnect>(FClient, aSessionId);
  }
  std::string GetJobFileName(TId aSessionId, std::int32_t aJobId) override {
    return kService<TId>.template Call<&IOdbcApiOf<TId>::GetJobFileName>(FClient, aSessionId, aJobId);
  }
  TJobStatusAnswer GetJobStatus(TId aSessionId, std::int32_t aJobId) override {
    return kService<TId>.template Call<&IOdbcApiOf<TId>::GetJobStatus>(FClient, aSessionId, aJobId);
  }
  void FinishJob(TId aSessionId, std::int32_t aJobId) override {
    kService<TId>.template Call<&IOdbcApiOf<TId>::FinishJob>(FClient, aSessionId, aJobId);
  }
  void CancelJob(TId aSessionId, std::int32_t aJobId) override {
    kService<TId>.template Call<&IOdbcApiOf<TId>::CancelJob>(FClient, aSessionId, aJobId);
  }
  std::vector<TCompanyEntry> GetCompanyList(TId aSessionId) override {
    return kService<TId>.template Call<&IOdbcApiOf<TId>::GetCompanyList>(FClient, aSessionId);
  }

 private:
  TRestClient& FClient;
};

}  // namespace

std::unique_ptr<IOdbcApi> DefineOdbcApi(TRestClient& aClient) {
  kService<TSessionId>.CheckContract(aClient);
  return std::make_unique<TOdbcApiProxy<TSessionId>>(aClient);
}

std::unique_ptr<INarrowOdbcApi> DefineNarrowOdbcApi(TRestClient& aClient) {
  kService<TNarrowSessionId>.CheckContract(aClient);
  return std::make_unique<TOdbcApiProxy<TNarrowSessionId>>(aClient);
}

std::string ServeRequest(IOdbcApi& aService, std::string_view aMethod, std::string_view aBody) {
  return kService<TSessionId>.Serve(aService, aMethod, aBody);
}

std::string ServeRequest(INarrowOdbcApi& aService, std::string_view aMethod, std::string_view aBody) {
  return kService<TNarrowSessionId>.Serve(aService, aMethod, aBody);
}

}  // namespace dravik
