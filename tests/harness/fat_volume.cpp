#include "tests/harness/fat_volume.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "tests/harness/shell.h"

namespace harness {
namespace {

const commit::FileCalls& System() { return commit::SystemCalls(); }

commit::FileCalls MakeCallsWithoutLinksOrModes() {
  commit::FileCalls calls = System();
  calls.openat = [](int directory, const char* name, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
      errno = EOPNOTSUPP;
      return -1;
    }
    const int fd = System().openat(directory, name, flags, mode);
    // The file system's one mode, whatever the call asked.
    if (fd >= 0 && (flags & O_CREAT) != 0) System().fchmod(fd, 0755);
    return fd;
  };
  calls.mkdirat = [](int directory, const char* name, mode_t mode) {
    const int made = System().mkdirat(directory, name, mode);
    if (made == 0) fchmodat(directory, name, 0755, 0);
    return made;
  };
  calls.fchmod = [](int, mode_t) {
    errno = ENOSYS;
    return -1;
  };
  calls.fchown = [](int, uid_t, gid_t) {
    errno = ENOSYS;
    return -1;
  };
  calls.linkat = [](int, const char*, int, const char*, int) {
    errno = EPERM;
    return -1;
  };
  calls.renameat2 = [](int from, const char* name, int to, const char* as, unsigned flags) {
    if (flags != 0) {
      errno = EINVAL;
      return -1;
    }
    return System().renameat2(from, name, to, as, 0);
  };
  return calls;
}

// An exFAT image on a loop device, mounted for the process's life.
class Mounted {
 public:
  Mounted() {
    // The tools are in the system's directories, which a PATH may leave out.
    const char* path = std::getenv("PATH");
    setenv("PATH",
           (std::string(path != nullptr ? path : "/usr/bin:/bin") + ":/usr/sbin:/sbin").c_str(), 1);
    if (geteuid() != 0) {
      why_ = "mounting a volume needs root";
      return;
    }
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
      why_ = "no /dev/fuse";
      return;
    }
    std::string out;
    if (harness::RunCommand(
            "command -v mkfs.exfat && command -v mount.exfat-fuse && command -v losetup", out) !=
        0) {
      why_ = "no mkfs.exfat, mount.exfat-fuse or losetup (exfatprogs, exfat-fuse, mount)";
      return;
    }
    std::string pattern =
        (std::filesystem::temp_directory_path() / "fldcopy-exfat-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      why_ = "mkdtemp failed";
      return;
    }
    top_ = pattern;
    const std::string image = top_ + "/volume.img";
    const std::string mount = top_ + "/mnt";
    std::filesystem::create_directory(mount);
    if (harness::RunCommand("truncate -s 32M " + harness::ShellQuoted(image) + " && mkfs.exfat " +
                                harness::ShellQuoted(image) + " >/dev/null",
                            out) != 0) {
      why_ = "mkfs.exfat failed";
      return;
    }
    if (harness::RunCommand("losetup -f --show " + harness::ShellQuoted(image) + " 2>/dev/null",
                            device_) != 0 ||
        device_.empty()) {
      why_ = "no loop device to put the volume on";
      device_.clear();
      return;
    }
    while (!device_.empty() && device_.back() == '\n') device_.pop_back();
    if (harness::RunCommand("mount.exfat-fuse -o umask=022 " + harness::ShellQuoted(device_) + " " +
                                harness::ShellQuoted(mount) + " >/dev/null 2>&1",
                            out) != 0) {
      why_ = "mount.exfat-fuse failed";
      return;
    }
    mount_ = mount;
  }
  ~Mounted() {
    std::string out;
    if (!mount_.empty())
      harness::RunCommand("umount -l " + harness::ShellQuoted(mount_) + " 2>/dev/null", out);
    if (!device_.empty())
      harness::RunCommand("losetup -d " + harness::ShellQuoted(device_) + " 2>/dev/null", out);
    std::error_code ignored;
    if (!top_.empty()) std::filesystem::remove_all(top_, ignored);
  }
  const std::string& Mount(std::string& why) const {
    why = why_;
    return mount_;
  }

 private:
  std::string top_, device_, mount_, why_;
};

}  // namespace

const char* VolumeName(Volume volume) {
  switch (volume) {
    case Volume::Local: return "";
    case Volume::WithoutLinksOrModes: return "WithoutLinksOrModes";
    case Volume::ExFat: return "OnExFat";
  }
  return "";
}

const commit::FileCalls& CallsWithoutLinksOrModes() {
  static const commit::FileCalls calls = MakeCallsWithoutLinksOrModes();
  return calls;
}

std::string ExFatVolume(std::string& why) {
  static const Mounted mounted;
  return mounted.Mount(why);
}

bool PrepareVolume(Volume volume, std::string& parent, std::string& why) {
  parent.clear();
  why.clear();
  switch (volume) {
    case Volume::Local: return true;
    case Volume::WithoutLinksOrModes: commit::Calls() = CallsWithoutLinksOrModes(); return true;
    case Volume::ExFat: parent = ExFatVolume(why); return !parent.empty();
  }
  return false;
}

void RestoreCalls() { commit::Calls() = commit::SystemCalls(); }

}  // namespace harness
