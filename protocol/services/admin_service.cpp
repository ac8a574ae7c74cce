#include "protocol/services/admin_service.h"

#include "protocol/services/service.h"

namespace dravik {

template <>
constexpr auto kFieldsOf<TDataSourceRecord> = std::tuple{
    TRecordField{"Name", &TDataSourceRecord::FName},
    TRecordField{"Description", &TDataSourceRecord::FDescription},
    TRecordField{"DSType", &TDataSourceRecord::FDSType},
    TRecordField{"Host", &TDataSourceRecord::FHost},
    TRecordField{"User", &TDataSourceRecord::FUser},
    TRecordField{"Password", &TDataSourceRecord::FPassword},
    TRecordField{"DefaultCompany", &TDataSourceRecord::FDefaultCompany},
    TRecordField{"Schema", &TDataSourceRecord::FSchema},
    TRecordField{"Compression", &TDataSourceRecord::FCompression},
    TRecordField{"Parameters", &TDataSourceRecord::FParameters},
    TRecordField{"Companies", &TDataSourceRecord::FCompanies},
};

template <>
constexpr auto kFieldsOf<TActivityRecord> = std::tuple{
    TRecordField{"Id", &TActivityRecord::FId},
    TRecordField{"DBServerName", &TActivityRecord::FDBServerName},
    TRecordField{"ClientAppName", &TActivityRecord::FClientAppName},
    TRecordField{"ClientAppIcon", &TActivityRecord::FClientAppIcon},
    TRecordField{"ClientIP", &TActivityRecord::FClientIP},
    TRecordField{"Time", &TActivityRecord::FTime},
    TRecordField{"Status", &TActivityRecord::FStatus},
    TRecordField{"RPS", &TActivityRecord::FRPS},
    TRecordField{"WPS", &TActivityRecord::FWPS},
    TRecordField{"SQL", &TActivityRecord::FSQL},
    TRecordField{"RecordCount", &TActivityRecord::FRecordCount},
};

template <>
constexpr auto kFieldsOf<TAdminOutcome> = std::tuple{
    TRecordField{"ErrorMsg", &TAdminOutcome::FErrorMsg},
    TRecordField{"Result", &TAdminOutcome::FResult},
};

template <>
constexpr auto kFieldsOf<TUpdateOutcome> = std::tuple{
    TRecordField{"dsRec", &TUpdateOutcome::FRecord},
    TRecordField{"ErrorMsg", &TUpdateOutcome::FErrorMsg},
    TRecordField{"Result", &TUpdateOutcome::FResult},
};

namespace {

constexpr TService kService{
    kAdminServiceName,
    "{0E6262FE-23D1-403A-A493-A29263585566}",
    rfArray,
    TMethod<&IDrvAdminService::DataSourceUpdate>{"DataSourceUpdate", {"dsRec"}},
    TMethod<&IDrvAdminService::DataSourceRename>{"DataSourceRename", {"dsNameOld", "dsNameNew"}},
    TMethod<&IDrvAdminService::DataSourceDelete>{"DataSourceDelete", {"dsName"}},
    TMethod<&IDrvAdminService::RetrieveActivity>{"RetrieveActivity", {}},
    TMethod<&IDrvAdminService::CancelQuery>{"CancelQuery", {"aId"}},
    TMethod<&IDrvAdminService::GetDataSourceList>{"GetDataSourceList", {}},
    TMethod<&IDrvAdminService::TestDataSource>{"TestDataSource", {"dsRec"}},
};

class TAdminProxy final : public IDrvAdminService {
 public:
  explicit TAdminProxy(TRestClient& aClient) : FClient(aClient) {}

  TUpdateOutcome DataSourceUpdate(const TDataSourceRecord& aRecord) override {
    return kService.Call<&IDrvAdminService::DataSourceUpdate>(FClient, aRecord);
  }
  TAdminOutcome DataSourceRename(const std::string& aOldName, const std::string& aNewName) override {
    return kService.Call<&IDrvAdminService::DataSourceRename>(FClient, aOldName, aNewName);
  }
  TAdminOutcome DataSourceDelete(const std::string& aName) override {
    return kService.Call<&IDrvAdminService::DataSourceDelete>(FClient, aName);
  }
  TActivityRecords RetrieveActivity() override {
    return kService.Call<&IDrvAdminService::RetrieveActivity>(FClient);
  }
  void CancelQuery(std::int32_t aId) override { kService.Call<&IDrvAdminService::CancelQuery>(FClient, aId); }
  TDataSourceRecords GetDataSourceList() override {
    return kService.Call<&IDrvAdminService::GetDataSourceList>(FClient);
  }
  TAdminOutcome TestDataSource(const TDataSourceRecord& aRecord) override {
    return kService.Call<&IDrvAdminService::TestDataSource>(FClient, aRecord);
  }

 private:
  TRestClient& FClient;
};

}  // namespace

std::unique_ptr<IDrvAdminService> DefineAdminService(TRestClient& aClient) {
  kService.CheckContract(aClient);
  return std::make_unique<TAdminProxy>(aClient);
}

std::string ServeRequest(IDrvAdminService& aService, std::string_view aMethod, std::string_view aBody) {
  return kService.Serve(aService, aMethod, aBody);
}

}  // namespace dravik
