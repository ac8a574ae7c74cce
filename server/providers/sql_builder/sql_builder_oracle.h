#pragma once

#include "server/providers/sql_builder/sql_builder_direct.h"

namespace dravik {

// Oracle's forms. The two kinds of table differ only in how a record's size is measured.
class TSQLBuilderOracle : public TSQLBuilderDirect {
 private:
  std::string FieldT24toDB(const TT24Field& aField, TReading aReading) const override;
  std::string Exists(std::string_view aXPath) const override;
  std::string EmptyEqualIndexed(const TTableIndex& aIndex) const override;
  std::string EmptyNotEqualIndexed(const TTableIndex& aIndex) const override;
  std::string EmptyEqualNotIndexed(std::string_view aValue) const override;
  std::string EmptyNotEqualNotIndexed(std::string_view aValue) const override;
  std::string CompareIndexed(const TTableIndex& aIndex, std::string_view aOperator,
                             std::string_view aText) const override;
  std::string ApplyMaxRows(std::string aSQL, int aRows) const override;
};

class TSQLBuilderOracleXML final : public TSQLBuilderOracle {
 private:
  std::string_view IdAndSize() const override;
};

class TSQLBuilderOracleBLOB final : public TSQLBuilderOracle {
 private:
  std::string_view IdAndSize() const override;
};

}  // namespace dravik
