#include "server/providers/sql_builder/sql_builder_oracle.h"

#include "platform/ascii.h"

namespace dravik {
namespace {

// What T24's function-based indexes hold for an empty field, since Oracle does not index NULL.
constexpr std::string_view kEmptyKey = "'^A'";

// The text of the element that an XML index covers, seen from the row.
std::string IndexedText(const TTableIndex& aIndex) {
  return ReplaceAll(aIndex.FExpression, "/row/", "") + "/text()";
}

// The form in which Oracle uses an XML index.
std::string XmlExists(std::string_view aCondition) {
  return fmt::format("xmlexists({} PASSING XMLRECORD AS \"xmlrecvar\")",
                     QuotedStr(fmt::format("$xmlrecvar/row[{}]", aCondition)));
}

}  // namespace

std::string TSQLBuilderOracle::FieldT24toDB(const TT24Field& aField, TReading aReading) const {
  const std::string value = fmt::format("EXTRACTVALUE(t.XMLRECORD,'/row/c{}[{}]')", aField.Index(),
                                        aField.IsLocalField() ? LocalPlace(aField) : "1");
  const bool isNumber = aField.FieldType() == ftInteger || aField.FieldType() == ftFloat;
  return isNumber && aReading != rdText ? fmt::format("TO_NUMBER({})", value) : value;
}

std::string TSQLBuilderOracle::Exists(std::string_view aXPath) const {
  return fmt::format("XMLExists({} PASSING t.XMLRECORD)", aXPath);
}

std::string TSQLBuilderOracle::EmptyEqualIndexed(const TTableIndex& aIndex) const {
  if (aIndex.FIndexType != itXmlString) return fmt::format("{} = {}", aIndex.FExpression, kEmptyKey);
  return XmlExists(fmt::format("{0}=\"\" or fn:not({0})", IndexedText(aIndex)));
}

std::string TSQLBuilderOracle::EmptyNotEqualIndexed(const TTableIndex& aIndex) const {
  if (aIndex.FIndexType != itXmlString)
    return fmt::format("({0} < {1} or {0} > {1})", aIndex.FExpression, kEmptyKey);
  return XmlExists(fmt::format("{0}!=\"\" or {0}", IndexedText(aIndex)));
}

std::string TSQLBuilderOracle::EmptyEqualNotIndexed(std::string_view aValue) const {
  return fmt::format("{} is null", aValue);
}

std::string TSQLBuilderOracle::EmptyNotEqualNotIndexed(std::string_view aValue) const {
  return fmt::format("not({} is null)", aValue);
}

std::string TSQLBuilderOracle::CompareIndexed(const TTableIndex& aIndex, std::string_view aOperator,
                                              std::string_view aText) const {
  if (aIndex.FIndexType != itXmlString) return TSQLBuilderDirect::CompareIndexed(aIndex, aOperator, aText);
  const std::string text = IndexedText(aIndex);
  const std::string condition =
      fmt::format("{}{}{}", text, aOperator == "<>" ? "!=" : aOperator, XPathLiteral(aText));
  // An empty field has no element, so where the comparison holds for the empty text that has to be added.
  const bool holdsForEmpty = aText.empty() ? aOperator.ends_with('=') : aOperator.starts_with('<');
  return XmlExists(holdsForEmpty ? fmt::format("{} or fn:not({})", condition, text) : condition);
}

std::string TSQLBuilderOracle::ApplyMaxRows(std::string aSQL, int aRows) const {
  return fmt::format("select * from ({}) where rownum <= {} order by rownum", aSQL, aRows);
}

std::string_view TSQLBuilderOracleXML::IdAndSize() const {
  return "t.recid, lengthb(to_char(dbms_lob.substr(t.xmlrecord.getclobval(), 2000, 1))) + "
         "nvl(lengthb(to_char(dbms_lob.substr(t.xmlrecord.getclobval(), 2000, 2001))),0)";
}

std::string_view TSQLBuilderOracleBLOB::IdAndSize() const {
  return "t.recid, length(t.xmlrecord)";
}

}  // namespace dravik
