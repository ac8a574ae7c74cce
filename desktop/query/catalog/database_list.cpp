#include "desktop/query/catalog/database_list.h"

namespace dravik {

TQXDBDatabaseList::TQXDBDatabaseList(TDatabaseStore aStore, TConnector aConnector)
    : FStore(std::move(aStore)), FConnector(std::move(aConnector)) {}

void TQXDBDatabaseList::Load() {
  std::vector<TDatabasePtr> databases;
  for (const TDatabaseSettings& settings : FStore.Load()) {
    databases.push_back(std::make_shared<TQXADODatabase>(settings, FConnector));
  }
  FDatabases = std::move(databases);
  emit OnLoad();
}

TDatabasePtr TQXDBDatabaseList::Add(const TDatabaseSettings& aSettings) {
  CheckName(aSettings.FName, nullptr);
  FStore.Save(aSettings, aSettings.FName);
  const TDatabasePtr database =
      FDatabases.emplace_back(std::make_shared<TQXADODatabase>(aSettings, FConnector));
  emit OnAdd(database);
  return database;
}

void TQXDBDatabaseList::Modify(const TDatabasePtr& aDatabase, const TDatabaseSettings& aSettings) {
  CheckName(aSettings.FName, aDatabase);
  FStore.Save(aSettings, aDatabase->FName);
  aDatabase->Assign(aSettings);
  emit OnModify(aDatabase);
}

void TQXDBDatabaseList::Remove(TDatabasePtr aDatabase) {
  FStore.DeleteDatabase(aDatabase->FName);
  std::erase(FDatabases, aDatabase);
  emit OnDelete(aDatabase);
}

TDatabasePtr TQXDBDatabaseList::GetDatabaseByName(std::string_view aName) const {
  const auto found = std::ranges::find(FDatabases, aName, &TQXADODatabase::FName);
  return found == FDatabases.end() ? nullptr : *found;
}

void TQXDBDatabaseList::CheckName(const std::string& aName, const TDatabasePtr& aOwner) const {
  if (aName.empty()) throw Exception("Invalid database name");
  const TDatabasePtr holder = GetDatabaseByName(aName);
  if (holder && holder != aOwner) throw Exception("Database with such name already exists");
}

}  // namespace dravik
