#pragma once

#include <string>

namespace dravik::driver {

// The program that shows the "DSN Config" dialog; it lies beside the driver library. Its arguments are the
// driver's title, the data source's name and the installer API's configuration mode.
constexpr const char* kSetupProgram = "dravik_odbc_setup";

// Carries out a request of an ODBC administrator. Adding and changing wait for the dialog, and do nothing
// without a parent window. Raises when the request could not be carried out.
void ConfigureDSN(bool aHasParentWindow, unsigned aRequest, const std::string& aDriver,
                  const std::string& aAttributes);

}  // namespace dravik::driver
