#pragma once

#include "server/providers/sql_builder/sql_builder_direct.h"

namespace dravik {

// SQL Server's forms. An indexed column is a column of the database table there, and is used by its name.
class TSQLBuilderMSSQL final : public TSQLBuilderDirect {
 private:
  std::string_view IdAndSize() const override;
  std::string FieldT24toDB(const TT24Field& aField, TReading aReading) const override;
  std::string Exists(std::string_view aXPath) const override;
  std::string EmptyEqualIndexed(const TTableIndex& aIndex) const override;
  std::string EmptyNotEqualIndexed(const TTableIndex& aIndex) const override;
  std::string EmptyEqualNotIndexed(std::string_view aValue) const override;
  std::string EmptyNotEqualNotIndexed(std::string_view aValue) const override;
  bool IsFieldValid(std::string_view aName) const override;
  // SQL Server allows no XML method in GROUP BY.
  bool CanGroupByExtraction() const override { return false; }
  std::string Literal(std::string_view aText) const override;
  std::string DatabaseColumn(std::string_view aName, const TT24Field& aField,
                             TReading aReading) const override;
  std::string Divisor(std::string aValue) const override;
  std::string TopClause(int aRows) const override;

  std::string SqlType(const TT24Field& aField, TReading aReading) const;
};

}  // namespace dravik
