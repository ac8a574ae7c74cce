#pragma once

#include <cstdint>
#include <filesystem>

namespace dravik::soak {

// Gives this process and its children mounts and a loopback network of their own. Without root's rights that
// takes a user namespace, so it must come before the first thread.
void EnterSandbox();

// A small file system in memory over a folder, for a process in the sandbox.
class TSmallDisk {
 public:
  explicit TSmallDisk(std::filesystem::path aFolder);
  TSmallDisk(const TSmallDisk&) = delete;
  TSmallDisk& operator=(const TSmallDisk&) = delete;
  ~TSmallDisk();

  // Takes all the room there is, then gives aSpare bytes back.
  void Fill(std::uint64_t aSpare) const;
  void Relieve() const;

 private:
  const std::filesystem::path FFolder;
  const std::filesystem::path FBallast = FFolder / "ballast";
};

}  // namespace dravik::soak
