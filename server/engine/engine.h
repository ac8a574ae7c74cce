#pragma once

#include "server/engine/consumers/consumer_list.h"
#include "server/engine/jobs/job_list.h"
#include "server/engine/processors/processor_list.h"
#include "server/foundation/foundation.h"
#include "server/model/alias_list.h"
#include "server/pipeline/worker_pool.h"
#include "server/providers/provider_context.h"
#include "server/providers/provider_list.h"

namespace dravik {

// All that it takes to run queries: a server's data sources, pools, registries and jobs, made in order and
// ended in reverse. The consumers "odbc", "jdbc" and "MemDS" and the processors "dummyflat" and
// "dummyflat100" are registered; the host registers the providers before the first job.
//
// aFoundation, and whatever the registered factories refer to, must outlive the engine. Every job and
// provider that it gave out must be let go before it ends.
class TEngine {
 public:
  explicit TEngine(TFoundation& aFoundation);

  TAliasList& AliasList() { return FAliasList; }
  TProviderContext& ProviderContext() { return FProviderContext; }
  TProviderList& ProviderList() { return FProviderList; }
  TConsumerList& ConsumerList() { return FConsumerList; }
  TProcessorList& ProcessorList() { return FProcessorList; }
  TJobList& JobList() { return FJobList; }
  TWorkerPool& SPUPool() { return FSPUPool; }
  TWorkerPool& ProcessorPool() { return FProcessorPool; }

 private:
  TAliasList FAliasList;
  TWorkerPool FSPUPool;
  TWorkerPool FProcessorPool;
  TProviderContext FProviderContext;
  TProviderList FProviderList;
  TConsumerList FConsumerList;
  TProcessorList FProcessorList;
  TJobList FJobList;  // ends first, which cancels the jobs that still run
};

}  // namespace dravik
