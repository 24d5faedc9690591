// SPDX-License-Identifier: MIT
// A stand-in for libieee1284, preloaded into corvane (LD_PRELOAD) by the stall check: it has one
// port, parport0 at 0x378, which opens and claims for anyone, and whose data register keeps
// every write with the CLOCK_MONOTONIC time at which the lines took it. Every K-th write that
// changes the lines can be held back by U µs first, as a virtual machine's host stalls a write:
// the lines change late, and the write returns late. Only the calls corvane makes are here.
//
//   CORVANE_STANDIN_RECORD=FILE  where the record is written when the port is closed
//   CORVANE_STANDIN_HOLD=K:U     hold every K-th level change back by U microseconds
//   CORVANE_STANDIN_WRITES=N     room for N writes (2,097,152 by default); later ones are counted
//
// The record is text: "claimed NS", "released NS", "dropped N", then one "NS VALUE" line per
// write (VALUE in hex), oldest first.

#include <ieee1284.h>
#include <time.h>

#include <atomic>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr size_t kDefaultWrites = size_t{1} << 21;

struct Write {
  int64_t ns;
  uint8_t value;
};

int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

/// The one port and what it keeps; made at the first call, from the environment.
class StandIn {
 public:
  StandIn() {
    const char* writes = std::getenv("CORVANE_STANDIN_WRITES");
    capacity_ = writes ? std::strtoull(writes, nullptr, 10) : kDefaultWrites;
    writes_.reset(new Write[capacity_]);  // untouched until written
    const char* hold = std::getenv("CORVANE_STANDIN_HOLD");
    long every = 0;
    long us = 0;
    if (hold && std::sscanf(hold, "%ld:%ld", &every, &us) == 2 && every > 0 && us > 0) {
      hold_every_ = static_cast<uint64_t>(every);
      hold_ns_ = us * 1000;
    }
  }

  parport_list List() { return {1, ports_}; }
  void Claimed() { claimed_ns_ = NowNs(); }
  void Released() { released_ns_ = NowNs(); }
  uint8_t data() const { return data_; }

  /// Called by the tick thread while a code plays and by the program's thread around the run,
  /// never by both at once (the port outlives the tick thread).
  void WriteData(uint8_t value) {
    if (value != data_ && hold_every_ > 0 && ++changes_ % hold_every_ == 0) {
      const int64_t until = NowNs() + hold_ns_;
      while (NowNs() < until) {
      }
    }
    data_ = value;
    const size_t at = count_.fetch_add(1, std::memory_order_relaxed);
    if (at < capacity_) writes_[at] = {NowNs(), value};
  }

  void WriteRecord() const {
    const char* path = std::getenv("CORVANE_STANDIN_RECORD");
    if (!path) return;
    std::FILE* file = std::fopen(path, "w");
    if (!file) return;
    const size_t count = count_.load();
    const size_t kept = count < capacity_ ? count : capacity_;
    std::fprintf(file, "claimed %" PRId64 "\nreleased %" PRId64 "\ndropped %zu\n", claimed_ns_,
                 released_ns_, count - kept);
    for (size_t i = 0; i < kept; ++i) {
      std::fprintf(file, "%" PRId64 " %02x\n", writes_[i].ns, writes_[i].value);
    }
    std::fclose(file);
  }

 private:
  parport port_{"parport0", 0x378, 0x778, nullptr, "/dev/parport0"};
  parport* ports_[1] = {&port_};
  size_t capacity_ = 0;
  std::unique_ptr<Write[]> writes_;
  std::atomic<size_t> count_{0};
  uint64_t hold_every_ = 0;
  int64_t hold_ns_ = 0;
  uint64_t changes_ = 0;
  uint8_t data_ = 0;
  int64_t claimed_ns_ = -1;
  int64_t released_ns_ = -1;
};

StandIn& Port() {
  static StandIn port;
  return port;
}

}  // namespace

extern "C" {

int ieee1284_find_ports(parport_list* list, int) {
  *list = Port().List();
  return E1284_OK;
}

void ieee1284_free_ports(parport_list* list) {
  *list = {0, nullptr};
}

int ieee1284_open(parport*, int, int* capabilities) {
  if (capabilities) *capabilities = CAP1284_RAW;
  return E1284_OK;
}

int ieee1284_claim(parport*) {
  Port().Claimed();
  return E1284_OK;
}

void ieee1284_release(parport*) {
  Port().Released();
}

int ieee1284_close(parport*) {
  Port().WriteRecord();
  return E1284_OK;
}

void ieee1284_write_data(parport*, unsigned char value) {
  Port().WriteData(value);
}

int ieee1284_read_data(parport*) {
  return Port().data();
}

}  // extern "C"
