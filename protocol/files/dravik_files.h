#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dravik {

// The result files of one producer. A file is added, then released, then handed out once; whatever was never
// handed out is deleted with this list. Safe to call from any thread.
class TDravikFiles {
 public:
  ~TDravikFiles();

  // A name is accepted once in the list's life, even when it was cleared since.
  TDravikFiles& AddFile(const std::filesystem::path& aFile);
  // Several names, separated by ";".
  TDravikFiles& Add(std::string_view aNewFiles);
  // Lets NextFile hand out the files added so far.
  void Release();
  // The next released file, which now belongs to the caller; nothing when none waits.
  std::optional<std::filesystem::path> NextFile();

  // The current files include those that were handed out.
  std::vector<std::filesystem::path> Files() const;
  int Count() const;
  // Joined by ";".
  std::string ToString() const;
  // In bytes; a missing file counts as 0.
  std::int64_t Size() const;
  // Takes the first name out of the current files.
  std::optional<std::filesystem::path> Extract();

  // Deletes the current files and clears the list. Whether there were any and all were deleted.
  bool DeleteAll();
  // Deletes the files not handed out. Whether there were any and none of them is left.
  bool DeleteUnreleased();
  // Forgets the files without deleting them.
  void Clear();

 private:
  mutable std::recursive_mutex FLock;  // guards every list below
  std::set<std::filesystem::path> FOrigFiles;
  std::deque<std::filesystem::path> FFiles;
  std::deque<std::filesystem::path> FToBeReleased;
  std::deque<std::filesystem::path> FReleasedFiles;
};

}  // namespace dravik
