#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "server/engine/consumers/consumer.h"

namespace dravik {

class TConsumerList;

// Keeps the rows in memory, as texts, for a caller in the server's own process.
class TMemDSConsumer final : public TAbstractConsumer {
 public:
  // The name and the text of each column.
  using TRecord = std::vector<std::pair<std::string, std::string>>;

  // Raises Exception for a job with an outer statement.
  explicit TMemDSConsumer(IJobInfo& aJob);

  // The rows so far, in the order of their ordering numbers.
  std::vector<TRecord> Records() const;

 private:
  void ConsumeRecord(const TConsumerRecord& aRecord) override;

  const std::vector<std::string> FNames;
  mutable std::mutex FLock;  // guards FRecords
  std::multimap<std::pair<int, int>, TRecord> FRecords;
};

// As "MemDS".
void RegisterMemDSConsumer(TConsumerList& aConsumers);

}  // namespace dravik
