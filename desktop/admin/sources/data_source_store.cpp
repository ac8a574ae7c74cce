#include "desktop/admin/sources/data_source_store.h"

#include <algorithm>
#include <set>

#include "platform/error.h"
#include "protocol/alias_name.h"

namespace dravik::admin {
namespace {

template <typename TOutcome>
TOutcome Checked(TOutcome aOutcome) {
  if (aOutcome.FResult) return aOutcome;
  throw Exception(aOutcome.FErrorMsg.empty() ? "The server refused the request." : aOutcome.FErrorMsg);
}

}  // namespace

TDataSourceRecords TDataSourceStore::Load() {
  TDataSourceRecords records = FService.GetDataSourceList();
  const std::lock_guard lock(FLock);
  FRecords.clear();
  for (const TDataSourceRecord& record : records) FRecords.emplace(record.FName, record);
  return records;
}

TDataSourceRecord TDataSourceStore::Find(const std::string& aName) const {
  const std::lock_guard lock(FLock);
  const auto found = FRecords.find(aName);
  return found == FRecords.end() ? TDataSourceRecord() : found->second;
}

std::string TDataSourceStore::Add(const std::string& aName) {
  return Refusable([&] {
    // The server would replace a source of that name with the empty one. Its list has the sources that other
    // operators have added since ours was loaded; ours has those that are not complete enough to be listed.
    const std::string name = NormalizeAliasName(aName);
    const TDataSourceRecords listed = FService.GetDataSourceList();
    if (!Find(name).FName.empty() || std::ranges::count(listed, name, &TDataSourceRecord::FName) > 0) {
      throw Exception("Datasource \"{}\" already exists", name);
    }
    return Send({.FName = aName});
  });
}

std::string TDataSourceStore::Rename(const std::string& aOldName, const std::string& aNewName) {
  std::string name = NormalizeAliasName(aNewName);
  if (name == aOldName) return name;
  Refusable([&] { return Checked(FService.DataSourceRename(aOldName, name)); });
  TDataSourceRecord record = Find(aOldName);
  record.FName = name;
  const std::lock_guard lock(FLock);
  FRecords.erase(aOldName);
  FRecords[name] = std::move(record);
  return name;
}

void TDataSourceStore::Delete(const std::string& aName) {
  Refusable([&] { return Checked(FService.DataSourceDelete(aName)); });
  const std::lock_guard lock(FLock);
  FRecords.erase(aName);
}

void TDataSourceStore::Stage(const TDataSourceRecord& aSeen, const TDataSourceRecord& aRecord) {
  const std::lock_guard lock(FLock);
  FStaged[aRecord.FName] = {aSeen, aRecord};
}

void TDataSourceStore::Update(const std::string& aName) {
  std::unique_lock lock(FLock);
  const auto staged = FStaged.extract(aName);
  lock.unlock();
  if (!staged) return;

  Refusable([&] {
    // The server replaces the whole source, which would undo what was changed there since the operator saw
    // it, and bring back one that was deleted there. A source that it does not list may only be incomplete.
    const TDataSourceRecords listed = FService.GetDataSourceList();
    const auto current = std::ranges::find(listed, aName, &TDataSourceRecord::FName);
    if (current != listed.end() && *current != staged.mapped().FSeen) {
      throw Exception("Datasource \"{}\" was changed on the server meanwhile. Enter your changes again.",
                      aName);
    }
    if (current == listed.end() && IsMissing(Probe(aName))) {
      throw Exception("Datasource \"{}\" was deleted on the server meanwhile.", aName);
    }
    return Send(staged.mapped().FRecord);
  });
}

std::string TDataSourceStore::Test(const std::string& aName) {
  const std::string message =
      Refusable([&] { return Checked(FService.TestDataSource(Find(aName))); }).FErrorMsg;
  return message.empty() ? "Connected successfully." : message;
}

void TDataSourceStore::TakeServerRecords() {
  try {
    const TDataSourceRecords listed = FService.GetDataSourceList();
    std::unique_lock lock(FLock);
    const std::map<std::string, TDataSourceRecord> before = FRecords;
    lock.unlock();
    std::set<std::string> held;
    for (const auto& [name, record] : before) {
      const bool isListed = std::ranges::count(listed, name, &TDataSourceRecord::FName) > 0;
      if (!isListed && !IsMissing(Probe(name))) held.insert(name);
    }

    // Other calls may have ended meanwhile, and have the server's word for what they changed.
    lock.lock();
    std::map<std::string, TDataSourceRecord> records;
    for (const TDataSourceRecord& record : listed) {
      if (!before.contains(record.FName) || FRecords.contains(record.FName))
        records.emplace(record.FName, record);
    }
    for (auto& [name, record] : FRecords) {
      if (held.contains(name) || !before.contains(name)) records.emplace(name, std::move(record));
    }
    FRecords = std::move(records);
  } catch (const std::exception&) {
    // Without an answer the copy is as good as any; the refusal that led here is what the operator sees.
  }
}

std::string TDataSourceStore::Send(const TDataSourceRecord& aRecord) {
  const TDataSourceRecord stored = Checked(FService.DataSourceUpdate(aRecord)).FRecord;
  Keep(stored);
  return stored.FName;
}

// The server lists only the sources that are complete enough to be used, but refuses a rename onto any name
// that it holds, and a rename of a name that it does not hold. A rename onto the same name never changes
// anything, and tells the two apart.
TAdminOutcome TDataSourceStore::Probe(const std::string& aName) {
  return FService.DataSourceRename(aName, aName);
}

bool TDataSourceStore::IsMissing(const TAdminOutcome& aProbe) {
  return !aProbe.FResult && aProbe.FErrorMsg.ends_with("not found.");
}

void TDataSourceStore::Keep(const TDataSourceRecord& aRecord) {
  const std::lock_guard lock(FLock);
  FRecords[aRecord.FName] = aRecord;
}

}  // namespace dravik::admin
