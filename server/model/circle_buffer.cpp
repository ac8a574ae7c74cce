#include "server/model/circle_buffer.h"

#include "platform/error.h"

namespace dravik {

void TCircleBuffer::SetSize(int aSize) {
  if (aSize <= 0) throw Exception("Invalid size.");
  FBuffer.assign(aSize, '\0');
  FRead = FUnread = FSearched = 0;
}

void TCircleBuffer::Write(std::string_view aBytes) {
  if (aBytes.size() > FBuffer.size() - FUnread) throw Exception("The line buffer is full.");
  for (const char byte : aBytes) FBuffer[(FRead + FUnread++) % FBuffer.size()] = byte;
}

std::optional<std::string> TCircleBuffer::ReadString() {
  while (FSearched < FUnread && At(FSearched) != '\n') ++FSearched;
  if (FSearched == FUnread) return std::nullopt;

  std::string line;
  for (std::size_t offset = 0; offset < FSearched; ++offset) line += At(offset);
  if (line.ends_with('\r')) line.pop_back();
  FRead = (FRead + FSearched + 1) % FBuffer.size();
  FUnread -= FSearched + 1;
  FSearched = 0;
  return line;
}

}  // namespace dravik
