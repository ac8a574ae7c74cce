#include "server/foundation/log_file.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <utility>

#include "platform/files.h"
#include "platform/regex.h"
#include "platform/thread.h"

namespace dravik {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::days kKeptFor{7};
constexpr std::chrono::minutes kRetryAfter{1};

std::string EndedSentence(std::string aText) {
  if (!aText.empty() && aText.back() != '.') aText += '.';
  return aText;
}

constexpr spdlog::level::level_enum kEntryKinds[] = {spdlog::level::off,   spdlog::level::err,
                                                     spdlog::level::info,  spdlog::level::debug,
                                                     spdlog::level::trace, spdlog::level::trace};

std::string LocalDay(std::time_t aTime) {
  std::tm local{};
  localtime_r(&aTime, &local);
  return fmt::format("{:04}-{:02}-{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace

TLogFile::TLogFile(fs::path aFolder, std::string aName, bool aEchoToConsole, TClock aClock)
    : FName(std::move(aName)),
      FEchoToConsole(aEchoToConsole),
      FClock(std::move(aClock)),
      FFolder(std::move(aFolder)) {}

TLogFile::~TLogFile() = default;

void TLogFile::SetFolder(const fs::path& aFolder) {
  std::error_code error;
  fs::create_directories(aFolder, error);
  const std::lock_guard lock(FLock);
  if (error || aFolder == FFolder) return;
  FFolder = aFolder;
  FDay.clear();
  FLog.reset();
  FNextTry.reset();
  FHasSaidSo = false;
}

fs::path TLogFile::Folder() const {
  const std::lock_guard lock(FLock);
  return FFolder;
}

void TLogFile::Write(TLogLevel aLevel, std::string_view aText) {
  if (aLevel == llNone) return;
  const std::lock_guard lock(FLock);
  if (const std::string today = LocalDay(std::time(nullptr));
      today != FDay && (!FLog || !FNextTry || FClock() >= *FNextTry)) {
    Open(today);
  }
  const std::string& thread = CurrentThreadName();
  FLog->log(kEntryKinds[aLevel], "[{}] {}", thread.empty() ? std::to_string(gettid()) : thread, aText);
}

void TLogFile::Flush() {
  const std::lock_guard lock(FLock);
  if (FLog) FLog->flush();
}

void TLogFile::Open(const std::string& aToday) {
  FLog = std::make_unique<spdlog::logger>(FName);
  if (FEchoToConsole) FLog->sinks().push_back(std::make_shared<spdlog::sinks::stdout_sink_st>());
  try {
    fs::create_directories(FFolder);
    Archive(aToday);
    // Made here because it must be private: at the higher levels it holds statements and records.
    const fs::path path = FFolder / (FName + ".log");
    TFile::CreateExclusive(path);
    if (access(path.c_str(), W_OK) != 0)
      throw EOSError(fmt::format("\"{}\" cannot be written", path.string()));
    FLog->sinks().push_back(std::make_shared<spdlog::sinks::basic_file_sink_st>(path.string()));
    FDay = aToday;
    FNextTry.reset();
    FHasSaidSo = false;
  } catch (const std::exception& error) {
    FNextTry = FClock() + kRetryAfter;
    if (!std::exchange(FHasSaidSo, true)) {
      fmt::print(stderr, "There is no log in \"{}\": {} It is tried again each minute.\n", FFolder.string(),
                 EndedSentence(error.what()));
      std::fflush(stderr);
    }
  }
  FLog->set_pattern("%Y-%m-%d %H:%M:%S.%e %-5l %v");
  FLog->set_level(spdlog::level::trace);
  FLog->flush_on(spdlog::level::err);
  FLog->set_error_handler([](const std::string&) {});
}

void TLogFile::Archive(const std::string& aToday) const {
  std::error_code ignored;
  const fs::path current = FFolder / (FName + ".log");
  if (struct stat status{}; stat(current.c_str(), &status) == 0) {
    const std::string day = LocalDay(status.st_mtime);
    const fs::path archived = FFolder / fmt::format("{}.{}.log", FName, day);
    if (day != aToday && !fs::exists(archived, ignored)) fs::rename(current, archived, ignored);
  }

  const TRegex ours(R"(^\Q)" + FName + R"(\E\.\d{4}-\d\d-\d\d\.log$)");
  const auto oldest = fs::file_time_type::clock::now() - kKeptFor;
  for (const fs::directory_entry& entry : fs::directory_iterator(FFolder, ignored)) {
    if (ours.IsMatch(entry.path().filename().string()) &&
        fs::is_regular_file(entry.symlink_status(ignored)) && entry.last_write_time(ignored) < oldest) {
      DeleteFile(entry.path());
    }
  }
}

}  // namespace dravik
