#include "tests/soak/sandbox.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/files.h"

namespace dravik::soak {
namespace {

void Check(int aResult, std::string_view aWhat) {
  if (aResult != 0) throw EOSError(aWhat);
}

void EnterUserNamespace() {
  const std::string user = fmt::format("{0} {0} 1", geteuid());
  const std::string group = fmt::format("{0} {0} 1", getegid());
  Check(unshare(CLONE_NEWUSER), "Cannot make a user namespace, which a run without root's rights needs");
  TFile("/proc/self/setgroups", O_WRONLY).Write("deny");
  TFile("/proc/self/uid_map", O_WRONLY).Write(user);
  TFile("/proc/self/gid_map", O_WRONLY).Write(group);
}

void SwitchLoopbackOn() {
  const TDescriptor control(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  ifreq request{.ifr_ifrn = {"lo"}};
  request.ifr_flags = IFF_UP;
  Check(ioctl(control.Get(), SIOCSIFFLAGS, &request), "Cannot switch the loopback network on");
}

}  // namespace

void EnterSandbox() {
  if (geteuid() != 0) EnterUserNamespace();
  Check(unshare(CLONE_NEWNS | CLONE_NEWNET), "Cannot make mount and network namespaces");
  Check(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), "Cannot keep mounts private");
  SwitchLoopbackOn();
}

TSmallDisk::TSmallDisk(std::filesystem::path aFolder) : FFolder(std::move(aFolder)) {
  Check(mount("soak", FFolder.c_str(), "tmpfs", 0, "size=32m,mode=700"), "Cannot mount " + FFolder.string());
}

TSmallDisk::~TSmallDisk() {
  umount2(FFolder.c_str(), MNT_DETACH);
}

void TSmallDisk::Fill(std::uint64_t aSpare) const {
  TFile ballast(FBallast, O_WRONLY | O_CREAT | O_APPEND);
  const std::string block(65536, '\0');
  try {
    while (true) ballast.Write(block);
  } catch (const EOSError& error) {
    if (error.Code() != ENOSPC) throw;
  }
  resize_file(FBallast, ballast.Size() - std::min(aSpare, ballast.Size()));
}

void TSmallDisk::Relieve() const {
  DeleteFile(FBallast);
}

}  // namespace dravik::soak
