// SPDX-License-Identifier: MIT
#include "platform/sim/simulation.h"

#include <algorithm>
#include <utility>

namespace corvane {

class Simulation::Recorder final : public PortDevice {
 public:
  explicit Recorder(std::vector<PortWrite>& log) : log_(log) {}
  void Write(uint16_t port, uint8_t value, MachineTime when) override {
    log_.push_back({when, port, value});
  }

 private:
  std::vector<PortWrite>& log_;
};

class Simulation::SimPc final : public PcCore {
 public:
  explicit SimPc(Simulation& sim) : PcCore([&sim] { return sim.now_; }, nullptr), sim_(sim) {}
  bool Halt(std::chrono::milliseconds limit) override { return sim_.Halt(limit); }
  void IoDelay() override {}

 private:
  Simulation& sim_;
};

class Simulation::SimDos final : public Dos {
 public:
  SimDos(Simulation& sim, std::vector<std::string> args) : Dos(std::move(args)), sim_(sim) {}

 private:
  void DoWrite(std::string_view text) override {
    if (sim_.options_.console) {
      sim_.options_.console->write(text.data(), static_cast<std::streamsize>(text.size()));
    } else {
      sim_.console_.append(text);
    }
  }
  bool DoConsoleIsTerminal() const override { return sim_.options_.console_is_terminal; }
  bool DoKeyPressed() override {
    sim_.MoveScriptedEvents();
    return !sim_.keys_.empty();
  }
  uint8_t DoReadKey() override {
    sim_.MoveScriptedEvents();
    if (sim_.keys_.empty() && !sim_.scripted_keys_.empty()) {
      sim_.AdvanceTo(sim_.WaitEnd(sim_.scripted_keys_.begin()->first));
    }
    if (sim_.keys_.empty()) return 0;
    const uint8_t key = sim_.keys_.front();
    sim_.keys_.pop_front();
    return key;
  }
  void DoDelay(uint16_t ms) override {
    if (sim_.options_.log_waits) sim_.waits_.push_back({sim_.now_, ms});
    sim_.AdvanceTo(sim_.WaitEnd(sim_.now_ + Ms(ms)));
  }
  bool TakeBreak() override {
    sim_.MoveScriptedEvents();
    if (sim_.breaks_pending_ == 0) return false;
    --sim_.breaks_pending_;
    return true;
  }
  int TakeTermination() override {
    sim_.MoveScriptedEvents();
    return std::exchange(sim_.termination_pending_, 0);
  }
  std::unique_ptr<ByteSource> DoOpen(const std::string& name) override {
    if (auto it = sim_.memory_files_.find(name); it != sim_.memory_files_.end()) {
      return MemorySource(it->second.first, it->second.second);
    }
    return sim_.files_ ? sim_.files_->Open(name) : nullptr;
  }
  std::string DoOpenProblem(const std::string& name) override {
    if (sim_.memory_files_.contains(name)) return {};
    return sim_.files_ ? sim_.files_->OpenProblem(name) : "";
  }
  std::string DoGetEnv(const std::string& name) const override {
    const auto it = sim_.env_.find(name);
    return it == sim_.env_.end() ? "" : it->second;
  }
  std::vector<std::string> DoListDirectory() override {
    std::vector<std::string> names;
    if (sim_.files_) names = sim_.files_->ListDirectory();
    for (const auto& [name, file] : sim_.memory_files_) {
      if (name.find('/') == std::string::npos) names.push_back(name);
    }
    return names;
  }

