#pragma once

#include <optional>
#include <string>
#include <vector>

#include "desktop/query/repository/query_keys.h"

namespace dravik {

struct TRepositoryItem {
  int FID = 0;
  int FParentID = 0;  // 0 at the top level
  TItemType FItemType = itFolder;
  std::string FName;
};

// The saved queries and their folders, in the user's settings. Within a folder, names are unique without
// regard to case. A change that is refused or cannot be stored raises and changes nothing.
class TQueryRepository {
 public:
  explicit TQueryRepository(const std::filesystem::path& aFolder = UserSettingsFolder());

  std::vector<TRepositoryItem> Items() const;
  std::optional<TRepositoryItem> Find(int aID) const;
  std::optional<TRepositoryItem> FindByName(int aParentID, std::string_view aName) const;
  TQXQueryParameter ReadQuery(int aID) const;

  // These give the new item's id.
  int AddFolder(int aParentID, const std::string& aName) const;
  int AddQuery(int aParentID, TQXQueryParameter aQuery) const;

  // Into the item with the query's id, which takes the query's name.
  void SaveQuery(TQXQueryParameter aQuery) const;
  void Rename(int aID, const std::string& aName) const;
  // With all that lies below it; gives the ids of the items that are gone.
  std::vector<int> Delete(int aID) const;

 private:
  void Update(const std::function<void(TSettingsKey& aScripts)>& aChange) const;
  TSettingsKey ReadScripts() const;

  TUserSettings FSettings;
};

}  // namespace dravik
