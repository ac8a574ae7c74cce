#pragma once

#include <string>

#include "server/shell/components.h"
#include "tools/loadprobe/spu_search.h"

namespace dravik {

// Jobs that read one table and only count its rows, so that they measure the provider and the "SPU" pool.
class TTestJobs {
 public:
  // Registers the consumer "dummy", so there can be one for each aComponents.
  TTestJobs(TServerComponents& aComponents, std::string aAliasName, std::string aTable);

  // Runs one job to its end. Raises when it fails or is cancelled.
  TMeasurement Measure(int aSpuCount, int aRowLimit);

 private:
  TJobList& FJobList;
  const std::string FAliasName;
  const std::string FTable;
};

}  // namespace dravik
