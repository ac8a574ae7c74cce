#include "server/engine/engine.h"

#include "server/engine/consumers/memds_consumer.h"
#include "server/engine/consumers/odbc_consumer.h"

namespace dravik {

TEngine::TEngine(TFoundation& aFoundation)
    : FAliasList(aFoundation.ServerConfig().ConfigFolder(), &aFoundation.FileWatch()),
      FSPUPool("SPU", aFoundation.EventBus()),
      FProcessorPool("Processor", aFoundation.EventBus()),
      FProviderContext(aFoundation.ServerConfig(), FSPUPool),
      FProviderList(FAliasList, FProviderContext),
      FProcessorList(FProcessorPool),
      FJobList(aFoundation, FProviderList, FConsumerList, FProcessorList) {
  RegisterODBCConsumers(FConsumerList, aFoundation.ServerConfig());
  RegisterMemDSConsumer(FConsumerList);
}

}  // namespace dravik
