#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/providers/sql_builder/sql_builder.h"
#include "server/sql/sql_parser.h"

namespace dravik {

// The rewriting that all databases share. It walks the parsed statement once, so text that it has written is
// never read again, and nothing of the client's reaches the database that the grammar has not accounted for.
class TSQLBuilderDirect : public ISQLBuilder {
 public:
  ISQLBuilder& SetSQL(std::string_view aSQL) final;
  ISQLBuilder& SetMaxRows(int aMaxRows) final;
  ISQLBuilder& SetTableName(std::string_view aTableName) final;
  ISQLBuilder& SetSchema(std::string_view aSchema) final;
  ISQLBuilder& SetFields(TT24FieldsPtr aFields) final;
  ISQLBuilder& SetIndexes(TTableIndexesPtr aIndexes) final;
  std::string Build() final;

 protected:
  // How a column's value is wanted.
  enum TReading { rdText, rdTyped, rdFloat };

  // The select list that gives a record's id and size.
  virtual std::string_view IdAndSize() const = 0;
  // The first value of a column other than the record id.
  virtual std::string FieldT24toDB(const TT24Field& aField, TReading aReading) const = 0;
  // Whether the record has an element that aXPath, an SQL literal, finds.
  virtual std::string Exists(std::string_view aXPath) const = 0;

  virtual std::string EmptyEqualIndexed(const TTableIndex& aIndex) const = 0;
  virtual std::string EmptyNotEqualIndexed(const TTableIndex& aIndex) const = 0;
  virtual std::string EmptyEqualNotIndexed(std::string_view aValue) const = 0;
  virtual std::string EmptyNotEqualNotIndexed(std::string_view aValue) const = 0;
  virtual std::string CompareIndexed(const TTableIndex& aIndex, std::string_view aOperator,
                                     std::string_view aText) const;

  // False for a name that the database knows as it stands.
  virtual bool IsFieldValid(std::string_view /*aName*/) const { return true; }
  virtual bool CanGroupByExtraction() const { return true; }
  virtual std::string Literal(std::string_view aText) const;
  // A column that the database knows by the name aName, read as aReading asks.
  virtual std::string DatabaseColumn(std::string_view aName, const TT24Field& /*aField*/,
                                     TReading /*aReading*/) const {
    return std::string(aName);
  }

  // What stands right of "/" in arithmetic, so that the quotient of two whole numbers keeps its fraction.
  virtual std::string Divisor(std::string aValue) const { return aValue; }

  // A limit of aRows, which is above 0, is made of what stands behind "select" and of a wrapping.
  virtual std::string TopClause(int /*aRows*/) const { return {}; }
  virtual std::string ApplyMaxRows(std::string aSQL, int /*aRows*/) const { return aSQL; }

  const TTableIndex* FindIndex(std::string_view aColumnName, TIndexType aType) const;

  // An XPath condition that picks the first value of a local field out of LOCAL.REF.
  static std::string LocalPlace(const TT24Field& aField);
  // aText as a literal of XQuery.
  static std::string XPathLiteral(std::string_view aText);

 private:
  // A column compared with a constant, whichever of the two the client wrote first.
  struct TComparison {
    const TExpression& FName;
    std::string_view FOperator;
    const TExpression& FValue;
  };

  const TSelect& Select() const { return FSQLParser->Select(); }
  void RefuseHostFields() const;
  std::string Compose(std::string_view aSelectList, std::string_view aSource, int aMaxRows) const;
  std::string BuildAggregate();
  std::string QualifiedTable() const;
  std::string GroupingSource();

  std::string ConvertValue(const TExpression& aExpression) const;
  std::string ConvertCondition(const TExpression& aExpression) const;
  std::string ConvertParts(const TExpression& aExpression, const TConvertor& aConvertor) const;
  std::string ConvertLikeUnlike(const TExpression& aLike) const;
  std::string ConvertInList(const TExpression& aIn) const;
  std::string ConvertBetween(const TExpression& aBetween) const;
  std::string ConvertComparison(const TComparison& aComparison) const;
  std::string ConvertEmptyCheck(const TComparison& aComparison) const;
  std::string ConvertFieldName(const TExpression& aName, TReading aReading) const;

  const TT24Field* FindColumn(const TExpression& aName) const;
  // As FindColumn, and also a column that the database knows by its name.
  const TT24Field* FindField(const TExpression& aName) const;
  const TT24Field* FindMultiValued(const TExpression& aName) const;
  // An index that holds the column as text.
  const TTableIndex* FindTextIndexOf(const TExpression& aName) const;
  const TTableIndex* FindIndexOf(const TExpression& aName, TIndexType aType) const;
  std::string AnyValueEquals(const TT24Field& aColumn, const TExpression& aValue) const;

  std::string FSql;
  std::string FSchema;
  std::string FTableName;
  int FMaxRows = 0;
  TT24FieldsPtr FFields = std::make_shared<const TT24Fields>();
  TTableIndexesPtr FIndexes;

  // Of the current Build.
  std::optional<TSQLParser> FSQLParser;
  std::vector<const TT24Field*> FGroupColumns;  // those that GroupingSource has named
};

}  // namespace dravik
