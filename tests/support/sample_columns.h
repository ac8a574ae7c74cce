#pragma once

#include <memory>
#include <string>

#include "platform/ascii.h"
#include "server/model/info_provider.h"
#include "server/model/table_indexes.h"

namespace dravik::test {

// A table with every kind of column.
inline TT24FieldsPtr SampleColumns() {
  return std::make_shared<const TT24Fields>(
      std::vector<TT24Field>{
          {"_ID", 0},
          {"CUSTOMER", 1, ftInteger},
          {"NAME", 3},
          TT24Field("TEXT", 5).SetMultiValue(),
          {"SECTOR", 7, ftVarchar, "4"},
          {"OPEN_DATE", 8, ftDate},
          {"AMOUNT", 9, ftInteger},
          {"RATE", 10, ftFloat},
          {"NOTE", 11, ftVarchar, "35T"},
          TT24Field("SEGMENT", 64).SetLocalFieldIdx(0),
          TT24Field("ADVISER", 64).SetLocalFieldIdx(2).SetMultiValue(),
      },
      std::vector<TT24Field>{{"SHORT_NAME", 3}});
}

// One index of each kind that Oracle has.
inline TTableIndexesPtr SampleIndexes() {
  return TTableIndexesBuilder()
      .AddIndex("T_PK", "_ID", "", itString, true)
      .AddIndex("IX_T_C7", "SECTOR", "NVL(S7,'^A')", itString, false)
      .AddIndex("NIX_T_C9", "AMOUNT", "N9", itNumber, false)
      .AddIndex("IX_T_C3", "NAME", "U3", itString, true)
      .AddIndex("XML_T_C5", "TEXT", "/row/c5", itXmlString, false)
      .Build();
}

// A data source in which SECTOR is FBNK_SECTOR and every other table has SampleColumns. The user-defined
// field DUE is a date; it knows the type of no other.
class TSampleInfoProvider final : public IInfoProvider {
 public:
  std::string GetType(std::string_view aUDFName) override { return aUDFName == "DUE" ? "D" : ""; }
  TT24FieldsPtr GetTableFields(std::string_view aTableName) override {
    return aTableName == "FBNK_SECTOR" ? FSector : FOther;
  }
  std::string ExpandTableName(std::string_view aTableName) override {
    return std::string(aTableName == "SECTOR" ? "FBNK_SECTOR" : aTableName);
  }

 private:
  const TT24FieldsPtr FSector = std::make_shared<const TT24Fields>(
      std::vector<TT24Field>{{"_ID", 0}, {"RISK_CLASS", 2, ftInteger}, {"DESCRIPTION", 3, ftVarchar, "60"}});
  const TT24FieldsPtr FOther = SampleColumns();
};

}  // namespace dravik::test
