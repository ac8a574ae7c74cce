#include "driver/odbc/link/server.h"

#include "driver/odbc/link/server_mock.h"
#include "driver/odbc/link/server_rest.h"
#include "platform/ascii.h"
#include "platform/error.h"

namespace dravik::driver {

std::shared_ptr<IServer> GetServer(std::string_view aName) {
  if (aName.empty() || SameText(aName, "rest")) return std::make_shared<TServerREST>();
  if (SameText(aName, "mock")) {
    static const auto mock = std::make_shared<TServerMock>();
    return mock;
  }
  throw Exception("Unknown server link \"{}\".", aName);
}

}  // namespace dravik::driver
