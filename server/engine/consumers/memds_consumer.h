#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "server/engine/consumers/consumer.h"

namespace dravik {

class TConsumerList;

// Keeps the rows in memory, as texts, for a caller in the server's own process. Any client can name it, so
// it keeps only so much: a job whose rows would take more stops with a reason.
class TMemDSConsumer final : public TAbstractConsumer {
 public:
  // Of the names and texts, and of what each text costs besides.
  static constexpr std::size_t kMostBytes = 32 << 20;

  // The name and the text of each column.
  using TRecord = std::vector<std::pair<std::string, std::string>>;

  // Raises Exception for a job with an outer statement.
  explicit TMemDSConsumer(IJobInfo& aJob);

  // The rows so far, in the order of their ordering numbers.
  std::vector<TRecord> Records() const;
  void FreeWhatItHeld() override;

 private:
  void ConsumeRecord(const TConsumerRecord& aRecord) override;

  const std::vector<std::string> FNames;
  mutable std::mutex FLock;  // guards FRecords and FBytes
  std::size_t FBytes = 0;
  std::multimap<std::pair<int, int>, TRecord> FRecords;
};

// As "MemDS".
void RegisterMemDSConsumer(TConsumerList& aConsumers);

}  // namespace dravik
