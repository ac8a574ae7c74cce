#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/ascii.h"
#include "platform/cipher.h"
#include "platform/error.h"

namespace dravik {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(std::string_view aAction, const fs::path& aPath) {
  const int code = errno;
  throw EOSError(fmt::format("Cannot {} \"{}\"", aAction, aPath.string()), code);
}

fs::path FolderOf(const fs::path& aPath) {
  return aPath.has_parent_path() ? aPath.parent_path() : ".";
}

// A file beside aPath whose content has reached the disk.
TOwnedFile WriteDraft(const fs::path& aPath, std::string_view aContent, mode_t aMode) {
  TOwnedFile draft = CreateUniqueFile(FolderOf(aPath), "." + aPath.filename().string() + ".", ".new");
  TFile file(draft.Path(), O_WRONLY | O_NOFOLLOW);
  file.Write(aContent);
  // A tool run by root must not take a private file away from the service's account. Anyone else may
  // not give files away, and need not.
  struct stat owner {};
  if (geteuid() == 0 && (stat(aPath.c_str(), &owner) == 0 || stat(FolderOf(aPath).c_str(), &owner) == 0) &&
      fchown(file.Descriptor(), owner.st_uid, owner.st_gid) != 0 && errno != EPERM && errno != EINVAL) {
    Fail("write", aPath);
  }
  if (fchmod(file.Descriptor(), aMode) != 0 || fsync(file.Descriptor()) != 0) Fail("write", aPath);
  file.Close();
  return draft;
}

// Makes a new name last through a power cut, where the file system can.
void SyncFolderOf(const fs::path& aPath) {
  const TDescriptor folder(open(FolderOf(aPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder) fsync(folder.Get());
}

}  // namespace

TDescriptor::~TDescriptor() {
  if (FValue >= 0) close(FValue);
}

TFile::TFile(fs::path aPath, int aFlags, mode_t aMode)
    : FPath(std::move(aPath)), FDescriptor(open(FPath.c_str(), aFlags | O_CLOEXEC, aMode)) {
  if (!FDescriptor) Fail((aFlags & O_CREAT) != 0 ? "create" : "open", FPath);
}

TFile TFile::OpenForReading(const fs::path& aPath) {
  return TFile(aPath, O_RDONLY);
}

std::optional<TFile> TFile::CreateExclusive(const fs::path& aPath) {
  try {
    return TFile(aPath, O_RDWR | O_CREAT | O_EXCL);
  } catch (const EOSError& error) {
    if (error.Code() == EEXIST) return std::nullopt;
    throw;
  }
}

std::size_t TFile::Read(void* aBuffer, std::size_t aSize) {
  std::size_t filled = 0;
  while (filled < aSize) {
    const ssize_t count = read(Descriptor(), static_cast<char*>(aBuffer) + filled, aSize - filled);
    if (count == 0) break;
    if (count > 0) {
      filled += count;
    } else if (errno != EINTR) {
      Fail("read", FPath);
    }
  }
  return filled;
}

std::string TFile::ReadToEnd() {
  // The size is not asked for: the files of /proc do not know theirs.
  std::string content;
  for (std::size_t step = 4096;; step = content.size()) {
    const std::size_t filled = content.size();
    content.resize(filled + step);
    const std::size_t count = Read(content.data() + filled, step);
    content.resize(filled + count);
    if (count < step) return content;
  }
}

void TFile::Write(std::string_view aBytes) {
  while (!aBytes.empty()) {
    const ssize_t count = write(Descriptor(), aBytes.data(), aBytes.size());
    if (count >= 0) {
      aBytes.remove_prefix(count);
    } else if (errno != EINTR) {
      Fail("write", FPath);
    }
  }
}

void TFile::Seek(std::uint64_t aOffset) {
  if (lseek(Descriptor(), static_cast<off_t>(aOffset), SEEK_SET) < 0) Fail("seek in", FPath);
}

std::uint64_t TFile::Size() const {
  struct stat status {};
  if (fstat(Descriptor(), &status) != 0) Fail("measure", FPath);
  return status.st_size;
}

void TFile::Close() {
  if (FDescriptor && close(FDescriptor.Release()) != 0) Fail("write", FPath);
}

TOwnedFile::~TOwnedFile() {
  if (!FPath.empty()) DeleteFile(FPath);
}

std::string ReadFile(const fs::path& aPath) {
  return TFile::OpenForReading(aPath).ReadToEnd();
}

void ReplaceFile(const fs::path& aPath, std::string_view aContent, mode_t aMode) {
  TOwnedFile draft = WriteDraft(aPath, aContent, aMode);
  if (rename(draft.Path().c_str(), aPath.c_str()) != 0) Fail("replace", aPath);
  draft.Release();
  SyncFolderOf(aPath);
}

bool CreateFileOnce(const fs::path& aPath, std::string_view aContent) {
  const TOwnedFile draft = WriteDraft(aPath, aContent, kPrivateMode);
  if (link(draft.Path().c_str(), aPath.c_str()) != 0) {
    if (errno == EEXIST) return false;
    Fail("create", aPath);
  }
  SyncFolderOf(aPath);
  return true;
}

bool DeleteFile(const fs::path& aPath) noexcept {
  return unlink(aPath.c_str()) == 0;
}

TOwnedFile CreateUniqueFile(const fs::path& aFolder, std::string_view aPrefix, std::string_view aSuffix) {
  for (;;) {
    fs::path path = aFolder / fmt::format("{}{}{}", aPrefix, ToHex(RandomBytes(16)), aSuffix);
    if (TFile::CreateExclusive(path)) return TOwnedFile(std::move(path));
  }
}

std::optional<std::string> PrivateFolderFault(const fs::path& aPath) {
  // "link/" would be followed.
  const fs::path folder = aPath.has_filename() ? aPath : aPath.parent_path();
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0) return fmt::format("cannot be opened: {}", std::strerror(errno));
  if (S_ISLNK(status.st_mode)) return "is a link";
  if (!S_ISDIR(status.st_mode)) return "is not a folder";
  if (status.st_uid != geteuid())
    return fmt::format("belongs to account {}, not to {}", status.st_uid, geteuid());
  if ((status.st_mode & 077) != 0)
    return fmt::format("is open to other accounts (mode {:04o})", status.st_mode & 07777);

  // The owner of a folder on the way, or anyone who may write it without the sticky bit, can rename ours.
  char real[PATH_MAX];
  if (realpath(FolderOf(fs::absolute(folder)).c_str(), real) == nullptr) return "cannot be opened";
  for (fs::path above = real;; above = above.parent_path()) {
    if (stat(above.c_str(), &status) != 0)
      return fmt::format("lies in \"{}\", which cannot be opened", above.string());
    const bool isShared = (status.st_mode & 022) != 0 && (status.st_mode & S_ISVTX) == 0;
    if ((status.st_uid != 0 && status.st_uid != geteuid()) || isShared) {
      return fmt::format("lies in \"{}\", which another account can change", above.string());
    }
    if (above == above.root_path()) return std::nullopt;
  }
}

void EnsurePrivateFolder(const fs::path& aFolder) {
  if (mkdir(aFolder.c_str(), 0700) != 0 && errno != EEXIST) Fail("create", aFolder);
  if (const auto fault = PrivateFolderFault(aFolder)) {
    throw EOSError(fmt::format("\"{}\" {}", aFolder.string(), *fault), EPERM);
  }
}

TFolderUse::TFolderUse(const fs::path& aFolder)
    : FFolder(aFolder), FDescriptor(open(aFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (!FDescriptor) Fail("open", aFolder);
  if (flock(FDescriptor.Get(), LOCK_EX | LOCK_NB) == 0) {
    FIsAlone = true;
  } else if (errno == EWOULDBLOCK) {
    Share();
  } else {
    Fail("lock", aFolder);
  }
}

void TFolderUse::Share() {
  while (flock(FDescriptor.Get(), LOCK_SH) != 0) {
    if (errno != EINTR) Fail("lock", FFolder);
  }
  FIsAlone = false;
}

bool IsOwnPlainFile(const fs::path& aPath) {
  struct stat status {};
  return lstat(aPath.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid();
}

bool IsOwnFileInFolderInUse(const fs::path& aPath) {
  const fs::path folder = aPath.parent_path();
  if (!aPath.is_absolute() || aPath != aPath.lexically_normal() || !aPath.has_filename()) return false;
  char real[PATH_MAX];
  if (realpath(folder.c_str(), real) == nullptr || folder != fs::path(real)) return false;

  const TDescriptor folderFile(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat status {};
  if (!folderFile || fstat(folderFile.Get(), &status) != 0 || status.st_uid != geteuid() ||
      (status.st_mode & 077) != 0) {
    return false;
  }
  // Someone else's shared lock keeps ours out; in a folder that no other account can open, it is one of ours.
  if (flock(folderFile.Get(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return false;

  const TDescriptor file(
      openat(folderFile.Get(), aPath.filename().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  return file && fstat(file.Get(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
         status.st_nlink == 1;
}

}  // namespace dravik
