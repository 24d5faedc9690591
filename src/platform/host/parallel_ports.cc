#include "platform/host/parallel_ports.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace corvane {

namespace {

std::string Hex(uint16_t address) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%x", address);
  return text;
}

}  // namespace

ParallelPorts::ParallelPorts(std::ostream& notices) : notices_(notices) {}

ParallelPorts::~ParallelPorts() {
  for (const auto& [address, port] : ports_) {
    if (!port) continue;
    ieee1284_write_data(port, 0x00);
    ieee1284_release(port);
    ieee1284_close(port);
  }
  if (listed_) ieee1284_free_ports(&list_);
}

void ParallelPorts::Write(uint16_t address, uint8_t value, MachineTime) {
  std::lock_guard lock(mutex_);
  auto it = ports_.find(address);
  if (it == ports_.end()) it = ports_.emplace(address, Claim(address)).first;
  if (it->second) ieee1284_write_data(it->second, value);
}

parport* ParallelPorts::Claim(uint16_t address) {
  parport* port = Find(address);
  if (!port) {
    Notice("no parallel port at " + Hex(address) + list_error_ + "; the codes go nowhere");
    return nullptr;
  }
  const std::string where = Hex(address) + " (" + port->name + ")";
  int capabilities = 0;
  errno = 0;
  int error = ieee1284_open(port, 0, &capabilities);
  if (error == E1284_OK && !(capabilities & CAP1284_RAW)) {
    ieee1284_close(port);
    error = E1284_NOTAVAIL;
  }
  if (error == E1284_OK) {
    errno = 0;
    error = ieee1284_claim(port);
    if (error == E1284_OK) return port;
    ieee1284_close(port);
  }
  const int saved_errno = errno;
  const bool denied = saved_errno == EACCES || saved_errno == EPERM;
  Notice("cannot open the parallel port at " + where + ": " + Reason(error, saved_errno) +
         (denied ? "; join the group lp" : "; the codes go nowhere"));
  return nullptr;
}

parport* ParallelPorts::Find(uint16_t address) {
  if (!listed_ && list_error_.empty()) {
    errno = 0;
    const int error = ieee1284_find_ports(&list_, 0);
    listed_ = error == E1284_OK;
    if (!listed_) list_error_ = " (the ports cannot be listed: " + Reason(error, errno) + ")";
  }
  if (!listed_) return nullptr;
  for (int i = 0; i < list_.portc; ++i) {
    if (list_.portv[i]->base_addr == address) return list_.portv[i];
  }
  return nullptr;
}

std::string ParallelPorts::Reason(int error, int saved_errno) {
  if (saved_errno == EACCES || saved_errno == EPERM) return "permission denied";
  std::string why;
  switch (error) {
    case E1284_NOMEM:
      why = "out of memory";
      break;
    case E1284_NOTAVAIL:
      why = "its data lines cannot be set directly";
      break;
    case E1284_INVALIDPORT:
      why = "it is no usable port";
      break;
    case E1284_SYS:
    case E1284_INIT:
      if (saved_errno != 0) {
        why = std::strerror(saved_errno);
        if (!why.empty())
          why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
      } else {
        why = "it could not be set up (another driver may hold it)";
      }
      break;
    default:
      why = "error " + std::to_string(error);
      break;
  }
  return why;
}

void ParallelPorts::Notice(const std::string& line) {
  notices_ << "corvane: " << line << '\n' << std::flush;
}

}  // namespace corvane
