#include "protocol/http/rest_error.h"

#include "protocol/services/json_codec.h"

namespace dravik {

ERestError::ERestError(int aStatus, const std::string& aMessage)
    : ERestError(aStatus, aMessage,
                 aStatus == 0 ? "" : JsonText({{"errorCode", aStatus}, {"errorText", aMessage}})) {}

ERestError::ERestError(int aStatus, const std::string& aMessage, std::string aBody)
    : Exception(aMessage), FStatus(aStatus), FBody(std::move(aBody)) {}

ERestError ERestError::FromAnswer(int aStatus, const std::string& aBody) {
  const TJson body = ParseJson(aBody);
  const auto text = body.find("errorText");
  if (text != body.end() && text->is_string()) return {aStatus, text->get<std::string>(), aBody};
  return {aStatus, fmt::format("The server answered with HTTP status {}.", aStatus), aBody};
}

}  // namespace dravik
