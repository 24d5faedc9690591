#include "platform/host/host_platform.h"

#include "platform/host/host_dos.h"
#include "platform/host/host_pc.h"
#include "platform/host/parallel_ports.h"

namespace corvane {

HostPlatform::HostPlatform(std::vector<std::string> args)
    : HostPlatform(std::move(args), Options{}) {}

HostPlatform::HostPlatform(std::vector<std::string> args, Options options)
    : pc_(std::make_unique<HostPc>()),
      dos_(std::make_unique<HostDos>(std::move(args), options.input_fd, options.output_fd)) {
  if (!options.port_device) {
    ports_ = std::make_unique<ParallelPorts>(*options.notices);
    options.port_device = ports_.get();
  }
  pc_->SetFallbackDevice(options.port_device);
}

HostPlatform::~HostPlatform() = default;

Dos& HostPlatform::dos() {
  return *dos_;
}
Pc& HostPlatform::pc() {
  return *pc_;
}
PcCore& HostPlatform::core() {
  return *pc_;
}

}  // namespace corvane
