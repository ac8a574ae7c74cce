#pragma once

#include "protocol/services/admin_service.h"
#include "server/shell/components.h"

namespace dravik {

// The administration service, for callers whose credentials have been checked. Safe to call from any thread.
class TAdminImpl final : public IDrvAdminService {
 public:
  explicit TAdminImpl(TServerComponents& aComponents) : FComponents(aComponents) {}

  TUpdateOutcome DataSourceUpdate(const TDataSourceRecord& aRecord) override;
  TAdminOutcome DataSourceRename(const std::string& aOldName, const std::string& aNewName) override;
  TAdminOutcome DataSourceDelete(const std::string& aName) override;
  TActivityRecords RetrieveActivity() override;
  void CancelQuery(std::int32_t aId) override;
  TDataSourceRecords GetDataSourceList() override;
  TAdminOutcome TestDataSource(const TDataSourceRecord& aRecord) override;

 private:
  TServerComponents& FComponents;
};

}  // namespace dravik
