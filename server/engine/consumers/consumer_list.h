#pragma once

#include <memory>
#include <string_view>

#include "platform/factory_registry.h"
#include "server/engine/consumers/consumer.h"

namespace dravik {

// The kinds of consumer by name, which ignores case. Filled at start-up; afterwards any thread may call Get.
class TConsumerList {
 public:
  using TRegistry = TFactoryRegistry<std::unique_ptr<TAbstractConsumer>(IJobInfo&)>;

  void Register(std::string_view aName, TRegistry::TFactory aFactory) {
    FConsumers.Register(aName, std::move(aFactory));
  }

  // A new consumer for the client type aName. A job whose rows could be handed out as they come (it is not
  // sorted and has no outer statement) gets the one registered as "<aName>_realtime"; "dummy" is exempt.
  std::unique_ptr<TAbstractConsumer> Get(std::string_view aName, IJobInfo& aJob) const;

 private:
  TRegistry FConsumers;
};

}  // namespace dravik
