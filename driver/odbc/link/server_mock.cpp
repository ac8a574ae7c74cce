#include "driver/odbc/link/server_mock.h"

#include <fcntl.h>

#include "platform/files.h"
#include "platform/program.h"
#include "protocol/connection_text.h"
#include "server/foundation/string_utils.h"

namespace dravik::driver {
namespace {

// The table's name comes from SQL text and must not lead into another folder.
std::filesystem::path PreparedFileName(const std::string& aTableName, std::string_view aSuffix) {
  return std::filesystem::path(aTableName + std::string(aSuffix)).filename();
}

// A missing source leaves the copy empty, which then fails as a file without a table.
void CopyInto(TFile aTarget, const std::filesystem::path& aSource) {
  if (exists(aSource)) aTarget.Write(ReadFile(aSource));
  aTarget.Close();
}

}  // namespace

TConnectAnswer TServerMock::Connect(const std::string& /*aAddress*/, const std::string& aConnectionText) {
  const auto setting = [&](std::string_view aName, int aDefault) {
    return TextToIntDef(GetNamedValue(aConnectionText, aName), aDefault);
  };
  const std::lock_guard lock(FLock);
  FFileCount = setting("fc", 1);
  FSleepTime = std::chrono::milliseconds(setting("sleep", 0));
  FBatchSize = setting("batch", 1);
  FFiles = std::make_unique<TDravikFiles>();
  return {++FSessionId, "T24 Mock", "1.0", 1, 0};
}

std::filesystem::path TServerMock::GetTableFields(TSessionId /*aSessionId*/, const std::string& aTableName) {
  const std::filesystem::path name = PreparedFileName(aTableName, "_fields.db3");
  std::filesystem::path copy = SystemTempFolder() / name;
  if (auto target = TFile::CreateExclusive(copy)) CopyInto(std::move(*target), name);
  return copy;
}

TExecuteAnswer TServerMock::Execute(TSessionId /*aSessionId*/, const std::string& aSQL,
                                    std::int32_t /*aMaxRows*/) {
  const std::lock_guard lock(FLock);
  FTableName = RegExGroup(aSQL + "\r", R"(.*\sFROM\s(\S+)\s.*)", 1);
  FLastBatch = TClock::now();
  return {++FJobId, true};
}

TJobStatusAnswer TServerMock::GetJobStatus(TSessionId /*aSessionId*/, std::int32_t /*aJobId*/) {
  const std::lock_guard lock(FLock);
  if (IsBatchDue()) MakeBatch();
  return {.FStatus = FFileCount > 0 ? TJobStatusAnswer::kRunning : TJobStatusAnswer::kFinished,
          .FFileName = FFiles->NextFile().value_or(""),
          .FIsLocal = true,
          .FTableName = FTableName};
}

bool TServerMock::IsBatchDue() const {
  return FFileCount > 0 && (FSleepTime.count() == 0 || TClock::now() - FLastBatch > FSleepTime);
}

void TServerMock::MakeBatch() {
  for (int i = 0; i < FBatchSize; ++i) {
    TOwnedFile copy = CreateUniqueFile(SystemTempFolder(), "tmp", ".tmp");
    CopyInto(TFile(copy.Path(), O_WRONLY), "db3" / PreparedFileName(FTableName, ".db3"));
    FFiles->AddFile(copy.Release());
  }
  FLastBatch = TClock::now();
  --FFileCount;
  FFiles->Release();
}

}  // namespace dravik::driver
