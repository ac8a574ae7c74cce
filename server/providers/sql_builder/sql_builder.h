#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "server/model/t24_fields.h"
#include "server/model/table_indexes.h"

namespace dravik {

// Turns a job's statement into the SQL of a database that keeps a T24 table as RECID and XMLRECORD. The
// setters may come in any order. One builder serves one selection on one thread.
//
// A value inside an XPath stands in double quotes, with "&" and '"' written as "&amp;" and "&quot;".
class ISQLBuilder {
 public:
  virtual ~ISQLBuilder() = default;

  virtual ISQLBuilder& SetSQL(std::string_view aSQL) = 0;
  // 0 or less means no limit.
  virtual ISQLBuilder& SetMaxRows(int aMaxRows) = 0;
  // These two are the database's own names and go into the statement as they stand.
  virtual ISQLBuilder& SetTableName(std::string_view aTableName) = 0;
  virtual ISQLBuilder& SetSchema(std::string_view aSchema) = 0;
  virtual ISQLBuilder& SetFields(TT24FieldsPtr aFields) = 0;
  // May be null.
  virtual ISQLBuilder& SetIndexes(TTableIndexesPtr aIndexes) = 0;

  // A statement whose rows are the id and the size of each selected record; for an aggregate statement, one
  // whose rows are the result. Raises EFieldNotFound and EParserError, the latter also for what only a jBASE
  // host can work out (user-defined, link and EVAL fields) and for grouping without an aggregate.
  virtual std::string Build() = 0;
};

// A new builder by its name: the alias type, "_BUILDER_" and the table's record type, as in "ORA_BUILDER_XML"
// and "MSSQL_BUILDER_B". Raises for a name that has none.
std::unique_ptr<ISQLBuilder> NewSQLBuilder(std::string_view aName);

}  // namespace dravik
