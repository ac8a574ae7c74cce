#pragma once

#include <sqlext.h>

#include <string>
#include <vector>

// What an application learns of a result's columns, asked in each of the ways that the standard has, through
// the driver manager.
namespace dravik::test {

// Each column as "NAME type size digits nullable radix TYPE_NAME", digits and radix 0 where SQLColumns
// has NULL.
std::vector<std::string> CataloguedColumns(SQLHSTMT aStatement, const std::string& aTable);
// Each column as "NAME size display octet": the lengths that bound a value, from SQLColAttribute.
std::vector<std::string> DescribedLengths(SQLHSTMT aStatement);
// The same from SQLColumns: "NAME COLUMN_SIZE BUFFER_LENGTH CHAR_OCTET_LENGTH", the last 0 where it is NULL.
std::vector<std::string> CataloguedLengths(SQLHSTMT aStatement, const std::string& aTable);
// The same from SQLDescribeCol, with the radix and the type name from SQLColAttribute.
std::vector<std::string> DescribedColumns(SQLHSTMT aStatement);
// "column field: attribute <> descriptor" for each field that SQLColAttribute and the implementation row
// descriptor answer differently; and each TYPE_NAME that SQLGetTypeInfo does not list for its type.
std::vector<std::string> Disagreements(SQLHSTMT aStatement, SQLHDBC aConnection);

// Binds every column of an executed statement as it is described, with buffers of the described size, and
// reads all rows; then runs aSql again and reads every value with SQLGetData into ample buffers. Each row as
// "a|b", and "row n: ..." for a fetch that was not a plain success or a value that differs.
std::vector<std::string> ReadAsDescribed(SQLHSTMT aStatement, const std::string& aSql);

}  // namespace dravik::test
