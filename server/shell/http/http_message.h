#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/files.h"

namespace dravik {

struct THttpRequest {
  std::string FMethod;  // "GET", "HEAD" or "POST"
  std::string FPath;
  std::multimap<std::string, std::string> FParameters;
  std::string FAuthorization;
  std::string FBody;
  std::string FRemoteIp;  // the socket's peer; no header has a say in it
};

// A file that is streamed as an answer.
class IFileAnswer {
 public:
  virtual ~IFileAnswer() = default;

  virtual TFile& File() = 0;
  // The client has taken the whole file. Not called for a download that broke off.
  virtual void OnSent() = 0;
};

// Sent with status 200.
struct THttpAnswer {
  std::string FJson;
  std::unique_ptr<IFileAnswer> FFile;  // when there is one, in place of FJson
};

// What it raises becomes an error answer: with the status of an ERestError, else with 500.
using THttpHandler = std::function<THttpAnswer(const THttpRequest&)>;

}  // namespace dravik
