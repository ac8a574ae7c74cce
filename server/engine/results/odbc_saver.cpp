#include "server/engine/results/odbc_saver.h"

#include "server/engine/results/result_file.h"

namespace dravik {
namespace {

TSqliteDatabase NewBatchDatabase(const TT24Fields& aFields) {
  TSqliteDatabase database = OpenScratchDatabase();
  database.Execute(CreateTableSQL(aFields));
  database.Execute("begin");
  return database;
}

}  // namespace

TODBCSaver::TODBCSaver(const TT24Fields& aFields)
    : FFields(aFields.AsList()),
      FDB(NewBatchDatabase(aFields)),
      FInsert(FDB.Prepare(InsertRowSQL(aFields))),
      FDates(FFields.size()) {}

void TODBCSaver::Save(const TConsumerRecord& aRecord) {
  const std::vector<TRecordItem>& items = aRecord.Data();
  if (items.size() != FFields.size()) {
    throw Exception("A row has {} columns instead of {}.", items.size(), FFields.size());
  }
  for (std::size_t column = 0; column < items.size(); ++column)
    Bind(column, FFields[column], items[column].Value());
  const auto count = static_cast<int>(items.size());
  FInsert.BindInteger(count + 1, aRecord.GetIndex1());
  FInsert.BindInteger(count + 2, aRecord.GetIndex2());
  FInsert.Run();
  ++FRowCount;
}

void TODBCSaver::Bind(std::size_t aColumn, const TT24Field& aField, std::string_view aText) {
  const int parameter = static_cast<int>(aColumn) + 1;
  if (aText.empty()) return FInsert.BindNull(parameter);
  switch (aField.FieldType()) {
    case ftVarchar:
      if (aField.IsCutToSize()) aText = FirstCharacters(aText, static_cast<std::size_t>(aField.ColumnSize()));
      FTextBytes += aText.size();
      return FInsert.BindTextInPlace(parameter, aText);
    case ftInteger:
      if (const auto number = TextToInteger(aText)) return FInsert.BindInteger(parameter, *number);
      break;
    case ftFloat:
      if (const auto number = TextToFloat(aText)) return FInsert.BindFloat(parameter, *number);
      break;
    case ftDate:
    case ftDateTime:
      if (const auto date = T24TextToDateTime(aText, aField.FieldType() == ftDateTime, FDates[aColumn])) {
        return FInsert.BindTextInPlace(parameter, *date);
      }
      break;
  }
  FInsert.BindNull(parameter);
}

void TODBCSaver::SaveTo(const std::filesystem::path& aFileName, const std::stop_token& aStop) {
  // A slow disk must not hold up a cancel; a stopped job hands out no file, whatever state it is in.
  const TInterruptOnStop interrupt(FDB, aStop);
  FDB.Execute("commit");
  AttachResult(FDB, aFileName);
  FDB.Execute("insert into res.Data select * from main.Data; detach database res");
}

void TODBCSaver::Clear() {
  FDB.Execute("delete from Data; begin");
  FRowCount = 0;
  FTextBytes = 0;
}

}  // namespace dravik
