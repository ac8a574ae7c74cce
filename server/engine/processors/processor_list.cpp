#include "server/engine/processors/processor_list.h"

#include "server/engine/processors/dummy_processor.h"
#include "server/engine/processors/expanded_processor.h"
#include "server/engine/processors/flat_processor.h"
#include "server/model/t24_fields.h"

namespace dravik {
namespace {

TProcessorList::TRegistry::TFactory DummyFactory(std::chrono::milliseconds aSleepTime) {
  return [aSleepTime](const TProcessorSetting& setting) {
    return std::make_unique<TDummyFlatProcessor>(setting, aSleepTime);
  };
}

}  // namespace

TProcessorList::TProcessorList(TWorkerPool& aPool) : FPool(aPool) {
  Register("dummyflat", DummyFactory(std::chrono::milliseconds(0)));
  Register("dummyflat100", DummyFactory(std::chrono::milliseconds(100)));
}

std::unique_ptr<TAbstractProcessor> TProcessorList::Get(std::string_view aName, TAbstractConsumer& aConsumer,
                                                        IJobInfo& aJob) const {
  const TProcessorSetting setting{aJob, aConsumer, FPool};
  if (!aName.empty()) {
    const auto* factory = FProcessors.Find(aName);
    if (!factory) throw Exception("Invalid processor name ({})", aName);
    return (*factory)(setting);
  }
  const TT24Fields& fields = aJob.SelectedFields();
  if (fields.HasExpandedFields() || (aJob.IsAutoExpand() && fields.HasMultivalueFields())) {
    return std::make_unique<TExpandedProcessor>(setting);
  }
  return std::make_unique<TFlatProcessor>(setting);
}

}  // namespace dravik
