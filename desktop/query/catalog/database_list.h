#pragma once

#include <QObject>
#include <vector>

#include "desktop/query/catalog/database.h"
#include "desktop/query/catalog/database_store.h"

namespace dravik {

// The registered databases, kept in a store. A change that is refused or cannot be stored raises and changes
// nothing. For the window's thread.
class TQXDBDatabaseList final : public QObject {
  Q_OBJECT

 public:
  explicit TQXDBDatabaseList(TDatabaseStore aStore = TDatabaseStore(),
                             TConnector aConnector = ConnectThroughOdbc);

  void Load();
  TDatabasePtr Add(const TDatabaseSettings& aSettings);
  void Modify(const TDatabasePtr& aDatabase, const TDatabaseSettings& aSettings);
  void Remove(TDatabasePtr aDatabase);

  const std::vector<TDatabasePtr>& Databases() const { return FDatabases; }
  // By the exact name; null when there is none.
  TDatabasePtr GetDatabaseByName(std::string_view aName) const;

 signals:
  void OnLoad();
  void OnAdd(const dravik::TDatabasePtr& aDatabase);
  void OnModify(const dravik::TDatabasePtr& aDatabase);
  void OnDelete(const dravik::TDatabasePtr& aDatabase);

 private:
  void CheckName(const std::string& aName, const TDatabasePtr& aOwner) const;

  TDatabaseStore FStore;
  TConnector FConnector;
  std::vector<TDatabasePtr> FDatabases;
};

}  // namespace dravik
