#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/sql/field.h"

namespace dravik {

enum TFieldType { ftVarchar, ftInteger, ftFloat, ftDate, ftDateTime };

// How a value of the column is bound in a result file. sfCurrency has four decimal places.
enum TSQLiteFieldType { sfUtf8, sfInt64, sfCurrency, sfDate };

// One column of a table or of a query's result. A plain value: a copy is a clone.
class TT24Field {
 public:
  // A text column of size 35 that stands for nothing yet.
  TT24Field() = default;
  // A data column. aSize is a number for text and a format for dates; empty gives the type's own.
  TT24Field(std::string aName, int aIndex, TFieldType aType = ftVarchar, std::string_view aSize = {});

  // In SQL form: OPEN_DATE, _ID. In a query's list, the alias.
  const std::string& Name() const { return FName; }
  TT24Field& SetName(std::string aName);

  // The field number in the record; 0 is the record id, -1 no field at all.
  int Index() const { return FIndex; }
  TT24Field& SetIndex(int aIndex);

  // The column of an aggregate has the kind of its argument.
  TFieldKind FieldKind() const { return FFieldKind; }
  TT24Field& SetFieldKind(TFieldKind aKind);
  bool IsDataField() const { return FFieldKind == fkTableField; }
  bool IsAggregate() const { return IsAggregateKind(FFieldKind); }

  const std::string& ConstValue() const { return FConstValue; }
  // Makes this a constant column, of the type that the value suggests.
  TT24Field& SetConstValue(std::string aValue);

  bool IsMultiValue() const { return FIsMultiValue; }
  TT24Field& SetMultiValue(bool aIsMultiValue = true);

  // A local field is value LocalFieldIdx (from 0) of the field LOCAL.REF, whose number Index is.
  bool IsLocalField() const { return FLocalFieldIdx.has_value(); }
  int LocalFieldIdx() const { return FLocalFieldIdx.value_or(-1); }
  TT24Field& SetLocalFieldIdx(int aLocalFieldIdx);

  // What the query's tags ask for. A number is 0 for the whole and -1 for the last.
  bool ExpandRecord() const { return FExpandRecord; }
  bool ExpandValues() const { return FExpandValues; }
  bool ExpandSubvalues() const { return FExpandSubvalues; }
  bool IsValueNumber() const { return FIsValueNumber; }
  bool IsSubValueNumber() const { return FIsSubValueNumber; }
  int ValueNumber() const { return FValueNumber; }
  int SubValueNumber() const { return FSubValueNumber; }

  // Takes a selected field's alias and tags, and the type of its aggregate.
  TT24Field& UpdateFromParser(const TField& aField);
  // Applies one of the tags C.n, F, I, D and D.format, if there is one.
  void ApplyTypeTag(const TClassWithTags& aTags);

  TFieldType FieldType() const { return FFieldType; }
  // "VARCHAR", "INTEGER", "FLOAT", "DATE" or "DATETIME".
  std::string_view TypeName() const;
  const std::string& Size() const { return FSize; }
  TT24Field& SetType(TFieldType aType, std::string_view aSize = {});

  // For text, in characters; 0 when Size is not a number. For a column of several values, the size of each.
  int ColumnSize() const { return FColumnSize; }
  // Whether the column shows a multi-valued field whole, all its values joined. Its size bounds one value, so
  // such a column is declared as long text and its values are never cut.
  bool HoldsSeveralValues() const;
  // Whether a value of the column is cut to ColumnSize characters.
  bool IsCutToSize() const { return FFieldType == ftVarchar && FColumnSize > 0 && !HoldsSeveralValues(); }
  // These three are -1 where they do not apply.
  int DecimalDigits() const;
  int NumPrecRadix() const;
  int CharOctetLength() const;
  int JavaDataType() const;
  // As a result file declares the column: "character(35)", "text", "integer", "float", "date", "datetime".
  std::string SQLiteType() const;
  TSQLiteFieldType SQLiteFieldType() const;

  std::string ToString() const;

 private:
  void ApplyAggregate(const TField& aField);
  void ApplyTags(TClassWithTags aTags);

  std::string FName;
  std::string FSize = "35";
  std::string FConstValue;
  TFieldKind FFieldKind = fkUnknown;
  TFieldType FFieldType = ftVarchar;
  int FIndex = -1;
  int FColumnSize = 35;
  int FValueNumber = 0;
  int FSubValueNumber = 0;
  std::optional<int> FLocalFieldIdx;
  bool FIsMultiValue = false;
  bool FExpandRecord = false;
  bool FExpandValues = false;
  bool FExpandSubvalues = false;
  bool FIsValueNumber = false;
  bool FIsSubValueNumber = false;
};

}  // namespace dravik
