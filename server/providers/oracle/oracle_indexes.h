#pragma once

#include "server/model/t24_fields.h"
#include "server/model/table_indexes.h"
#include "server/providers/database/connection.h"

// A table's indexes, from Oracle's dictionary. The column that one serves is known from T24's way of naming
// them, as in NIX_FBNK_CUSTOMER_C5.
namespace dravik {

// Both take the schema and the table's name as parameters.
extern const char* const kOracleIndexQuery;
extern const char* const kOracleXmlIndexQuery;

// From the rows of those two queries.
void AddOracleIndexes(IDbRows& aRows, const TT24Fields& aFields, TTableIndexesBuilder& aBuilder);
void AddOracleXmlIndexes(IDbRows& aRows, const TT24Fields& aFields, TTableIndexesBuilder& aBuilder);

}  // namespace dravik
