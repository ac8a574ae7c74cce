#include "server/engine/consumers/consumer_list.h"

#include <string>

namespace dravik {

std::unique_ptr<TAbstractConsumer> TConsumerList::Get(std::string_view aName, IJobInfo& aJob) const {
  const bool isPlain = aJob.IsSorted() || !aJob.GetFilterQuery().empty() || SameText(aName, "dummy");
  const auto* factory = FConsumers.Find(std::string(aName) + (isPlain ? "" : "_realtime"));
  if (!factory) throw Exception("Invalid consumer name ({})", aName);
  // An unknown column is the error of whoever makes the job, whatever the consumer.
  aJob.SelectedFields();
  return (*factory)(aJob);
}

}  // namespace dravik