  Simulation& sim_;
};

Simulation::Simulation(std::vector<std::string> args) : Simulation(std::move(args), Options{}) {}

Simulation::Simulation(std::vector<std::string> args, Options options)
    : options_(options),
      recorder_(std::make_unique<Recorder>(port_log_)),
      pc_(std::make_unique<SimPc>(*this)),
      dos_(std::make_unique<SimDos>(*this, std::move(args))) {
  if (options_.log_ports) pc_->SetObserver(recorder_.get());
}

Simulation::~Simulation() = default;

Dos& Simulation::dos() {
  return *dos_;
}
Pc& Simulation::pc() {
  return *pc_;
}
PcCore& Simulation::core() {
  return *pc_;
}

void Simulation::AdvanceTo(MachineTime t) {
  for (;;) {
    const MachineTime tick = pc_->NextTickAfter(now_);
    if (tick > t || (timer_stop_ >= 0 && tick >= timer_stop_)) break;
    DeliverTick(tick);
  }
  if (pace_ && t > now_) pace_(t);
  now_ = std::max(now_, t);
}

void Simulation::DeliverTick(MachineTime tick) {
  if (pace_) pace_(tick);
  FollowPlays();
  now_ = tick;
  if (in_play_) ++play_ticks_;
  for (auto it = stalls_.begin(); it != stalls_.end(); ++it) {
    const bool in_time = it->play == 0 && it->at <= tick && tick < it->at + it->length;
    const bool at_tick = in_play_ && it->play == plays_ && it->at == play_ticks_;
    if (in_time || at_tick) {
      now_ = in_time ? it->at + it->length : tick + it->length;
      stalls_.erase(it);
      break;
    }
  }
  pc_->RaiseTimerIrq();
}

void Simulation::FollowPlays() {
  const PcCore::TimerState timer = pc_->timer_state();
  if (timer.generation == timer_generation_) return;
  timer_generation_ = timer.generation;
  in_play_ = timer.period < Ms(5);
  play_ticks_ = 0;
  if (in_play_) ++plays_;
}

bool Simulation::Halt(std::chrono::milliseconds limit) {
  const uint64_t seen = pc_->handled_interrupts();
  const MachineTime deadline = now_ + Ms(limit.count());
  while (pc_->handled_interrupts() == seen) {
    const MachineTime tick = pc_->NextTickAfter(now_);
    const bool stopped = timer_stop_ >= 0 && tick >= timer_stop_;
    if (stopped || tick > deadline) {
      if (pace_ && deadline > now_) pace_(deadline);
      now_ = std::max(now_, deadline);
      return false;
    }
    DeliverTick(tick);
  }
  return true;
}

void Simulation::ScriptKey(MachineTime at, uint8_t key) {
  scripted_keys_.emplace(at, key);
}

void Simulation::ScriptBreak(MachineTime at) {
  scripted_breaks_.push_back(at);
}

void Simulation::ScriptTermination(MachineTime at, int signal_number) {
  scripted_terminations_.emplace(at, signal_number);
}

MachineTime Simulation::WaitEnd(MachineTime end) const {
  const auto next = scripted_terminations_.lower_bound(now_);
  if (next != scripted_terminations_.end()) end = std::min(end, next->first);
  for (MachineTime at : scripted_breaks_) {
    if (at >= now_) end = std::min(end, at);
  }
  return end;
}

void Simulation::StopTimerAt(MachineTime at) {
  timer_stop_ = at;
}

void Simulation::ScriptStall(MachineTime at, MachineTime length) {
  stalls_.push_back({0, at, length});
}

void Simulation::ScriptStallInPlay(int code, int sample, MachineTime length) {
  stalls_.push_back({code, sample, length});
}

void Simulation::MoveScriptedEvents() {
  while (!scripted_keys_.empty() && scripted_keys_.begin()->first <= now_) {
    keys_.push_back(scripted_keys_.begin()->second);
    scripted_keys_.erase(scripted_keys_.begin());
  }
  const auto due = std::remove_if(scripted_breaks_.begin(), scripted_breaks_.end(),
                                  [this](MachineTime at) { return at <= now_; });
  breaks_pending_ += static_cast<int>(scripted_breaks_.end() - due);
  scripted_breaks_.erase(due, scripted_breaks_.end());
  while (!scripted_terminations_.empty() && scripted_terminations_.begin()->first <= now_) {
    if (termination_pending_ == 0) termination_pending_ = scripted_terminations_.begin()->second;
    scripted_terminations_.erase(scripted_terminations_.begin());
  }
}

void Simulation::AddFile(const std::string& name, std::string bytes, long fail_after) {
  memory_files_[name] = {std::move(bytes), fail_after};
}

void Simulation::AttachDevice(uint16_t port, PortDevice* device) {
  pc_->AttachDevice(port, device);
}

namespace {

/// Machine time for microseconds, rounded down, from an offset so that nothing drifts.
MachineTime Micros(uint64_t us) {
  return FromNanoseconds(static_cast<int64_t>(us) * 1000);
}

}  // namespace

void Simulation::EmitPulses(const std::string& device, uint16_t carrier,
                            std::span<const uint32_t> durations, uint32_t space_after) {
  const auto level = [this](bool pulse, MachineTime when) {
    if (infrared_receiver_) infrared_receiver_->Write(kInfraredPort, pulse ? 0xFF : 0x00, when);
  };
  const MachineTime start = now_;
  uint64_t offset = 0;
  for (size_t i = 0; i < durations.size(); ++i) {
    level(i % 2 == 0, start + Micros(offset));
    offset += durations[i];
  }
  const MachineTime end = start + Micros(offset);
  level(false, end);
  if (options_.log_ports) {
    transmissions_.push_back({start, device, carrier, {durations.begin(), durations.end()}});
  }
  AdvanceTo(end + Micros(space_after));
}

void Simulation::SetInfraredReceiver(PortDevice* receiver) {
  infrared_receiver_ = receiver;
}

void Simulation::FailTransmitterOpen(std::string cause) {
  transmitter_open_failure_ = std::move(cause);
}

void Simulation::RefuseTransmissionsFrom(size_t index) {
  refuse_from_ = index;
}

}  // namespace corvane
