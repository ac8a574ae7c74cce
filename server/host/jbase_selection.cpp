#include "server/host/jbase_selection.h"

#include "platform/ascii.h"
#include "server/host/sql_builder_jbase.h"
#include "server/model/t24_fields.h"
#include "server/sql/naming.h"
#include "server/sql/sql_parser.h"

namespace dravik {
namespace {

constexpr int kNoRows = -1;

std::string AggField(const TField& aField, const TT24Fields& aTableFields) {
  const bool isStar = aField.FieldName() == "*";
  const TT24Field* column = isStar ? nullptr : aTableFields.FindByName(aField.FieldName());
  const std::string number = column ? FieldNumberOf(*column) : "0";
  if ((!isStar && !column) || (aField.FieldKind() == fkAggAvg && number == "0")) {
    throw EFieldNotFound("Field \"{}\" not found.", aField.FieldName());
  }
  return (aField.FieldKind() == fkAggSum ? 'S' : aField.FieldKind() == fkAggCnt ? 'C' : 'A') + number;
}

}  // namespace

void AddSelectionMembers(TRequest& aRequest, const IJobInfo& aJob, IInfoProvider& aInfo) {
  const TSQLBuilderJbase builder(aJob.GetSQL(), aInfo);
  const std::string where = builder.GetWhere();
  // Reporting tools write this to learn a table's columns; it must not cost a pass over the file.
  const bool selectsNothing = aJob.GetParsedSQL().SelectsNothing();
  aRequest.Add("Table", SQLToT24Name(aJob.GetTableName()))
      .Add("MaxRows", selectsNothing ? kNoRows : std::max(aJob.GetMaxRows(), 0))
      .Add("Where", selectsNothing ? "" : where)
      .Add("OrderBy", builder.GetOrderBy())
      .Add("UDF", builder.GetUDFInfo())
      .Add("SP", builder.GetSPInfo())
      .Add("Link", builder.GetLinkFieldsInfo())
      .Add("Eval", builder.GetEvalFieldsInfo())
      .Add("Company", aJob.GetDefaultCompany());
}

std::string BuildAggFields(const TSQLParser& aStatement, const TT24Fields& aTableFields) {
  aStatement.RefuseGrouping();
  std::vector<std::string> items;
  for (const TField& field : aStatement.Fields()) {
    if (field.IsAggregated()) {
      items.push_back(AggField(field, aTableFields));
    } else if (field.FieldKind() != fkConst) {
      throw EParserError("{} cannot be selected beside an aggregate", field.AsString());
    }
  }
  return Join(items, ",");
}

TConsumerRecord BuildAggregateRow(const TSQLParser& aStatement, const TT24Record& aValues) {
  TConsumerRecord row(aStatement.Fields().size());
  int aggregate = 0;
  for (const TField& field : aStatement.Fields()) {
    row.SetFieldValue(field.Index(),
                      field.IsAggregated() ? aValues.GetField(aggregate++).FText : field.ConstValue());
  }
  return row;
}

}  // namespace dravik
