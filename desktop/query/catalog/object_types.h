#pragma once

#include <string_view>

#include "desktop/query/catalog/db_object.h"

namespace dravik {

// The explorer's folder for a type of object. Folders are listed in the order of these members.
struct TObjectFolder {
  std::string_view FCaption;
  TQXDBImageIndex FImage = iiCatalog;
  TQXDBObjectType FKind = otProcedure;

  auto operator<=>(const TObjectFolder&) const = default;
};

// By the type of a TObjectRow, and by SQL Server's type code. Unknown types share a folder without a caption.
TObjectFolder FolderOfObjectType(std::string_view aType);
TObjectFolder FolderOfSQLServerType(std::string_view aCode);

}  // namespace dravik
