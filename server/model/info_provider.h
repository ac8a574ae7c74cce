#pragma once

#include <string>
#include <string_view>

#include "server/model/t24_fields.h"

namespace dravik {

// What resolving a query needs to know of the data source beyond the queried table.
class IInfoProvider {
 public:
  virtual ~IInfoProvider() = default;

  // The type tag of a user-defined field, such as "C.35" or "D".
  virtual std::string GetType(std::string_view aUDFName) = 0;
  // Never null: raises for a table that does not exist.
  virtual TT24FieldsPtr GetTableFields(std::string_view aTableName) = 0;
  // The name of the file that the session's company keeps the table in.
  virtual std::string ExpandTableName(std::string_view aTableName) = 0;
};

// The column that a link leads to, and the expanded name of the table that has it.
struct TLinkTarget {
  std::string FTableName;
  TT24Field FColumn;
};

// aLink is a field of kind fkLink. Raises EFieldNotFound and what aInfo raises.
TLinkTarget FindLinkTarget(const TField& aLink, IInfoProvider& aInfo);

}  // namespace dravik
