#include "tests/support/relational/procedures.h"

#define ZLIB_CONST
#include <zlib.h>

#include "platform/ascii.h"
#include "platform/cipher.h"
#include "tests/support/relational/dialect.h"

namespace dravik::test {
namespace {

void Select(const std::string& aJob, const std::string& aStatement, int aBatchSize,
            TSqliteDatabase& aDatabase) {
  TSqliteStatement selection =
      aDatabase.Prepare(TranslateToSqlite(TDialect::dOracle, FromBase64(aStatement).value()));
  std::vector<std::vector<std::string>> batches;
  for (int count = 0; selection.Step(); ++count) {
    if (count % aBatchSize == 0) batches.emplace_back();
    batches.back().emplace_back(selection.Text(0));
  }
  for (int first = 0; const auto& ids : batches) {
    aDatabase.Execute(fmt::format("insert into T24.F_QX_TEMP (id, idlist) values ('{}-{}', {})", aJob, first,
                                  QuotedStr(Join(ids, ","))));
    first += aBatchSize;
  }
}

// The procedure handles a record as text, in which a mark is no character.
std::string AsText(std::string aRecord) {
  for (const char* mark : {"\xFE", "\xFD", "þ"}) aRecord = ReplaceAll(aRecord, mark, "\xEF\xBF\xBD");
  return aRecord;
}

void Prepare(const std::string& aBatch, const std::string& aTable, const std::string& aType,
             TSqliteDatabase& aDatabase) {
  TSqliteStatement batch =
      aDatabase.Prepare("select idlist from T24.F_QX_TEMP where id = " + QuotedStr(aBatch));
  if (!batch.Step()) return;
  TSqliteStatement record =
      aDatabase.Prepare(fmt::format("select XMLRECORD from T24.{} where RECID = ?", QuotedStr(aTable, '"')));
  // A record that is gone since the selection takes its id out of the list.
  std::vector<std::string> ids;
  std::vector<std::string> records;
  for (const std::string_view id : Split(batch.Text(0), ',')) {
    record.BindText(1, id);
    if (record.Step()) {
      ids.emplace_back(id);
      records.emplace_back(record.Text(0));
    }
    record.Reset();
  }
  const std::string joined = Join(records, std::string_view("\0", 1));
  aDatabase.Execute(fmt::format(
      "update T24.F_QX_TEMP set idlist = {}, records = x'{}' where id = {}", QuotedStr(Join(ids, ",")),
      ToHex(Gzip(aType.starts_with('X') ? joined : AsText(joined))), QuotedStr(aBatch)));
}

}  // namespace

void CallProcedure(const std::vector<std::string>& aCall, TSqliteDatabase& aDatabase) {
  if (aCall.size() == 4 && aCall[0] == "qx_select")
    return Select(aCall[1], aCall[2], std::stoi(aCall[3]), aDatabase);
  if (aCall.size() == 4 && aCall[0] == "qx_prepare") return Prepare(aCall[1], aCall[2], aCall[3], aDatabase);
  throw Exception("PLS-00201: identifier '{}' must be declared", aCall.at(0));
}

std::string Gzip(std::string_view aBytes) {
  z_stream stream = {};
  deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string packed(deflateBound(&stream, aBytes.size()), '\0');
  stream.next_in = reinterpret_cast<const Bytef*>(aBytes.data());
  stream.avail_in = static_cast<uInt>(aBytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

}  // namespace dravik::test
