// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A 64 KiB tmpfs in a fresh folder: a write larger than that meets a full disk. mounted() is
// false where mounting is not allowed (it needs root); the test then skips.
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vemtra::testing {

class SmallDisk {
  public:
    SmallDisk() {
        char name[] = "/tmp/vemtra-disk-XXXXXX";
        if (::mkdtemp(name) == nullptr) return;
        folder_ = name;
        mounted_ = ::mount("tmpfs", name, "tmpfs", 0, "size=64k,mode=0777") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
        if (!folder_.empty()) ::rmdir(folder_.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    const std::string& folder() const { return folder_; }

  private:
    std::string folder_;
    bool mounted_ = false;
};

}  // namespace vemtra::testing
