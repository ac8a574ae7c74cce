#pragma once

#include <string>
#include <vector>

#include "desktop/query/data/data_connection.h"

namespace dravik {

struct TResolvedType {
  std::string FName;
  bool FNative = true;  // it is one of the database's own types

  bool operator==(const TResolvedType&) const = default;
};

// The data types of a database, which name and size the types of its fields and parameters.
class TMetaTypes {
 public:
  TMetaTypes() = default;
  explicit TMetaTypes(std::vector<TProviderType> aTypes);

  // The type is native when the column's data type is one of the database's types, or the driver names one
  // of them. The name is the driver's own for the column; without one, that of the type that fits best.
  TResolvedType ResolveColumnType(const TColumnRow& aColumn) const;

  // "varchar (50)", "numeric (15,2)", "varchar (max)", "int".
  std::string TypeDetails(const TResolvedType& aType, const TTypeSize& aSize) const;

 private:
  const TProviderType* FindByName(std::string_view aName) const;

  std::vector<TProviderType> FTypes;  // by data type
};

}  // namespace dravik
