#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dravik {

// A ring of bytes of fixed size that cuts a stream into lines. For one thread at a time.
class TCircleBuffer {
 public:
  explicit TCircleBuffer(int aSize) { SetSize(aSize); }

  // Also empties the buffer.
  void SetSize(int aSize);
  // Raises when the bytes do not fit beside those that are still unread.
  void Write(std::string_view aBytes);
  // The next complete line, without its LF or CR LF.
  std::optional<std::string> ReadString();

 private:
  char At(std::size_t aOffset) const { return FBuffer[(FRead + aOffset) % FBuffer.size()]; }

  std::string FBuffer;
  std::size_t FRead = 0;      // where the next line starts
  std::size_t FUnread = 0;    // bytes from there
  std::size_t FSearched = 0;  // of those, the ones known to be no line feed
};

}  // namespace dravik
