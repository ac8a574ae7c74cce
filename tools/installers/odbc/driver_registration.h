#pragma once

#include <filesystem>

// Our ODBC driver's entry in the driver manager's "odbcinst.ini". A call that fails raises the installer
// API's message.
namespace dravik {

// Each build registers the driver of its own width.
constexpr bool kIs64Bit = sizeof(void*) == 8;
constexpr const char* kDriverTitle = kIs64Bit ? "Ostrel ODBC for T24 x64" : "Ostrel ODBC for T24";
constexpr const char* kDriverFile = kIs64Bit ? "dravik_odbc64.so" : "dravik_odbc.so";

// Where the driver manager's drivers lie.
std::filesystem::path SystemDriverFolder();

// Both give the usage count that they leave. The entry, and the data sources that use it, go with its last
// use. A library that is not there is refused before anything is registered: the driver manager would take
// it, and every application would fail to load it later.
unsigned InstallDriver(const std::filesystem::path& aLibrary);
unsigned UninstallDriver();

}  // namespace dravik
