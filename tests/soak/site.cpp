#include "tests/soak/site.h"

#include <cstdlib>
#include <mutex>

#include "platform/regex.h"

namespace dravik::soak {
namespace {

// Small batches, so that a job is many requests to the component and a disturbance can fall between them.
const samples::TBankOptions kBank{.FCustomers = 600, .FAccounts = 1500};
const test::TComponentOptions kComponent{.FSettings = {"batch.size=200"}};

test::TTunnel::TCutter Cutter(const std::atomic<bool>& aIsOn, TDice aDice) {
  return [&aIsOn, aDice, lock = std::make_shared<std::mutex>()](
             std::string_view request) mutable -> std::optional<std::size_t> {
    const std::lock_guard guard(*lock);
    if (!aIsOn || !request.starts_with("GET /root/GetFile") || !aDice.OneIn(12)) return std::nullopt;
    return aDice.AnySize(17);
  };
}

std::int64_t StatusNumber(const std::string& aStatus, const std::string& aName) {
  return std::stoll(std::string(TRegex(aName + R"(:\s*(\d+))").Match(aStatus).value().Group(1)));
}

}  // namespace

TSite::TSite(TDice aDice) : FBank(kBank, kComponent), FTunnel(FServer.Port(), Cutter(FCutsDownloads, aDice)) {
  FBank.Register(FServer.Path());
  // A tenth of a second for every ten records. One sleep for each record would start as many processes, whose
  // start takes many times longer on a busy machine, and then a slow query outlasts every disturbance.
  const auto slow = FBank.Folder().Write("programs/SLOW",
                                         "#!/bin/sh\ncount=0\nwhile read -r id; do\n  count=$((count + 1))\n"
                                         "  [ $((count % 10)) -ne 0 ] || sleep 0.1\n  echo \"$id\"\ndone\n");
  permissions(slow, std::filesystem::perms::owner_all);
  FBank.Folder().Write("programs/SLOW.type", "C.20\n");
  WriteAliases(true);
  // With one heap and no per-thread caches, the server's size follows what it really holds. By default the
  // C library adds some 30 MB of slack, which wanders by more than a slow leak would show.
  setenv("GLIBC_TUNABLES", "glibc.malloc.arena_max=1:glibc.malloc.tcache_count=0", 1);
  FServer.Start();
  unsetenv("GLIBC_TUNABLES");
  FAdmin = DefineAdminService(FAdminClient);
  FOdbc.AddDataSource("Local", fmt::format("127.0.0.1:{}", FServer.Port()));
  FOdbc.AddDataSource("Remote", FTunnel.Address());
}

void TSite::WriteAliases(bool aCompression) const {
  const std::map<std::string, std::string> params = {{"Compression", aCompression ? "1" : "0"}};
  ReplaceFile(FServer / "aliases.json",
              fmt::format("[{},{}]", FBank.AliasEntry(test::TRunningBank::kAlias, params),
                          FBank.AliasEntry(kSpareAlias, params)));
}

TLevel TSite::Level() {
  const std::filesystem::path process = fmt::format("/proc/{}", FServer.Process().Id());
  const std::string status = ReadFile(process / "status");
  return {.FMemoryKB = StatusNumber(status, "RssAnon") + StatusNumber(status, "VmSwap"),
          .FThreads = StatusNumber(status, "Threads"),
          .FDescriptors = std::ssize(test::FileNames(process / "fd")),
          .FServerFiles = std::ssize(test::FileNames(FServer.TempDir())),
          .FClientFiles = std::ssize(test::FileNames(FOdbc.TempDir())),
          .FJobs = std::ssize(FAdmin->RetrieveActivity())};
}

}  // namespace dravik::soak
