#include "server/shell/http/http_responder.h"

#include "protocol/http/rest_error.h"
#include "server/foundation/logger.h"

namespace dravik {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kKB = 1024;
constexpr std::size_t kMaxHeadSize = 64 * kKB;
constexpr std::size_t kMaxBodySize = 16 * kKB * kKB;
constexpr std::size_t kFilePieceSize = 256 * kKB;

// A client may stall for this long, and must otherwise keep this pace.
constexpr auto kRequestAllowance = 5s;
constexpr std::size_t kRequestPace = 256 * kKB;
constexpr auto kAnswerAllowance = 15s;
constexpr std::size_t kAnswerPace = 16 * kKB;
// For a client that is still sending when it is refused: closing at once would destroy the answer.
constexpr auto kLinger = 1s;

constexpr const char* kJsonType = "application/json; charset=UTF-8";
constexpr const char* kFileType = "application/octet-stream";

void SetError(httplib::Response& aResponse, const ERestError& aError) {
  aResponse.status = aError.Status();
  aResponse.set_content(aError.Body(), kJsonType);
  if (aError.Status() == 401)
    aResponse.set_header("WWW-Authenticate", R"(Basic realm="Dravik", charset="UTF-8")");
}

// Gives the library's own refusals the form of ours.
void DescribeRefusal(const httplib::Request& /*aRequest*/, httplib::Response& aResponse) {
  if (!aResponse.body.empty()) return;
  // Every path is routed, so the library's "not found" is about the verb.
  if (aResponse.status == 404) {
    SetError(aResponse, ERestError(405, "Only GET and POST are served."));
    return;
  }
  const bool isTooLarge = aResponse.status == 413 || aResponse.status == 414;
  SetError(aResponse,
           ERestError(aResponse.status, isTooLarge ? "The request is too large." : "Bad request."));
}

}  // namespace

struct THttpResponder::TExchange {
  TSocketStream FStream;
  THttpRequest FRequest;
  bool FWasHandled = false;
  std::unique_ptr<IFileAnswer> FFile;
};

THttpResponder::THttpResponder(const THttpHandler& aHandler, const TListener& aListener)
    : FHandler(aHandler) {
  // The library streams an answer only while it believes that it is listening.
  svr_sock_ = aListener.Descriptor();
  set_default_headers({{"Access-Control-Allow-Origin", "*"}});
  set_payload_max_length(kMaxBodySize);
  set_error_handler(Handler(DescribeRefusal));
  Get("/", [this](const httplib::Request&, httplib::Response& response) { Respond(response); });
  Post("/", [this](const httplib::Request&, httplib::Response& response,
                   const httplib::ContentReader& reader) { TakeBody(reader, response); });
}

void THttpResponder::Serve(TSocket aSocket, TPatience::TClock::time_point aAccepted,
                           const std::stop_token& aStop) {
  TPatience reading(kRequestAllowance, kRequestPace);
  reading.Start(aAccepted);
  TExchange exchange{{std::move(aSocket), reading, TPatience(kAnswerAllowance, kAnswerPace), aStop}};
  FExchange = &exchange;
  exchange.FStream.LimitInput(kMaxHeadSize);

  bool closed = false;
  const bool written = process_request(exchange.FStream, true, closed,
                                       [this](httplib::Request& request) { TakeHead(request); });

  TSocket& socket = exchange.FStream.Socket();
  if (exchange.FFile) {
    // Whatever the verb, a whole file sent is the download; only HEAD sends none.
    if (written && exchange.FRequest.FMethod != "HEAD" && socket.Finish(kAnswerAllowance, aStop)) {
      exchange.FFile->OnSent();
    }
  } else if (!exchange.FWasHandled && reading.Left() > 0s) {
    socket.Finish(kLinger, aStop);
  }
}

void THttpResponder::TakeHead(httplib::Request& aRequest) {
  FExchange->FRequest = {.FMethod = aRequest.method,
                         .FPath = std::exchange(aRequest.path, "/"),
                         .FParameters = aRequest.params,
                         .FAuthorization = aRequest.get_header_value("Authorization"),
                         .FRemoteIp = FExchange->FStream.Socket().PeerAddress()};
  FExchange->FStream.LimitInput(kMaxHeadSize + 2 * kMaxBodySize);  // with room for the framing of chunks

  // A body is plain JSON whatever it claims to be, and a file goes whole or not at all.
  for (const char* name : {"Content-Type", "Content-Encoding", "Accept-Encoding"})
    aRequest.headers.erase(name);
  aRequest.ranges.clear();
  if (!aRequest.has_header("Content-Length") && !aRequest.has_header("Transfer-Encoding")) {
    aRequest.set_header("Content-Length", "0");
  }
}

void THttpResponder::TakeBody(const httplib::ContentReader& aReader, httplib::Response& aResponse) {
  std::string& body = FExchange->FRequest.FBody;
  const bool isWhole = aReader(
      [&](const char* bytes, std::size_t size) { return body.append(bytes, size).size() <= kMaxBodySize; });
  if (isWhole) {
    Respond(aResponse);
  } else if (aResponse.status != 413) {
    aResponse.status = body.size() > kMaxBodySize ? 413 : 400;
  }
}

void THttpResponder::Respond(httplib::Response& aResponse) try {
  FExchange->FWasHandled = true;
  THttpAnswer answer = FHandler(FExchange->FRequest);
  FExchange->FFile = std::move(answer.FFile);
  if (FExchange->FFile) {
    AttachFile(aResponse);
  } else if (!answer.FJson.empty()) {
    aResponse.set_content(answer.FJson, kJsonType);
  }
} catch (const ERestError& error) {
  SetError(aResponse, error);
} catch (const std::exception& error) {
  Logger().Log(llError, "{} from {} failed. {}", FExchange->FRequest.FPath, FExchange->FRequest.FRemoteIp,
               DescribeError(error));
  SetError(aResponse, ERestError(500, error.what()));
}

void THttpResponder::AttachFile(httplib::Response& aResponse) {
  TFile& file = FExchange->FFile->File();
  const auto sendPiece = [&file](std::size_t /*offset*/, std::size_t left, httplib::DataSink& sink) {
    std::string piece(std::min(left, kFilePieceSize), '\0');
    return file.Read(piece.data(), piece.size()) == piece.size() && sink.write(piece.data(), piece.size());
  };
  if (file.Size() == 0) {
    aResponse.set_content("", kFileType);
  } else {
    aResponse.set_content_provider(static_cast<std::size_t>(file.Size()), kFileType, sendPiece);
  }
}

}  // namespace dravik
