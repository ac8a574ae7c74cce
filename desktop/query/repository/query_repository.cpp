#include "desktop/query/repository/query_repository.h"

namespace dravik {
namespace {

constexpr std::string_view kScriptsKey = "Scripts";

// An item together with the name of its key.
struct TStoredItem : TRepositoryItem {
  std::string FKeyName;
};

std::vector<TStoredItem> ItemsIn(const TSettingsKey& aScripts) {
  std::vector<TStoredItem> items;
  for (const auto& [name, key] : aScripts.Keys()) {
    items.push_back({{IntegerValue(key, "ID").value_or(0), IntegerValue(key, "PARENT_ID").value_or(0),
                      IntegerValue(key, "ITEM_TYPE") == itQuery ? itQuery : itFolder, NameInKey(name)},
                     name});
  }
  return items;
}

TStoredItem GetItem(const TSettingsKey& aScripts, int aID) {
  for (const TStoredItem& item : ItemsIn(aScripts)) {
    if (item.FID == aID) return item;
  }
  throw Exception("The item is no longer in the repository.");
}

int NextScriptID(TSettingsKey& aScripts) {
  const int id = IntegerValue(aScripts, "AutoIncrementID").value_or(0) + 1;
  SetNumber(aScripts, "AutoIncrementID", id);
  return id;
}

TSettingsKey& CreateKey(TSettingsKey& aScripts, int aParentID, const std::string& aName) {
  const std::string keyName = ItemKeyName(aParentID, aName);
  if (aScripts.FindKey(keyName)) throw Exception("Item with such name already exists.");
  return aScripts.OpenKey(keyName);
}

TSettingsKey& RenameKey(TSettingsKey& aScripts, const TStoredItem& aItem, const std::string& aName) {
  const std::string keyName = ItemKeyName(aItem.FParentID, aName);
  if (keyName != aItem.FKeyName && !aScripts.RenameKey(aItem.FKeyName, keyName)) {
    throw Exception("Item \"{}\" already exists", aName);
  }
  return aScripts.OpenKey(keyName);
}

template <typename TPredicate>
std::optional<TRepositoryItem> FirstOf(const std::vector<TRepositoryItem>& aItems, TPredicate aMatches) {
  const auto found = std::ranges::find_if(aItems, aMatches);
  return found == aItems.end() ? std::nullopt : std::optional(*found);
}

}  // namespace

TQueryRepository::TQueryRepository(const std::filesystem::path& aFolder) : FSettings(kMainKey, aFolder) {}

TSettingsKey TQueryRepository::ReadScripts() const {
  return std::move(FSettings.Read().OpenKey(kScriptsKey));
}

void TQueryRepository::Update(const std::function<void(TSettingsKey&)>& aChange) const {
  FSettings.Update([&](TSettingsKey& root) { aChange(root.OpenKey(kScriptsKey)); });
}

std::vector<TRepositoryItem> TQueryRepository::Items() const {
  const std::vector<TStoredItem> items = ItemsIn(ReadScripts());
  return {items.begin(), items.end()};
}

std::optional<TRepositoryItem> TQueryRepository::Find(int aID) const {
  return FirstOf(Items(), [&](const TRepositoryItem& item) { return item.FID == aID; });
}

std::optional<TRepositoryItem> TQueryRepository::FindByName(int aParentID, std::string_view aName) const {
  return FirstOf(Items(), [&](const TRepositoryItem& item) {
    return item.FParentID == aParentID && SameText(item.FName, aName);
  });
}

TQXQueryParameter TQueryRepository::ReadQuery(int aID) const {
  TSettingsKey scripts = ReadScripts();
  const std::string keyName = GetItem(scripts, aID).FKeyName;
  return ReadQueryParameter(keyName, scripts.OpenKey(keyName));
}

int TQueryRepository::AddFolder(int aParentID, const std::string& aName) const {
  int id = 0;
  Update([&](TSettingsKey& scripts) {
    id = NextScriptID(scripts);
    SaveItemValues(CreateKey(scripts, aParentID, aName), id, aParentID, itFolder);
  });
  return id;
}

int TQueryRepository::AddQuery(int aParentID, TQXQueryParameter aQuery) const {
  aQuery.FModified = false;
  Update([&](TSettingsKey& scripts) {
    aQuery.FID = NextScriptID(scripts);
    SaveQueryParameter(CreateKey(scripts, aParentID, aQuery.FName), aQuery, aParentID);
  });
  return aQuery.FID;
}

void TQueryRepository::SaveQuery(TQXQueryParameter aQuery) const {
  aQuery.FModified = false;
  Update([&](TSettingsKey& scripts) {
    const TStoredItem item = GetItem(scripts, aQuery.FID);
    SaveQueryParameter(RenameKey(scripts, item, aQuery.FName), aQuery, item.FParentID);
  });
}

void TQueryRepository::Rename(int aID, const std::string& aName) const {
  Update([&](TSettingsKey& scripts) { RenameKey(scripts, GetItem(scripts, aID), aName); });
}

std::vector<int> TQueryRepository::Delete(int aID) const {
  std::vector<int> gone;
  Update([&](TSettingsKey& scripts) {
    const std::vector<TStoredItem> items = ItemsIn(scripts);
    scripts.DeleteKey(GetItem(scripts, aID).FKeyName);
    gone = {aID};
    for (std::size_t next = 0; next < gone.size(); ++next) {
      for (const TStoredItem& item : items) {
        // A damaged item without an id is not the parent of the top level.
        const bool isChild = item.FParentID == gone[next] && item.FParentID != 0;
        if (isChild && scripts.DeleteKey(item.FKeyName)) gone.push_back(item.FID);
      }
    }
  });
  return gone;
}

}  // namespace dravik
