#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/sql/tags.h"

namespace dravik {

struct TSelect;

enum TFieldKind { fkTableField, fkConst, fkAggSum, fkAggCnt, fkAggAvg, fkUDF, fkLink, fkEval, fkUnknown };

// "fkTableField" and so on.
std::string_view FieldKindName(TFieldKind aKind);

constexpr bool IsAggregateKind(TFieldKind aKind) {
  return aKind == fkAggSum || aKind == fkAggCnt || aKind == fkAggAvg;
}
// "sum", "count" or "avg", in any case.
bool IsAggregateName(std::string_view aName);
// The kinds that a jBASE host works out and sends behind the record's own fields.
constexpr bool IsDerivedKind(TFieldKind aKind) {
  return aKind == fkUDF || aKind == fkLink || aKind == fkEval;
}

// The pattern of the tags that pick a value: "2", or "n1" for -1.
inline constexpr std::string_view kNumberTag = R"(n?\d+)";

// One item of a select list, with the tags written on it: "EX", "n1" for -1, "C.50" and so on.
class TField : public TClassWithTags {
 public:
  TFieldKind FieldKind() const { return FFieldKind; }
  bool IsAggregated() const { return IsAggregateKind(FFieldKind); }
  // Upper-cased: the column or "*", an aggregate's argument, a link's last name, a user-defined field's name
  // without "@". For EVAL, its expression as written. Empty for a constant and for any other expression.
  const std::string& FieldName() const { return FFieldName; }
  // The name of the result column: upper-cased and unique. Empty for "*".
  const std::string& FieldAlias() const { return FFieldAlias; }
  const std::string& ConstValue() const { return FConstValue; }
  // The place in the select list, from 0.
  int Index() const { return FIndex; }
  // The item as written, but for its tags: they follow the expression behind "_$_", joined by "_", with a
  // "." as "_$$_". A link has no qualifier here, so that TLinkField can read it.
  const std::string& AsString() const { return FAsString; }
  // An aggregate that is only a part of its item, as in sum(A) / 2. It takes a database to work that out.
  bool IsFormula() const { return FIsFormula; }
  // Whether a tag turns one record into several rows.
  bool IsExpanded() const;
  // Whether a tag picks a value by its number.
  bool PicksValue() const;

 private:
  friend class TFieldReader;

  std::string FFieldName;
  std::string FFieldAlias;
  std::string FConstValue;
  std::string FAsString;
  TFieldKind FFieldKind = fkTableField;
  int FIndex = 0;
  bool FIsFormula = false;
};

using TFieldList = std::vector<TField>;

// One field for each item of the select list.
TFieldList ReadFields(const TSelect& aSelect);

}  // namespace dravik
