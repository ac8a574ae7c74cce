#include "server/host/wire/request.h"

#include <nlohmann/json.hpp>

#include "platform/ascii.h"
#include "platform/unicode.h"
#include "server/host/wire/reply.h"

namespace dravik {
namespace {

constexpr std::size_t kLongestShown = 1024;
constexpr std::size_t kShownAtEachEnd = 100;

// As it stands between the quotes of a JSON string.
std::string Escaped(std::string_view aText) {
  const std::string quoted =
      nlohmann::json(aText).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return quoted.substr(1, quoted.size() - 2);
}

}  // namespace

TRequest& TRequest::Add(std::string_view aName, std::string_view aText) {
  // With the odd bytes replaced, a condition would select something else.
  if (!IsValidUtf8(aText)) throw EjBaseException("\"{}\" of the request is not UTF-8 text.", aName);
  return AddMember(aName, '"' + Escaped(aText) + '"');
}

TRequest& TRequest::Add(std::string_view aName, int aNumber) {
  return AddMember(aName, std::to_string(aNumber));
}

TRequest& TRequest::AddMember(std::string_view aName, std::string_view aJson) {
  FMembers += fmt::format("{}\"{}\":{}", FMembers.empty() ? "" : ",", aName, aJson);
  return *this;
}

std::string TRequest::KeyedLine(std::string_view aKey) const {
  return fmt::format("{{\"Key\":\"{}\",{}}}\r\n", Escaped(aKey), FMembers);
}

std::string TRequest::Shown(std::string_view aPassword) const {
  std::string line = aPassword.empty() ? Line() : ReplaceAll(Line(), Escaped(aPassword), "***");
  if (line.size() > kLongestShown) line.replace(kShownAtEachEnd, line.size() - 2 * kShownAtEachEnd, "...");
  return std::string(Trim(line));
}

}  // namespace dravik
