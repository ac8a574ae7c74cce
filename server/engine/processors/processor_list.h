#pragma once

#include <memory>
#include <string_view>

#include "platform/factory_registry.h"
#include "server/engine/processors/processor.h"

namespace dravik {

// Chooses and makes the processor of a job. Filled at start-up; afterwards any thread may call Get.
class TProcessorList {
 public:
  using TRegistry = TFactoryRegistry<std::unique_ptr<TAbstractProcessor>(const TProcessorSetting&)>;

  // Knows "dummyflat" and "dummyflat100".
  explicit TProcessorList(TWorkerPool& aPool);

  void Register(std::string_view aName, TRegistry::TFactory aFactory) {
    FProcessors.Register(aName, std::move(aFactory));
  }

  // By name, which ignores case. For an empty name, the flat or the expanded one, as the job's columns need.
  std::unique_ptr<TAbstractProcessor> Get(std::string_view aName, TAbstractConsumer& aConsumer,
                                          IJobInfo& aJob) const;

 private:
  TWorkerPool& FPool;
  TRegistry FProcessors;
};

}  // namespace dravik
