#pragma once

#include <string_view>

#include "desktop/query/data/result_set.h"

namespace dravik {

// What an ODBC data type is to the grid and to the catalogue.
struct TSqlType {
  int FSqlType;
  TDataType FFieldType;
  int FDataType;  // a number of ADOTypeName
  enum { szFixed, szFixedLength, szVariable, szLong, szDigits } FSizing;

  bool HasLength() const { return FSizing != szFixed && FSizing != szDigits; }
  bool IsLong() const { return FSizing == szLong; }
  bool IsFixedLength() const { return FSizing != szVariable && FSizing != szLong; }
};

// A type that only its driver knows is ftUnknown.
TSqlType FindSqlType(int aSqlType);

// Empty for an unknown number.
std::string_view ADOTypeName(int aDataType);

}  // namespace dravik
