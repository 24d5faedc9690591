// SPDX-License-Identifier: MIT
#include <grp.h>
#include <ieee1284.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <vector>

#include "transmit/host/parallel_ports.h"

namespace corvane {
namespace {

// Ports are named by their index in list_, so FindPorts must have succeeded before any method that
// takes an index is called.
class SystemPorts final : public PortLibrary {
 public:
  ~SystemPorts() override {
    if (listed_) ieee1284_free_ports(&list_);
  }

  Result FindPorts(std::vector<Port>& ports) override {
    errno = 0;
    const int error = ieee1284_find_ports(&list_, 0);
    // Saved at once, because filling the vector below may change errno.
    const int saved = errno;
    listed_ = error == E1284_OK;
    // When listing failed, `ports` is left as it was. Entries are appended in list order, so an
    // index into `ports` fits list_ only if the vector came in empty.
    for (int i = 0; listed_ && i < list_.portc; ++i) {
      const parport* port = list_.portv[i];
      ports.push_back({port->name ? port->name : "", static_cast<uint16_t>(port->base_addr),
                       port->filename ? port->filename : ""});
    }
    return {error, saved};
  }

  Result Open(size_t index, bool& raw) override {
    int capabilities = 0;
    errno = 0;
    const int error = ieee1284_open(list_.portv[index], 0, &capabilities);
    // `capabilities` starts at 0, so an open that sets nothing reports no raw access.
    raw = (capabilities & CAP1284_RAW) != 0;
    return {error, errno};
  }

  Result Claim(size_t index) override {
    errno = 0;
    const int error = ieee1284_claim(list_.portv[index]);
    return {error, errno};
  }

  void WriteData(size_t index, uint8_t value) override {
    ieee1284_write_data(list_.portv[index], value);
  }

  uint8_t ReadData(size_t index) override {
    return static_cast<uint8_t>(ieee1284_read_data(list_.portv[index]));
  }

  void Close(size_t index, bool claimed) override {
    // A claimed port has to be released before its handle is closed.
    if (claimed) ieee1284_release(list_.portv[index]);
    ieee1284_close(list_.portv[index]);
  }

  std::optional<std::string> FileGroup(const std::string& path) override {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    group entry{};
    group* found = nullptr;
    std::vector<char> buffer(16384);
    // A group without an entry also returns 0, but with `found` null. That case, and a buffer too
    // small, fall through to the numeric id.
    if (getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
      return std::string(found->gr_name);
    }
    return std::to_string(info.st_gid);
  }

  std::optional<std::string> Holder(const std::string& name) override {
    // A slash would lead the path below out of the port's own folder.
    if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
    std::ifstream active("/proc/sys/dev/parport/" + name + "/devices/active");
    std::string holder;
    // The kernel writes "none" when no driver holds the port.
    if (!std::getline(active, holder) || holder.empty() || holder == "none") return std::nullopt;
    return holder;
  }

 private:
  parport_list list_{};
  bool listed_ = false;
};

}  // namespace

std::unique_ptr<PortLibrary> SystemPortLibrary() {
  return std::make_unique<SystemPorts>();
}

}  // namespace corvane
