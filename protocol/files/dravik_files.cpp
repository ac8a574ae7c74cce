#include "protocol/files/dravik_files.h"

#include "platform/ascii.h"
#include "platform/files.h"

namespace dravik {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> TakeFirst(std::deque<fs::path>& aFiles) {
  if (aFiles.empty()) return std::nullopt;
  fs::path first = std::move(aFiles.front());
  aFiles.pop_front();
  return first;
}

}  // namespace

TDravikFiles::~TDravikFiles() {
  DeleteUnreleased();
}

TDravikFiles& TDravikFiles::AddFile(const fs::path& aFile) {
  const std::lock_guard lock(FLock);
  if (!aFile.empty() && FOrigFiles.insert(aFile).second) {
    FFiles.push_back(aFile);
    FToBeReleased.push_back(aFile);
  }
  return *this;
}

TDravikFiles& TDravikFiles::Add(std::string_view aNewFiles) {
  const std::lock_guard lock(FLock);
  for (const std::string_view name : Split(aNewFiles, ';')) AddFile(name);
  return *this;
}

void TDravikFiles::Release() {
  const std::lock_guard lock(FLock);
  FReleasedFiles.insert(FReleasedFiles.end(), FToBeReleased.begin(), FToBeReleased.end());
  FToBeReleased.clear();
}

std::optional<fs::path> TDravikFiles::NextFile() {
  const std::lock_guard lock(FLock);
  return TakeFirst(FReleasedFiles);
}

std::vector<fs::path> TDravikFiles::Files() const {
  const std::lock_guard lock(FLock);
  return {FFiles.begin(), FFiles.end()};
}

int TDravikFiles::Count() const {
  const std::lock_guard lock(FLock);
  return static_cast<int>(FFiles.size());
}

std::string TDravikFiles::ToString() const {
  const std::lock_guard lock(FLock);
  return Join({FFiles.begin(), FFiles.end()}, ";");
}

std::int64_t TDravikFiles::Size() const {
  std::int64_t total = 0;
  for (const fs::path& file : Files()) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    if (!error) total += static_cast<std::int64_t>(size);
  }
  return total;
}

std::optional<fs::path> TDravikFiles::Extract() {
  const std::lock_guard lock(FLock);
  return TakeFirst(FFiles);
}

bool TDravikFiles::DeleteAll() {
  const std::lock_guard lock(FLock);
  bool deleted = !FFiles.empty();
  for (const fs::path& file : FFiles) deleted &= DeleteFile(file);
  Clear();
  return deleted;
}

bool TDravikFiles::DeleteUnreleased() {
  const std::lock_guard lock(FLock);
  bool deleted = !FToBeReleased.empty() || !FReleasedFiles.empty();
  for (auto* files : {&FToBeReleased, &FReleasedFiles}) {
    for (const fs::path& file : *files) {
      std::error_code error;
      fs::remove(file, error);
      deleted &= !error;
    }
    files->clear();
  }
  return deleted;
}

void TDravikFiles::Clear() {
  const std::lock_guard lock(FLock);
  FFiles.clear();
  FToBeReleased.clear();
  FReleasedFiles.clear();
}

}  // namespace dravik
