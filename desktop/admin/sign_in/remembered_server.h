#pragma once

#include "desktop/admin/server_link.h"

// What the sign-in dialog offers next time: address, port and user name, never the password. This is only a
// convenience, so settings that cannot be read or written are passed over in silence.
namespace dravik::admin {

TConnectivityDetails RememberedServer();
void RememberServer(const TConnectivityDetails& aDetails);

}  // namespace dravik::admin
