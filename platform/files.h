#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Failures raise EOSError, naming the file. No descriptor is inherited by a child process.
namespace dravik {

// For files that hold secrets or a bank's rows.
constexpr mode_t kPrivateMode = 0600;

// Owns a file descriptor.
class TDescriptor {
 public:
  TDescriptor() = default;
  explicit TDescriptor(int aValue) : FValue(aValue) {}
  TDescriptor(TDescriptor&& aOther) noexcept : FValue(aOther.Release()) {}
  TDescriptor& operator=(TDescriptor aOther) noexcept {
    std::swap(FValue, aOther.FValue);
    return *this;
  }
  ~TDescriptor();

  int Get() const { return FValue; }
  int Release() { return std::exchange(FValue, -1); }
  explicit operator bool() const { return FValue >= 0; }

 private:
  int FValue = -1;
};

// An open file, read or written in sequence, unbuffered.
class TFile {
 public:
  // aFlags as for open(2).
  TFile(std::filesystem::path aPath, int aFlags, mode_t aMode = kPrivateMode);

  static TFile OpenForReading(const std::filesystem::path& aPath);
  // A new private file; nothing when anything, a link included, has that name already.
  static std::optional<TFile> CreateExclusive(const std::filesystem::path& aPath);

  // Fills the buffer; gives less only at the end of the file.
  std::size_t Read(void* aBuffer, std::size_t aSize);
  std::string ReadToEnd();
  void Write(std::string_view aBytes);
  void Seek(std::uint64_t aOffset);
  std::uint64_t Size() const;
  // A writer calls this, because some file systems report a full disk no earlier.
  void Close();

  const std::filesystem::path& Path() const { return FPath; }
  int Descriptor() const { return FDescriptor.Get(); }

 private:
  std::filesystem::path FPath;
  TDescriptor FDescriptor;
};

// A file that is deleted with its owner, unless it was released.
class TOwnedFile {
 public:
  TOwnedFile() = default;
  explicit TOwnedFile(std::filesystem::path aPath) : FPath(std::move(aPath)) {}
  TOwnedFile(TOwnedFile&& aOther) noexcept : FPath(aOther.Release()) {}
  TOwnedFile& operator=(TOwnedFile aOther) noexcept {
    FPath.swap(aOther.FPath);
    return *this;
  }
  ~TOwnedFile();

  const std::filesystem::path& Path() const { return FPath; }
  std::filesystem::path Release() { return std::exchange(FPath, {}); }
  explicit operator bool() const { return !FPath.empty(); }

 private:
  std::filesystem::path FPath;
};

std::string ReadFile(const std::filesystem::path& aPath);

// Writes beside the file, flushes to disk and renames: a reader, also after a crash, finds the old content
// or the new one. A file that was there keeps its owner.
void ReplaceFile(const std::filesystem::path& aPath, std::string_view aContent, mode_t aMode = kPrivateMode);

// As ReplaceFile, but false, and nothing changed, when the name is taken.
bool CreateFileOnce(const std::filesystem::path& aPath, std::string_view aContent);

// Whether there was a file and it is gone now.
bool DeleteFile(const std::filesystem::path& aPath) noexcept;

// A new, empty, private file in aFolder, under a name that cannot be guessed: 128 random bits in hexadecimal.
TOwnedFile CreateUniqueFile(const std::filesystem::path& aFolder, std::string_view aPrefix,
                            std::string_view aSuffix);

// What keeps aFolder from being a folder that only this account can enter, list or change, in words that
// follow its name ("is a link"); nothing when it is one. Another account must not own it nor be let in by its
// mode, and no folder on its way may let another account rename it and put its own in its place.
std::optional<std::string> PrivateFolderFault(const std::filesystem::path& aFolder);
// The folder, made when missing, if PrivateFolderFault finds nothing; else raises EOSError with that fault.
void EnsurePrivateFolder(const std::filesystem::path& aFolder);

// Says, while it lives, that a program uses a folder. Several may use one folder at once.
class TFolderUse {
 public:
  explicit TFolderUse(const std::filesystem::path& aFolder);

  // Whether nobody else used the folder when this began. Then nobody else can begin until Share.
  bool IsAlone() const { return FIsAlone; }
  void Share();

 private:
  std::filesystem::path FFolder;
  TDescriptor FDescriptor;
  bool FIsAlone = false;
};

// Whether aPath, not followed if it is a link, is a regular file of this account.
bool IsOwnPlainFile(const std::filesystem::path& aPath);

// Whether aPath is a regular file of this account and its only name, with no link on its way, in a folder
// that only this account can enter and that a TFolderUse holds now.
bool IsOwnFileInFolderInUse(const std::filesystem::path& aPath);

}  // namespace dravik
