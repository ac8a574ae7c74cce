#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

// A reply of the component: 4 bytes of length and 1 of compression flag, for a compressed one 4 more of raw
// length (all big-endian), then the text or its LZ4 block. In the text the data lies between "&START&" and
// "&END&".
namespace dravik {

// The component has reported a failure, or its reply cannot be trusted.
struct EjBaseException : Exception {
  using Exception::Exception;
};

// Puts up to that many bytes into the buffer and gives their number; 0 at the end of the connection.
using TReadData = std::function<std::size_t(char*, std::size_t)>;

// The whole text of one frame. Memory is taken as the bytes arrive, not as they are announced.
std::string ReadFrame(const TReadData& aReadData);

// The data between the first start marker and the last end marker, without the line breaks that touch them.
std::string_view CutReply(std::string_view aText);

// Raises what follows "&ERROR&", or the host's error lines of a text with "&FAIL&".
void CheckResponseFlags(std::string_view aText);

// An empty text has no lines.
std::vector<std::string_view> SplitLines(std::string_view aText, std::string_view aSeparator);

}  // namespace dravik
