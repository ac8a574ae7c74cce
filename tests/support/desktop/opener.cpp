#include "tests/support/desktop/opener.h"

#include <fmt/format.h>

#include <QtGlobal>

namespace dravik::test {

TOpenerStandIn::TOpenerStandIn(TKind aKind) : FPath(qgetenv("PATH")) {
  const std::filesystem::path taken = FFolder / "opened";
  create_directories(taken);
  const std::string script =
      aKind == okOpens
          ? fmt::format(
                "#!/bin/sh\ncp -- \"$1\" '{0}/part' && mv -- '{0}/part' '{1}'/\"${{1##*/}}\" && "
                "rm -- \"$1\"\n",
                FFolder.Path().string(), taken.string())
          // As xdg-open fails without a desktop: it tries one browser after another, then gives up.
          : "#!/bin/sh\nfor browser in www-browser links2 elinks links lynx w3m firefox chromium "
            "konqueror epiphany; do\n  echo \"/usr/bin/xdg-open: 882: $browser: not found\" >&2\n"
            "done\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
  if (aKind != okMissing) {
    permissions(FFolder.Write("bin/xdg-open", script), std::filesystem::perms::owner_all);
  }
  create_directories(FFolder / "bin");
  // Without an opener, the path holds no folder with programs.
  const QByteArray rest = aKind == okMissing ? QByteArray("/nonexistent") : FPath;
  qputenv("PATH", QByteArray::fromStdString((FFolder / "bin").string()) + ":" + rest);
}

TOpenerStandIn::~TOpenerStandIn() {
  qputenv("PATH", FPath);
}

std::vector<std::filesystem::path> TOpenerStandIn::Opened() const {
  std::vector<std::filesystem::path> files;
  for (const std::string& name : FileNames(FFolder / "opened")) files.push_back(FFolder / "opened" / name);
  return files;
}

}  // namespace dravik::test
