#include "server/shell/services/admin_impl.h"

#include <array>

#include "server/shell/services/data_source_record.h"

namespace dravik {
namespace {

// By TJobStatus. A closed job that was cancelled shows as cancelled.
constexpr std::array<const char*, 5> kStatusTexts{"Unknown", "Running", "Finished", "Canceled", "Finished"};

// An entry without a name could be neither found nor deleted.
void RequireName(std::string_view aName) {
  if (aName.empty()) throw Exception("Alias has empty name.");
}

TAlias StoredAlias(const TAliasList& aAliases, const std::string& aName) {
  std::optional<TAlias> alias = aAliases.FindStored(aName);
  if (!alias) throw Exception("Datasource \"{}\" not found.", aName);
  return std::move(*alias);
}

// The next query starts it again, with the new settings.
void StopHostClient(ICoreClient& aClients, std::string_view aHost) {
  const auto [host, port] = SplitHost(aHost);
  TParamList params;
  params.Set("host", host);
  params.Set("port", port.empty() ? kDefaultClientPort : std::string_view(port));
  aClients.Stop(params);
}

}  // namespace

TUpdateOutcome TAdminImpl::DataSourceUpdate(const TDataSourceRecord& aRecord) {
  const std::string& name = aRecord.FName;
  RequireName(name);
  TAliasList& aliases = FComponents.AliasList();
  aliases.Edit([&] { aliases.Add(name, ToAlias(aRecord, aliases.FindStored(name).value_or(TAlias()))); });

  // After the save, so that nothing is opened anew with the old settings, and a failed save disturbs nobody.
  FComponents.ConnectionPool().DisableConnections(NormalizeAliasName(name));
  FComponents.ProviderContext().DropCache(name);
  if (aRecord.FDSType == kJbaseDSType) StopHostClient(FComponents.CoreClients(), aRecord.FHost);
  return {ToDataSourceRecord(StoredAlias(aliases, name)), "", true};
}

TAdminOutcome TAdminImpl::DataSourceRename(const std::string& aOldName, const std::string& aNewName) try {
  RequireName(aNewName);
  TAliasList& aliases = FComponents.AliasList();
  aliases.Edit([&] {
    if (aliases.FindStored(aNewName)) throw Exception("Datasource \"{}\" already exists", aNewName);
    aliases.Add(aNewName, StoredAlias(aliases, aOldName));
    aliases.Delete(aOldName);
  });
  FComponents.ProviderContext().DropCache(aOldName);
  FComponents.ProviderContext().DropCache(aNewName);
  return {"", true};
} catch (const std::exception& error) {
  return {error.what(), false};
}

TAdminOutcome TAdminImpl::DataSourceDelete(const std::string& aName) try {
  TAliasList& aliases = FComponents.AliasList();
  aliases.Edit([&] { aliases.Delete(StoredAlias(aliases, aName).GetName()); });
  FComponents.ProviderContext().DropCache(aName);
  return {"", true};
} catch (const std::exception& error) {
  return {error.what(), false};
}

TActivityRecords TAdminImpl::RetrieveActivity() {
  TActivityRecords records;
  for (const TJobInfo& job : FComponents.JobList().GetJobInfo()) {
    records.push_back(
        {.FId = job.FId,
         .FDBServerName = job.FAliasName,
         .FClientIP = job.FClientIp,
         .FTime = job.FTime,
         .FStatus = job.FWasCanceled ? kStatusTexts.at(jsCanceled) : kStatusTexts.at(job.FStatus),
         .FRPS = job.FRPS,
         .FWPS = job.FWPS,
         .FSQL = job.FSQL,
         .FRecordCount = job.FRecordCount});
  }
  return records;
}

void TAdminImpl::CancelQuery(std::int32_t aId) {
  if (const auto job = FComponents.JobList().GetJob(aId)) job->Cancel("Admin canceled.");
}

TDataSourceRecords TAdminImpl::GetDataSourceList() {
  TDataSourceRecords records;
  for (const TAlias& alias : FComponents.AliasList().GetAll()) records.push_back(ToDataSourceRecord(alias));
  return records;
}

TAdminOutcome TAdminImpl::TestDataSource(const TDataSourceRecord& aRecord) try {
  const auto provider = FComponents.ProviderList().Get(aRecord.FName);
  return {fmt::format("Connected successfully to {}/{}", provider->GetDBProductName(),
                      provider->GetDBProductVersion()),
          true};
} catch (const std::exception& error) {
  return {error.what(), false};
}

}  // namespace dravik
