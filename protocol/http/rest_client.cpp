#include "protocol/http/rest_client.h"

#include <exception>
#include <utility>

#include "platform/ascii.h"
#include "protocol/http/socket_stream.h"

namespace dravik {
namespace {

constexpr int kOk = 200;

thread_local std::stop_token tRequestStop;

int PortOf(const TRestSettings& aSettings) {
  const std::optional<int> port = ParsePort(aSettings.FPort);
  if (!port) throw ERestError(0, fmt::format("\"{}\" is not a port number.", aSettings.FPort));
  return *port;
}

}  // namespace

// One request over one new connection.
class TRestClient::TExchange final : private httplib::ClientImpl {
 public:
  TExchange(TRestClient& aClient, const std::stop_token& aStop)
      : ClientImpl(aClient.FSettings.FHost, aClient.FPort),
        FClient(aClient),
        FOnAbort(aClient.FAbort.get_token(), TRequestStop{FStop}),
        FOnStop(aStop, TRequestStop{FStop}),
        FOnScopeStop(TRequestStopScope::Current(), TRequestStop{FStop}) {
    set_url_encode(false);
    set_basic_auth(aClient.FSettings.FUserName, aClient.FSettings.FPassword);
  }

  httplib::Response Run(httplib::Request& aRequest) {
    const TRestSettings& settings = FClient.FSettings;
    const auto stream = std::make_unique<TSocketStream>(Connect(), TPatience(settings.FReceiveTimeout),
                                                        TPatience(settings.FSendTimeout), FStop.get_token());
    httplib::Response response;
    httplib::Error error = httplib::Error::Success;
    if (process_request(*stream, aRequest, response, true, error)) return response;
    if (!stream->Failure().empty()) throw ERestError(0, stream->Failure());
    throw ERestError(0, fmt::format("The answer from {}:{} is incomplete.", settings.FHost, FClient.FPort));
  }

 private:
  struct TRequestStop {
    void operator()() const { FSource.request_stop(); }
    std::stop_source& FSource;
  };

  TSocket Connect() try {
    const TRestSettings& settings = FClient.FSettings;
    TSocket socket = TSocket::Connect(settings.FHost, FClient.FPort, settings.FConnectTimeout,
                                      FStop.get_token(), settings.FSourceAddress);
    FClient.FIsLoopback = socket.PeerAddress().starts_with("127.");
    return socket;
  } catch (const Exception& error) {
    throw ERestError(0, error.what());
  }

  TRestClient& FClient;
  std::stop_source FStop;
  std::stop_callback<TRequestStop> FOnAbort;
  std::stop_callback<TRequestStop> FOnStop;
  std::stop_callback<TRequestStop> FOnScopeStop;
};

TRequestStopScope::TRequestStopScope(std::stop_token aStop)
    : FOuter(std::exchange(tRequestStop, std::move(aStop))) {}

TRequestStopScope::~TRequestStopScope() {
  tRequestStop = std::move(FOuter);
}

std::stop_token TRequestStopScope::Current() {
  return tRequestStop;
}

TRestClient::TRestClient(TRestSettings aSettings)
    : FSettings(std::move(aSettings)), FPort(PortOf(FSettings)) {}

std::string TRestClient::Post(std::string_view aName, const std::string& aBody) {
  httplib::Request request;
  request.method = "POST";
  request.path = fmt::format("/root/{}", aName);
  request.set_header("Content-Type", "application/json; charset=UTF-8");
  request.body = aBody;
  httplib::Response response = TExchange(*this, {}).Run(request);
  if (response.status != kOk) throw ERestError::FromAnswer(response.status, response.body);
  return std::move(response.body);
}

void TRestClient::GetFile(std::string_view aServerFileName, TFile& aTarget, const std::stop_token& aStop) {
  int status = 0;
  std::string refusal;
  std::exception_ptr writeError;

  httplib::Request request;
  request.method = "GET";
  request.path = httplib::append_query_params("/root/GetFile", {{"FileName", std::string(aServerFileName)}});
  request.response_handler = [&](const httplib::Response& head) {
    status = head.status;
    // Without a length, a cut download would look like a whole one.
    return status != kOk || head.has_header("Content-Length");
  };
  request.content_receiver = [&](const char* bytes, std::size_t size, std::uint64_t, std::uint64_t) {
    if (status != kOk) {
      refusal.append(bytes, size);
      return true;
    }
    try {
      aTarget.Write({bytes, size});
    } catch (const EOSError&) {
      writeError = std::current_exception();
    }
    return !writeError;
  };

  try {
    TExchange(*this, aStop).Run(request);
  } catch (const ERestError&) {
    if (writeError) std::rethrow_exception(writeError);
    throw;
  }
  if (status != kOk) throw ERestError(status, "Cannot get result file from server: " + refusal);
}

}  // namespace dravik
