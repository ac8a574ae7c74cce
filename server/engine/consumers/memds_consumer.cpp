#include "server/engine/consumers/memds_consumer.h"

#include "server/engine/consumers/consumer_list.h"
#include "server/model/t24_fields.h"

namespace dravik {

TMemDSConsumer::TMemDSConsumer(IJobInfo& aJob)
    : TAbstractConsumer(aJob), FNames(aJob.SelectedFields().Names()) {
  // The outer statement runs over a result file, which this consumer does not write: its rows would be the
  // inner ones.
  if (!aJob.GetFilterQuery().empty())
    throw Exception("The consumer MemDS does not run an outer statement; select from the table itself");
}

namespace {

// A block of the heap: its header and its alignment.
constexpr std::size_t kBlock = 16;

std::size_t HeapCost(std::size_t aBytes) {
  return (aBytes + 2 * kBlock - 1) / kBlock * kBlock;
}

// A string, and its block once it is too long to be kept inside the string itself.
std::size_t TextCost(const std::string& aText) {
  constexpr std::size_t kInPlace = 15;
  return sizeof(std::string) + (aText.size() > kInPlace ? HeapCost(aText.size() + 1) : 0);
}

}  // namespace

void TMemDSConsumer::ConsumeRecord(const TConsumerRecord& aRecord) {
  // A row's node in the map holds its ordering numbers and its list of columns.
  constexpr std::size_t kNode = 64;
  TRecord record;
  record.reserve(FNames.size());
  std::size_t bytes = HeapCost(kNode) + HeapCost(FNames.size() * sizeof(TRecord::value_type));
  for (std::size_t column = 0; column < FNames.size(); ++column) {
    record.emplace_back(FNames[column], aRecord.Data().at(column).Value());
    bytes += TextCost(record.back().first) + TextCost(record.back().second) - 2 * sizeof(std::string);
  }
  const std::lock_guard lock(FLock);
  if (FBytes + bytes > kMostBytes) {
    throw Exception("The consumer MemDS keeps at most {} MB of rows in the server's memory",
                    kMostBytes >> 20);
  }
  FBytes += bytes;
  FRecords.emplace(std::pair(aRecord.GetIndex1(), aRecord.GetIndex2()), std::move(record));
}

void TMemDSConsumer::FreeWhatItHeld() {
  decltype(FRecords) records;
  const std::lock_guard lock(FLock);
  records.swap(FRecords);
  FBytes = 0;
}

std::vector<TMemDSConsumer::TRecord> TMemDSConsumer::Records() const {
  std::vector<TRecord> records;
  const std::lock_guard lock(FLock);
  for (const auto& [order, record] : FRecords) records.push_back(record);
  return records;
}

void RegisterMemDSConsumer(TConsumerList& aConsumers) {
  for (const std::string_view name : {"MemDS", "MemDS_realtime"}) {
    aConsumers.Register(name, [](IJobInfo& job) { return std::make_unique<TMemDSConsumer>(job); });
  }
}

}  // namespace dravik
