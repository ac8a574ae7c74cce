#include "tests/support/prefix.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/error.h"
#include "tests/support/child_process.h"

namespace dravik::test {

std::vector<std::string> TPrefix::Install(const std::filesystem::path& aBuildFolder) const {
  // Every file is in that component. Naming it leaves "install_manifest.txt" of a real installation alone,
  // which may be root's.
  const TRunResult result =
      RunCommand({{"cmake", "--install", aBuildFolder, "--prefix", Path(), "--component", "Unspecified"},
                  {{"DESTDIR", ""}}});
  if (result.FExitCode != 0) throw Exception("Cannot install {}:\n{}", aBuildFolder.string(), result.FOutput);

  const std::string lead = ": " + (Path() / "").string();
  std::vector<std::string> files;
  for (const std::string_view line : Split(result.FOutput, '\n')) {
    const std::size_t place = line.find(lead);
    if (place != std::string_view::npos) files.emplace_back(line.substr(place + lead.size()));
  }
  std::ranges::sort(files);
  return files;
}

}  // namespace dravik::test
