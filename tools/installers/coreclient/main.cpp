// coreclientInstall ALIAS: copies the component's files from the working folder to a data source's T24 host.
#include <cstdlib>

#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/program.h"
#include "server/foundation/ini_config.h"
#include "server/foundation/string_utils.h"
#include "server/host/login/upload.h"
#include "server/model/alias_list.h"
#include "tools/installers/coreclient/console_logger.h"
#include "tools/installers/coreclient/unpacker.h"

namespace dravik {
namespace {

constexpr const char* kFiles[] = {"coreclient.jar", "coreclient.properties", "dravik_startup.sh",
                                  "dravik_startup.cmd"};

TParamList LoginParams(const TAlias& aAlias) {
  TParamList params;
  const std::string text = ReplaceAll(DecodeTextFile(ReadFile("negoc.txt")), "\r", "");
  for (const std::string_view line : Split(text, '\n')) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || line.starts_with(';')) continue;
    params.Set(line.substr(0, equals), line.substr(equals + 1));
  }
  // A port in the data source is the component's, not the terminal server's.
  params.Set("host", SplitHost(aAlias.GetHost()).FHost);
  params.Set("user", aAlias.GetUser());
  params.Set("password", aAlias.GetPassword());
  return params;
}

int Refuse(const std::string& aMessage) {
  Logger().Log(llError, aMessage);
  return EXIT_FAILURE;
}

int Install(const TArguments& aArguments) {
  if (aArguments.empty() || aArguments.front().empty()) {
    return Refuse("Usage: " + ProgramPath().filename().string() + " <alias>");
  }
  // No key is read, but a folder without the file is not the server's.
  const std::filesystem::path folder = GetConfigFolder();
  TEventBus bus;
  const TIniConfig config(folder / "config.ini", bus);

  const std::optional<TAlias> alias = TAliasList(folder).Find(aArguments.front());
  if (!alias) return Refuse("Alias \"" + aArguments.front() + "\" not found.");
  if (!std::filesystem::exists(kFiles[0])) return Refuse("coreclient.jar not found.");

  const TParamList params = LoginParams(*alias);
  const TjBASEComm comm(folder);
  Logger().Log(llAll, "Installing coreclient.jar into {}", params.Get("host"));
  for (const char* name : kFiles) {
    if (std::filesystem::exists(name)) InstallBinary(comm, params, kUnpackerSource, name, ReadFile(name));
  }
  Logger().Log(llAll, "done.");
  return EXIT_SUCCESS;
}

}  // namespace
}  // namespace dravik

int main(int aCount, char** aValues) {
  using namespace dravik;
  return RunProgram(aCount, aValues, [](const TArguments& arguments) {
    TConsoleLogger console;
    const TLoggerScope scope(console);
    return Install(arguments);
  });
}
