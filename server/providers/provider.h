#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "server/model/alias.h"
#include "server/model/info_provider.h"
#include "server/model/record_list.h"
#include "server/model/t24_fields.h"
#include "server/model/table_indexes.h"
#include "server/model/tables.h"

namespace dravik {

class IJobInfo;

struct EMissingSPFRecord : Exception {
  using Exception::Exception;
};
struct EInvalidCompanyCode : Exception {
  using Exception::Exception;
};

// Reads the T24 data of one data source for one user: it answers catalogue questions and runs at most one
// job. An empty aMnemonic stands for the default company. Connect and SetDefaultCompany come first;
// afterwards any thread may call.
class IProvider {
 public:
  virtual ~IProvider() = default;

  // Opens the way to the back end; raises its error, or EMissingSPFRecord when it is no T24 system. For a
  // caller that waits, as a service call does: this and all that it asks later wait on a back end that says
  // nothing no longer than a short bound.
  virtual void Connect() = 0;
  // As Connect, on the thread of a job whose stop calls Cancel: the back end may take the time that a busy
  // host needs, for the stop ends the wait.
  virtual void ConnectForJob() = 0;
  // Breaks off what this provider asks of its back end, now and for the rest of its life: for the provider
  // of one job, whose stop must reach its Connect too.
  virtual void Cancel() = 0;
  virtual void SetDefaultCompany(std::string_view aCompanyMnm) = 0;

  virtual const TAlias& GetAlias() const = 0;
  // For a job's statistics line.
  virtual std::string GetInfo() const = 0;
  virtual std::string GetDBProductName() const = 0;
  virtual std::string GetDBProductVersion() const = 0;
  virtual int GetDBMajorVersion() const = 0;
  virtual int GetDBMinorVersion() const = 0;

  // The company's own file for a generic name (F.CUSTOMER gives FBNK.CUSTOMER); other names stay.
  virtual std::string ExpandTableName(std::string_view aTableName, std::string_view aMnemonic) = 0;
  // [{"Name": ..., "Desc": ...}, ...]: that table, or for an empty name all that can be queried.
  virtual std::string GetTableList(std::string_view aTableName, std::string_view aTableType) = 0;
  // [{"Mnm": ..., "Name": ...}, ...]
  virtual std::string GetCompanyList() = 0;
  virtual TT24FieldsPtr GetTableFields(std::string_view aTableName, std::string_view aMnemonic) = 0;
  virtual TTableIndexesPtr GetTableIndexes(std::string_view aTableName, std::string_view aMnemonic) = 0;
  // {"Name": ..., "Fields": [...], "Indexes": [...]}
  virtual std::string GetTableFieldsAsJson(std::string_view aTableName, std::string_view aMnemonic) = 0;
  // What the builders of a query's columns and of its back-end text ask; the provider itself.
  virtual IInfoProvider& UDFInfo() = 0;

  // Parsed; null when there is none.
  virtual TT24RecordPtr GetRecord(std::string_view aTableName, std::string_view aId) = 0;
  virtual TT24Records GetRecords(std::string_view aTableName) = 0;

  // Selects and reads the job's records, and returns when the last one is with the job or the job has
  // stopped. A failure stops the job and is not raised.
  virtual void Execute(IJobInfo& aJob) = 0;
};

}  // namespace dravik
