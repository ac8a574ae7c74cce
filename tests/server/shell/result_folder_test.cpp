#include <gmock/gmock.h>

#include <unistd.h>

#include <functional>

#include "server/foundation/foundation.h"
#include "server/shell/result_folder.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_folder.h"

namespace dravik::test {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// An account that nothing on this machine uses.
constexpr uid_t kOtherAccount = 54321;

std::string StartIn(const fs::path& aDataFolder) {
  const TFoundation foundation(aDataFolder);
  return ErrorOf([&] { const TResultFolder folder(foundation.ServerConfig()); });
}

TEST(ResultFolder, WithoutASettingIsMadeInTheDataFolderForThisAccountAlone) {
  const TTempFolder data;
  data.Write("config.ini", "Port=1");
  // The place of earlier versions, in the shared temporary folder, where anyone could make it first.
  const TTempFolder shared;
  fs::permissions(shared.Path(), fs::perms::all | fs::perms::sticky_bit);
  setenv("TMPDIR", shared.Path().c_str(), 1);
  fs::create_directory(shared / fmt::format("dravik-{}", geteuid()), shared.Path());
  if (geteuid() == 0)
    chown((shared / fmt::format("dravik-{}", geteuid())).c_str(), kOtherAccount, kOtherAccount);

  EXPECT_EQ(StartIn(data.Path()), "no error");
  unsetenv("TMPDIR");
  EXPECT_EQ(fs::symlink_status(data / "temp").permissions(), fs::perms::owner_all);
  const TFoundation foundation(data.Path());
  EXPECT_EQ(foundation.ServerConfig().TempFile().Path().parent_path(), data / "temp");

  // One that is there already is checked as a set one is.
  fs::permissions(data / "temp", fs::perms(0750));
  EXPECT_THAT(StartIn(data.Path()),
              AllOf(StartsWith("EResultFolder: The result folder \"" + (data / "temp/").string() +
                               "\" is open to other accounts"),
                    HasSubstr("(mode 0750)"), Not(HasSubstr("leave it out"))));
}

// Whoever else may list a result folder learns the names that are the only key to a download, and whoever may
// write it, or the folders on its way, can plant files or put a folder of their own in its place.
TEST(ResultFolder, ThatAnotherAccountCanReachStopsTheStart) {
  struct TCase {
    const char* FName;
    std::function<fs::path(const TTempFolder&)> FMake;  // gives the value of "Temp"
    std::string FFault;                                 // empty when the server starts
    bool FNeedsRoot = false;
  };
  const auto folder = [](const TTempFolder& aData, const char* aName, fs::perms aMode) {
    fs::create_directories(aData / aName);
    fs::permissions(aData / aName, aMode);
    return aData / aName;
  };
  const TCase cases[] = {
      {"private", [&](auto& data) { return folder(data, "results", fs::perms(0700)); }, ""},
      {"shared like /tmp",
       [&](auto& data) { return folder(data, "results", fs::perms::all | fs::perms::sticky_bit); },
       "is open to other accounts (mode 1777)"},
      {"listed by all", [&](auto& data) { return folder(data, "results", fs::perms(0755)); },
       "is open to other accounts (mode 0755)"},
      {"a link",
       [&](auto& data) {
         fs::create_directory_symlink(folder(data, "results", fs::perms(0700)), data / "link");
         return data / "link";
       },
       "is a link"},
      {"missing", [](auto& data) { return data / "nowhere"; }, "cannot be opened: No such file or directory"},
      {"a file", [](auto& data) { return data.Write("results", ""); }, "is not a folder"},
      {"another account's",
       [&](auto& data) {
         const fs::path path = folder(data, "results", fs::perms(0700));
         EXPECT_EQ(chown(path.c_str(), kOtherAccount, kOtherAccount), 0);
         return path;
       },
       fmt::format("belongs to account {}, not to 0", kOtherAccount), true},
      {"in a folder that all may write",
       [&](auto& data) {
         folder(data, "open/results", fs::perms(0700));
         fs::permissions(data / "open", fs::perms::all);
         return data / "open/results";
       },
       "which another account can change"},
      {"in a shared folder with the sticky bit",
       [&](auto& data) {
         folder(data, "shared/results", fs::perms(0700));
         fs::permissions(data / "shared", fs::perms::all | fs::perms::sticky_bit);
         return data / "shared/results";
       },
       ""},
      {"in another account's folder",
       [&](auto& data) {
         folder(data, "home/results", fs::perms(0700));
         EXPECT_EQ(chown((data / "home").c_str(), kOtherAccount, kOtherAccount), 0);
         return data / "home/results";
       },
       "which another account can change", true},
  };
  for (const TCase& test : cases) {
    if (test.FNeedsRoot && geteuid() != 0) continue;
    const TTempFolder data;
    const fs::path temp = test.FMake(data);
    data.Write("config.ini", fmt::format("Port=1\nTemp={}\n", temp.string()));
    const std::string error = StartIn(data.Path());
    if (test.FFault.empty()) {
      EXPECT_EQ(error, "no error") << test.FName;
    } else {
      EXPECT_THAT(error,
                  AllOf(StartsWith("EResultFolder: The result folder \"" + (temp / "").string() + "\""),
                        HasSubstr(test.FFault), HasSubstr("Set \"Temp\" in config.ini"),
                        HasSubstr("or leave it out"), Not(HasSubstr("\n"))))
          << test.FName;
    }
  }
}

}  // namespace
}  // namespace dravik::test
