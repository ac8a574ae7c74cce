#include "desktop/query/catalog/catalog_loader.h"

#include "desktop/query/catalog/sql_server_catalog.h"
#include "platform/ascii.h"
#include "platform/error.h"

namespace dravik {
namespace {

bool ListedBefore(const TCatalogObject& aLeft, const TCatalogObject& aRight) {
  const auto order = std::tie(aLeft.FSchema, aLeft.FFolder) <=> std::tie(aRight.FSchema, aRight.FFolder);
  return order != 0 ? order < 0 : TLessIgnoringCase()(aLeft.FName, aRight.FName);
}

}  // namespace

TCatalogLoader::TCatalogLoader(const TQXADODatabase& aDatabase, std::stop_token aStop,
                               std::function<void(std::string_view)> aProgress)
    : FConnections(aDatabase.Connections()),
      FDatabaseClass(aDatabase.Settings().FDatabaseClass),
      FVersion(aDatabase.Info().FVersion),
      FMetaTypes(aDatabase.Info().FMetaTypes),
      FStop(std::move(aStop)),
      FProgress(std::move(aProgress)) {}

void TCatalogLoader::Read(std::string_view aActivity,
                          const std::function<void(IDataConnection&)>& aWork) const {
  FProgress("Connecting...");
  FConnections->WithConnection(kExplorerConnectionID, FStop, [&](IDataConnection& connection) {
    FProgress(aActivity);
    aWork(connection);
  });
}

TDatabaseInfo TCatalogLoader::LoadCatalogs() const {
  TDatabaseInfo info;
  Read("Loading catalogs...", [&](IDataConnection& connection) {
    if (FDatabaseClass == kSQLServerClass) {
      info.FVersion = ReadSQLServerVersion(connection, FStop);
      info.FCatalogs = TSQLServerCatalog(connection, info.FVersion, FStop).Catalogs();
    } else {
      try {
        info.FCatalogs = connection.Catalogs(FStop);
      } catch (const Exception&) {
        info.FHasCatalogs = false;
      }
    }
    info.FMetaTypes = TMetaTypes(connection.ProviderTypes(FStop));
  });
  return info;
}

std::vector<TCatalogObject> TCatalogLoader::LoadObjects(const std::optional<std::string>& aCatalog) const {
  std::vector<TCatalogObject> objects;
  Read("Loading objects...", [&](IDataConnection& connection) {
    objects = FDatabaseClass == kSQLServerClass
                  ? TSQLServerCatalog(connection, FVersion, FStop).Objects(aCatalog.value_or(""))
                  : ReadGenericObjects(connection, aCatalog);
  });
  std::ranges::stable_sort(objects, ListedBefore);
  return objects;
}

std::vector<TCatalogObject> TCatalogLoader::ReadGenericObjects(
    IDataConnection& aConnection, const std::optional<std::string>& aCatalog) const {
  std::vector<TCatalogObject> objects;
  const auto add = [&](const std::vector<TObjectRow>& rows) {
    for (const TObjectRow& row : rows) {
      objects.push_back(
          {row.FSchema, FolderOfObjectType(row.FType), row.FName, std::string(Trim(row.FDescription))});
    }
  };
  add(aConnection.Tables(aCatalog, FStop));
  try {
    add(aConnection.Procedures(aCatalog, FStop));
  } catch (const Exception&) {
    // A database that cannot list procedures still has its tables.
  }
  return objects;
}

std::vector<TQXDBField> TCatalogLoader::LoadFields(const TObjectName& aTable) const {
  const bool generic = FDatabaseClass == kGenericClass;
  if (!generic && FDatabaseClass != kSQLServerClass) throw Exception("Invalid Database Class");

  std::vector<TColumnRow> columns;
  Read("Loading fields...", [&](IDataConnection& connection) {
    columns = generic ? connection.Columns(aTable, FStop)
                      : TSQLServerCatalog(connection, FVersion, FStop).Columns(aTable);
  });
  std::ranges::stable_sort(columns, {}, &TColumnRow::FPosition);

  std::vector<TQXDBField> fields;
  for (const TColumnRow& column : columns) {
    const TResolvedType type =
        generic ? FMetaTypes.ResolveColumnType(column) : TResolvedType{column.FTypeName};
    fields.push_back({column.FName, FMetaTypes.TypeDetails(type, column.FSize), type.FNative});
  }
  return fields;
}

std::vector<TIndexRow> TCatalogLoader::LoadIndexes(const TObjectName& aTable) const {
  std::vector<TIndexRow> rows;
  Read("Loading indexes...", [&](IDataConnection& connection) { rows = connection.Indexes(aTable, FStop); });
  return rows;
}

std::vector<TQXDBParameter> TCatalogLoader::LoadParameters(const TObjectName& aProcedure) const {
  std::vector<TParameterRow> rows;
  Read("Loading parameters...",
       [&](IDataConnection& connection) { rows = connection.Parameters(aProcedure, FStop); });
  std::ranges::stable_sort(rows, {}, &TParameterRow::FPosition);

  std::vector<TQXDBParameter> parameters;
  for (const TParameterRow& row : rows) {
    parameters.push_back(
        {row.FName, FMetaTypes.TypeDetails({row.FTypeName}, row.FSize), row.FDescription, row.FParamType});
  }
  return parameters;
}

}  // namespace dravik
