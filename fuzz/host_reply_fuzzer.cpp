#include <cstdint>
#include <cstdlib>

#include "platform/unicode.h"
#include "server/host/wire/reply.h"
#include "server/host/wire/sys_info.h"

namespace {

using namespace dravik;

// Takes the data for host information if it can be that, and for a batch of records in any case.
void Use(std::string_view aData) {
  TSysInfo host;
  try {
    host = TSysInfo::Parse(aData);
  } catch (const EAssertionFailed&) {
  }
  TT24Record record;
  for (const std::string_view line : SplitLines(aData, host.FSeparator)) {
    record.Parse({.FRecordType = rtJbase, .FContent = std::string(line), .FMarks = host.FMarks});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  std::string_view bytes(reinterpret_cast<const char*>(aData), aSize);
  try {
    const std::string text = ReadFrame([&](char* buffer, std::size_t size) {
      const std::size_t count = bytes.copy(buffer, size);
      bytes.remove_prefix(count);
      return count;
    });
    const std::string_view data = CutReply(text);
    CheckResponseFlags(data);
    Use(data);
  } catch (const Exception& error) {
    // A stop reason goes on to clients as JSON.
    if (!IsValidUtf8(error.what())) std::abort();
  }
  return 0;
}
