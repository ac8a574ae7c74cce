#include "server/host/wire/reply.h"

#include <lz4.h>

#include <algorithm>
#include <cstdint>

#include "platform/number_text.h"
#include "platform/regex.h"
#include "platform/unicode.h"
#include "server/foundation/logger.h"

namespace dravik {
namespace {

constexpr std::string_view kStartFlag = "&START&";
constexpr std::string_view kEndFlag = "&END&";
constexpr std::string_view kErrorFlag = "&ERROR&";
constexpr std::string_view kFailureFlag = "&FAIL&";
constexpr std::string_view kLineBreaks = "\r\n";

constexpr std::uint32_t kLongestReply = 1U << 30;
constexpr std::size_t kFirstBufferSize = 256 << 10;
// No byte of an LZ4 block stands for more than this many.
constexpr std::size_t kBestLz4Ratio = 255;

// Fewer only when the connection has ended.
std::string ReadBytes(const TReadData& aReadData, std::size_t aCount) {
  std::string bytes;
  std::size_t filled = 0;
  while (filled < aCount) {
    if (filled == bytes.size()) bytes.resize(std::min(aCount, std::max(kFirstBufferSize, 2 * filled)));
    const std::size_t count = aReadData(bytes.data() + filled, bytes.size() - filled);
    if (count == 0) break;
    filled += count;
  }
  bytes.resize(filled);
  return bytes;
}

std::size_t ReadLength(const TReadData& aReadData) {
  const std::string bytes = ReadBytes(aReadData, sizeof(std::uint32_t));
  if (bytes.size() < sizeof(std::uint32_t)) throw EAssertionFailed("Invalid ReadInt()");
  std::uint32_t length = 0;
  for (const char byte : bytes) length = length << 8 | static_cast<unsigned char>(byte);
  if (length > kLongestReply) {
    throw EjBaseException("The reply announces a length of {} bytes.", static_cast<std::int32_t>(length));
  }
  return length;
}

bool ReadFlag(const TReadData& aReadData) {
  const std::string byte = ReadBytes(aReadData, 1);
  if (byte.empty()) throw EAssertionFailed("Invalid ReadByte");
  return byte[0] != 0;
}

std::string Decompress(std::string_view aBlock, std::size_t aRawLength) {
  if (aBlock.empty() && aRawLength == 0) return {};
  if (aRawLength / kBestLz4Ratio <= aBlock.size()) {
    std::string text(aRawLength, '\0');
    const auto size = static_cast<int>(aRawLength);
    if (LZ4_decompress_safe(aBlock.data(), text.data(), static_cast<int>(aBlock.size()), size) == size)
      return text;
  }
  throw EjBaseException("The reply does not decompress to its {} bytes.", aRawLength);
}

std::string Counted(std::size_t aCount) {
  return FormatNumber(static_cast<double>(aCount), 0);
}

// A host's own messages are in its own character set, and may hold marks.
std::string Readable(std::string_view aText) {
  return IsValidUtf8(aText) ? std::string(aText) : Windows1252ToUtf8(aText);
}

}  // namespace

std::string ReadFrame(const TReadData& aReadData) {
  const std::size_t length = ReadLength(aReadData);
  const bool isCompressed = ReadFlag(aReadData);
  const std::size_t rawLength = isCompressed ? ReadLength(aReadData) : length;
  std::string payload = ReadBytes(aReadData, length);
  if (payload.size() < length) {
    throw EjBaseException("The connection closed after {} of the reply's {} bytes.", payload.size(), length);
  }
  if (!isCompressed) {
    Logger().Log(llDebug, "{} bytes received", Counted(length));
    return payload;
  }
  std::string text = Decompress(payload, rawLength);
  Logger().Log(llDebug, "{} -> {} bytes received", Counted(length), Counted(rawLength));
  return text;
}

std::string_view CutReply(std::string_view aText) {
  if (const std::size_t start = aText.find(kStartFlag); start != std::string_view::npos) {
    aText.remove_prefix(start + kStartFlag.size());
    aText.remove_prefix(std::min(aText.find_first_not_of(kLineBreaks), aText.size()));
  }
  if (const std::size_t end = aText.rfind(kEndFlag); end != std::string_view::npos) {
    aText = aText.substr(0, end);
    aText = aText.substr(0, aText.find_last_not_of(kLineBreaks) + 1);
  }
  return aText;
}

void CheckResponseFlags(std::string_view aText) {
  if (const std::size_t flag = aText.find(kErrorFlag); flag != std::string_view::npos) {
    throw EjBaseException(Readable(aText.substr(std::min(flag + kErrorFlag.size() + 1, aText.size()))));
  }
  if (aText.find(kFailureFlag) != std::string_view::npos) {
    static const TRegex kHostError(R"(\*\* Error.*\*\*.*\n.*)", roIgnoreCase);
    const std::string text = Readable(aText);
    const std::optional<TRegexMatch> match = kHostError.Match(text);
    throw EjBaseException(match ? std::string(match->Group(0)) : text);
  }
}

std::vector<std::string_view> SplitLines(std::string_view aText, std::string_view aSeparator) {
  std::vector<std::string_view> lines;
  while (!aText.empty()) {
    const std::string_view line = aText.substr(0, aText.find(aSeparator));
    lines.push_back(line);
    aText.remove_prefix(std::min(line.size() + aSeparator.size(), aText.size()));
  }
  return lines;
}

}  // namespace dravik
