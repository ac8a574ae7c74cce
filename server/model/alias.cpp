#include "server/model/alias.h"

#include <algorithm>
#include <utility>

#include "platform/ascii.h"

namespace dravik {
namespace {

// A name that begins with "#" is a prompt of the host's shell, and its value the answer.
constexpr std::pair<std::string_view, std::string_view> kJbaseDefaults[] = {
    {"Compression", "1"},
    {"jshell_key", "~ -->"},
    {"user_prompt", "login as:,login:,Account Name:"},
    {"pswd_prompt", "password:"},
    {"#START GLOBUS Y/N", "N"},
    {"#START GLOBUS Y\\N", "N"},
    {"#%", "N"},
};

auto FindParam(auto& aParams, std::string_view aName) {
  return std::ranges::find_if(aParams, [&](const auto& param) { return SameText(param.FName, aName); });
}

}  // namespace

bool IsSecretParam(std::string_view aName) {
  return SameText(aName, "Password") || SameText(aName, "PrivateKey");
}

std::string TAlias::GetParam(std::string_view aName, std::string_view aDefault) const {
  const auto found = FindParam(FParams, aName);
  return found == FParams.end() ? std::string(aDefault) : found->FValue;
}

TAlias& TAlias::SetName(std::string_view aName) {
  FName = aName;
  return *this;
}

TAlias& TAlias::SetDescription(std::string_view aDescription) {
  FDescription = aDescription;
  return *this;
}

TAlias& TAlias::SetAliasType(std::string_view aType) {
  FAliasType = aType;
  if (aType == "JBASE") {
    for (const auto& [name, value] : kJbaseDefaults) AddParam(name, value);
  }
  return *this;
}

TAlias& TAlias::SetHost(std::string_view aHost) {
  FHost = aHost;
  return *this;
}

TAlias& TAlias::SetUser(std::string_view aUser) {
  FUser = aUser;
  return *this;
}

TAlias& TAlias::SetPassword(std::string_view aPassword) {
  FPassword = aPassword;
  return *this;
}

TAlias& TAlias::AddParam(std::string_view aName, std::string_view aValue) {
  if (const auto found = FindParam(FParams, aName); found != FParams.end()) {
    found->FValue = aValue;
  } else {
    FParams.push_back({std::string(aName), std::string(aValue)});
  }
  return *this;
}

}  // namespace dravik
