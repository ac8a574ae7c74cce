#include "protocol/http/socket_stream.h"

#include <algorithm>

namespace dravik {

TSocket::TTime TPatience::Left() {
  if (!FDeadline) Start(TClock::now());
  return std::max(std::chrono::ceil<TSocket::TTime>(*FDeadline - TClock::now()), TSocket::TTime::zero());
}

void TPatience::Moved(std::size_t aBytes) {
  if (FBytesPerSecond == 0) {
    FDeadline.reset();
    return;
  }
  const std::chrono::microseconds earned(std::uint64_t{aBytes} * 1'000'000 / FBytesPerSecond);
  const TClock::time_point now = TClock::now();
  FDeadline = now + std::min<TClock::duration>(std::max(*FDeadline - now, {}) + earned, FAllowance);
}

TSocketStream::TSocketStream(TSocket aSocket, TPatience aReading, TPatience aWriting, std::stop_token aStop)
    : FSocket(std::move(aSocket)), FReading(aReading), FWriting(aWriting), FStop(std::move(aStop)) {}

ssize_t TSocketStream::read(char* aBuffer, size_t aSize) try {
  if (FInputSize >= FInputLimit) throw Exception("The request is too large.");
  if (FUnread.empty()) {
    FUnread = {FBuffer.data(), FSocket.Read(FBuffer.data(), FBuffer.size(), FStop, FReading.Left())};
    FReading.Moved(FUnread.size());
  }
  const std::size_t count = FUnread.copy(aBuffer, aSize);
  FUnread.remove_prefix(count);
  FInputSize += count;
  return static_cast<ssize_t>(count);
} catch (const Exception& error) {
  FFailure = error.what();
  return -1;
}

ssize_t TSocketStream::write(const char* aBytes, size_t aSize) try {
  // In pieces, so that the peer's pace is judged as it goes.
  for (std::string_view rest(aBytes, aSize); !rest.empty();) {
    const std::string_view piece = rest.substr(0, FBuffer.size());
    FSocket.Write(piece, FWriting.Left(), FStop);
    FWriting.Moved(piece.size());
    rest.remove_prefix(piece.size());
  }
  return static_cast<ssize_t>(aSize);
} catch (const Exception& error) {
  FFailure = error.what();
  return -1;
}

}  // namespace dravik

#ifdef __SANITIZE_THREAD__
// cpp-httplib is not instrumented, so the sanitizer misses the guards of its function-local statics and takes
// their first uses for races. This silences only the library's own calls, not our handlers below it.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libcpp-httplib.so";
}
#endif
