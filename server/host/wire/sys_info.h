#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "server/model/record.h"

namespace dravik {

// How a host writes its records and lines.
struct TSysInfo {
  // From the reply to "getsysinfo": JSON, except that its strings may hold bytes that are not UTF-8. Raises
  // EAssertionFailed for marks that are missing or alike.
  static TSysInfo Parse(std::string_view aReply);

  std::string_view ItemMark() const { return FMarks ? std::string_view(FMarks->FIDM) : "\xFF"; }

  std::shared_ptr<const TT24Marks> FMarks;  // null for the bytes 0xFF to 0xFC
  std::string FSeparator = "\n";
};

}  // namespace dravik
