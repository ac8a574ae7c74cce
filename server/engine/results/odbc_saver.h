#pragma once

#include <cstddef>
#include <filesystem>
#include <stop_token>
#include <vector>

#include "platform/sqlite.h"
#include "server/engine/results/value_conversion.h"
#include "server/model/t24_fields.h"
#include "server/pipeline/consumer_record.h"

namespace dravik {

// One batch of rows, in a database in memory. Converting and encoding rows is what costs, so every processing
// thread fills batches of its own; appending a batch to the result file only copies the encoded rows. For one
// thread at a time.
class TODBCSaver {
 public:
  // aFields must outlive it.
  explicit TODBCSaver(const TT24Fields& aFields);

  void Save(const TConsumerRecord& aRecord);
  bool IsFull() const { return FRowCount >= kMaxRows || FTextBytes >= kMaxTextBytes; }
  // Appends the rows to a result file; a stop breaks that off with an error. Nothing but Clear may follow.
  void SaveTo(const std::filesystem::path& aFileName, const std::stop_token& aStop);
  // Empties a saved batch for new rows. It keeps its memory, which makes it much cheaper than a new one.
  void Clear();

 private:
  static constexpr int kMaxRows = 10'000;
  // Without it, the memory of a job would grow with the width of its rows.
  static constexpr std::size_t kMaxTextBytes = 8 << 20;

  void Bind(std::size_t aColumn, const TT24Field& aField, std::string_view aText);

  const std::span<const TT24Field> FFields;
  TSqliteDatabase FDB;
  TSqliteStatement FInsert;
  std::vector<TDateTimeBuffer> FDates;  // by column: a bound text must last until its row is inserted
  int FRowCount = 0;
  std::size_t FTextBytes = 0;
};

}  // namespace dravik
