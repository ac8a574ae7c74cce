#include "desktop/admin/sign_in/remembered_server.h"

#include "platform/user_settings.h"

namespace dravik::admin {
namespace {

constexpr std::string_view kSettingsName = "Driver";
constexpr const char* kDefaultPort = "1044";

constexpr std::pair<std::string_view, std::string TConnectivityDetails::*> kValues[] = {
    {"DefaultServer", &TConnectivityDetails::FServer},
    {"DefaultPort", &TConnectivityDetails::FPort},
    {"DefaultUsername", &TConnectivityDetails::FUsername},
};

}  // namespace

TConnectivityDetails RememberedServer() {
  TConnectivityDetails details;
  try {
    const TSettingsKey key = TUserSettings(kSettingsName).Read();
    for (const auto& [name, field] : kValues) details.*field = key.Value(name).value_or("");
  } catch (const Exception&) {
  }
  if (details.FPort.empty()) details.FPort = kDefaultPort;
  return details;
}

void RememberServer(const TConnectivityDetails& aDetails) {
  try {
    TUserSettings(kSettingsName).Update([&](TSettingsKey& key) {
      for (const auto& [name, field] : kValues) key.SetValue(name, aDetails.*field);
    });
  } catch (const Exception&) {
  }
}

}  // namespace dravik::admin
