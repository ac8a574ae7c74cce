#include "server/host/login/upload.h"

#include <atomic>

#include "platform/ascii.h"
#include "platform/cipher.h"
#include "platform/thread.h"
#include "server/foundation/logger.h"

namespace dravik {
namespace {

constexpr std::size_t kBytesPerLine = 100;
constexpr std::size_t kLinesPerPart = 300;
constexpr std::size_t kMostParts = 5;
constexpr char kUnpackerName[] = "CORECLIENT.INSTALL";

std::string Run(TShellConnection& aShell, const std::vector<std::string>& aWords) {
  return std::string(Trim(aShell.ExecuteCommand(CommandLine(aShell.Platform(), aWords))));
}

std::string PartName(const std::string& aFileName, std::size_t aNumber) {
  return fmt::format("{}.base64.{}", aFileName, aNumber);
}

std::vector<std::string> LinesOf(std::string_view aText) {
  std::vector<std::string> lines;
  for (const std::string_view line : Split(Trim(aText), '\n')) lines.push_back(ReplaceAll(line, "\r", ""));
  return lines;
}

// Whether the unpacker runs. It takes every part that it finds, so those of a broken upload go first.
bool PrepareHost(TShellConnection& aShell, const std::string& aFileName) {
  if (Run(aShell, {kUnpackerName}).find("TEST OK") == std::string::npos) return false;
  for (std::size_t number = 1; number <= kMostParts; ++number) {
    Run(aShell, {kUnpackerName, "DELETE", PartName(aFileName, number)});
  }
  return true;
}

bool TypeParts(const TjBASEComm& aComm, TParamList aParams, const std::string& aFileName,
               std::string_view aSource) {
  aParams.Remove("log");
  const auto parts = UploadParts(aSource);
  const std::size_t partSize = std::max(parts.front().size(), kLinesPerPart);
  std::atomic<bool> failed = false;
  std::vector<std::jthread> tasks;
  for (std::size_t index = 0; index < parts.size() && !parts[index].empty(); ++index) {
    const std::string name = fmt::format("{}-{}-{}", index * partSize, (index + 1) * partSize - 1, index + 1);
    tasks.push_back(StartThread(name, [&, index](const std::stop_token&) {
      try {
        aComm.New(aParams)->SaveTextFile(PartName(aFileName, index + 1), parts[index]);
      } catch (const std::exception& error) {
        Logger().Log(llError, "Cannot write {}. {}", PartName(aFileName, index + 1), DescribeError(error));
        failed = true;
      }
    }));
  }
  tasks.clear();
  return !failed;
}

bool Unpack(TShellConnection& aShell, const std::string& aFileName, std::size_t aSize) {
  if (Run(aShell, {kUnpackerName, aFileName + ".base64", aFileName}) != std::to_string(aSize)) return false;
  const bool isScript = aShell.Platform() == TPlatformType::Unix && aFileName.ends_with(".sh");
  return !isScript || Run(aShell, {"chmod", "+x", "./" + aFileName}).empty();
}

}  // namespace

std::vector<std::vector<std::string>> UploadParts(std::string_view aSource) {
  const std::size_t lineCount = aSource.size() / kBytesPerLine + 1;
  const std::size_t wantedParts = lineCount / kLinesPerPart + 1;
  const std::size_t partSize = wantedParts > kMostParts ? lineCount / kMostParts + 1 : kLinesPerPart;
  std::vector<std::vector<std::string>> parts(std::min(wantedParts, kMostParts));
  for (std::size_t line = 0; line < lineCount; ++line) {
    parts[line / partSize].push_back(ToBase64(aSource.substr(line * kBytesPerLine, kBytesPerLine)));
  }
  return parts;
}

void InstallBinary(const TjBASEComm& aComm, const TParamList& aParams, std::string_view aUnpacker,
                   const std::string& aFileName, std::string_view aSource) {
  const auto require = [&](bool succeeded) {
    if (succeeded) return;
    throw EInstallFailure(
        "Failed to install CORECLIENT.INSTALL module. Please copy \"{}\" file to \"{}\" host manualy.",
        aFileName, aParams.Get("host"));
  };
  aComm.InstallJBC(aParams, kUnpackerName, LinesOf(aUnpacker), true);
  require(PrepareHost(*aComm.New(aParams), aFileName));
  require(TypeParts(aComm, aParams, aFileName, aSource));
  require(Unpack(*aComm.New(aParams), aFileName, aSource.size()));
}

}  // namespace dravik
