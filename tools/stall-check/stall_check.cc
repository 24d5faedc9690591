// SPDX-License-Identifier: MIT
// The end-to-end stall check: the real corvane titles a disc through a stand-in libieee1284
// (preloaded) whose port records every write with its time and holds every K-th level change
// back by U µs, with every core busy as the timing benchmark's load keeps them; the recorded line
// is decoded with the virtual deck and compared with the preview's deck (corvane-sim's). For
// each pattern it tells the keys the deck took twice in one play, the keys the deck took nothing
// of that were not sent again (beyond those corvane told it gave up on, damaged every time they
// were sent) and the titles wrong on the deck that corvane's end report did not list (all must
// be 0), the titles wrong and listed, the codes sent again and the keys mended, and the run's
// time against the preview's. Exit status 1 when a key was doubled or lost untold, a wrong title
// went unlisted or corvane failed; 2 for a usage error.
//
//   stall_check [--corvane PATH] [--standin PATH] [--hold K:U]... [--titles N] [--length N]
//               [--deck FILE] [--no-load] [--keep DIR] [--verbose]
//
// With --deck, corvane sends to the deck that the profile FILE describes (--deck FILE), and the
// recorded line is read as that deck reads it: a key only after its frames per press in a row.
// Without --hold: 2.5 ms every 997th level change, 0.9 ms every 611th, 5 ms every 1403rd. With
// --keep, each pattern's files stay in DIR/1, DIR/2, ...; --verbose tells every press the deck
// took other than its play's code.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/sim_run.h"
#include "bench/cpu_load.h"
#include "driver/deck_profile.h"
#include "platform/machine_time.h"
#include "stall_findings.h"

namespace corvane::stall_check {
namespace {

namespace fs = std::filesystem;

/// Between codes the line rests for CommandDelay at least; a held write takes a few ms at most.
constexpr int kCommandDelayMs = 20;
constexpr int64_t kPlayGapNs = 12'000'000;

struct Hold {
  long every;
  long us;
};

struct Options {
  std::string corvane;
  std::string standin;
  std::vector<Hold> holds;
  int titles = 6;
  int length = 10;
  bool load = true;
  bool verbose = false;
  std::string keep;
  /// --deck: the profile's path, and the frames in a row its deck takes a key after.
  std::string deck;
  int frames_per_press = 1;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: stall_check [--corvane PATH] [--standin PATH] [--hold K:U]... "
               "[--titles N] [--length N] [--deck FILE] [--no-load] [--keep DIR] [--verbose]\n");
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  const fs::path here = fs::canonical("/proc/self/exe").parent_path();
  o.corvane = (here / "corvane").string();
  o.standin = (here / "libcorvane-port-standin.so").string();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--no-load") {
      o.load = false;
    } else if (arg == "--verbose") {
      o.verbose = true;
    } else if (!has_value) {
      Usage();
    } else if (arg == "--corvane") {
      o.corvane = argv[++i];
    } else if (arg == "--standin") {
      o.standin = argv[++i];
    } else if (arg == "--hold") {
      Hold hold{};
      if (std::sscanf(argv[++i], "%ld:%ld", &hold.every, &hold.us) != 2 || hold.every < 1 ||
          hold.us < 1) {
        Usage();
      }
      o.holds.push_back(hold);
    } else if (arg == "--titles") {
      o.titles = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--length") {
      o.length = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--keep") {
      o.keep = argv[++i];
    } else if (arg == "--deck") {
      o.deck = fs::absolute(argv[++i]).string();
      std::string error;
      const std::optional<DeckProfile> profile = ParseDeckProfile(ReadFile(o.deck), error);
      if (!profile) {
        std::fprintf(stderr, "stall-check: %s: %s\n", o.deck.c_str(), error.c_str());
        std::exit(2);
      }
      o.frames_per_press = profile->FramesPerPress;
    } else {
      Usage();
    }
  }
  if (o.holds.empty()) o.holds = {{997, 2500}, {611, 900}, {1403, 5000}};
  // corvane runs in a folder of its own.
  o.corvane = fs::absolute(o.corvane).string();
  o.standin = fs::absolute(o.standin).string();
  return o;
}

/// A titles file of `titles` titles of `length` characters each, the same every time: characters
/// the deck's name entry takes as keyboard codes, tracks below and above 25 and 99, so that the
/// track keys, the tens key and the digits are all sent.
std::string MakeTitles(int titles, int length) {
  std::mt19937 random(23);
  std::uniform_int_distribution<int> pick(0x21, 0x7A);
  std::string text;
  std::set<int> used;
  for (int i = 0; i < titles; ++i) {
    if (i > 0) {
      int track = i % 3 == 1 ? i : 1 + (i * 37) % 250;
      while (!used.insert(track).second) ++track;
      text += std::to_string(track) + ") ";
    } else {
      text += "Disc ";
    }
    for (int c = 0; c < length; ++c) {
      int ch = pick(random);
      if (ch > 0x5A && ch < 0x5F) ch = ' ';
      text += static_cast<char>(c == 0 || c + 1 == length ? (ch == ' ' ? 'x' : ch) : ch);
    }
    text += "\r\n";
  }
  return text;
}

std::string Settings() {
  return "UseKeybRemoteCodes=1\r\nCommandDelay=" + std::to_string(kCommandDelayMs) + "\r\n";
}

/// The preview's deck and time, as corvane's own preview makes them.
struct Preview {
  DeckTitles titles;
  double seconds = 0;
};

Preview MakePreview(const Options& o, const std::string& titles) {
  std::ostringstream err;
  RunOptions options;
  if (!o.deck.empty()) options.deck = o.deck;
  const SimSetup setup = [&](Simulation& sim) {
    sim.AddFile("titles.txt", titles);
    sim.AddFile("Corvane.ini", Settings());
    if (!o.deck.empty()) sim.AddFile(o.deck, ReadFile(o.deck));
  };
  const SimRun run = RunOnVirtualDeck({"titles.txt"}, err, nullptr, setup, options);
  Preview preview;
  if (run.disc_title) preview.titles[0] = *run.disc_title;
  for (const auto& [track, title] : run.track_titles) preview.titles[track] = title;
  preview.seconds = static_cast<double>(run.end) / kUnitsPerSecond;
  return preview;
}

/// Runs corvane in `dir` on the stand-in port with `hold`; its exit status, -1 when it did not
/// run. Its console goes to console.txt, its stderr to err.txt.
int RunCorvane(const Options& o, const fs::path& dir, const Hold& hold) {
  std::vector<std::string> env = {
      "LD_PRELOAD=" + o.standin,
      "CORVANE_STANDIN_RECORD=" + (dir / "port.record").string(),
      "CORVANE_STANDIN_HOLD=" + std::to_string(hold.every) + ":" + std::to_string(hold.us),
      "PATH=/usr/bin:/bin",
      "HOME=" + dir.string(),
      "XDG_CONFIG_HOME=" + dir.string(),
  };
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = o.corvane, yes = "--yes", file = "titles.txt", deck = "--deck";
  std::string profile = o.deck;
  std::vector<char*> argv = {program.data(), yes.data()};
  if (!o.deck.empty()) argv.insert(argv.end(), {deck.data(), profile.data()});
  argv.insert(argv.end(), {file.data(), nullptr});
  const std::string console = (dir / "console.txt").string(), err = (dir / "err.txt").string();
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int error = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || error < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(error, 2);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

const char* Ordinal(long n) {
  if (n % 100 >= 11 && n % 100 <= 13) return "th";
  return n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
}

std::string Listed(const std::set<int>& tracks) {
  std::string text;
  for (int t : tracks) {
    if (!text.empty()) text += ',';
    text += std::to_string(t);
  }
  return text.empty() ? "none" : text;
}

/// One pattern: false when it failed the check.
bool CheckPattern(const Options& o, const fs::path& dir, const Hold& hold, const Preview& preview,
                  const std::string& titles) {
  fs::create_directories(dir);
  std::ofstream(dir / "titles.txt", std::ios::binary) << titles;
  std::ofstream(dir / "Corvane.ini", std::ios::binary) << Settings();
  int status;
  {
    bench::CpuLoad load(o.load);
    status = RunCorvane(o, dir, hold);
  }
  const std::string err = ReadFile(dir / "err.txt");
  const std::optional<PortRecord> record = ReadPortRecord((dir / "port.record").string());
  char pattern[64];
  std::snprintf(pattern, sizeof pattern, "%.1f ms every %ld%s level change", hold.us / 1000.0,
                hold.every, Ordinal(hold.every));
  if (status != 0 || !record) {
    std::printf("stall-check: %s: corvane exited %d%s; its stderr:\n%s", pattern, status,
                record ? "" : " and left no record of the port", err.c_str());
    return false;
  }
  const DeckFindings deck =
      ReadDeck(*record, kPlayGapNs, o.verbose ? &std::cerr : nullptr, o.frames_per_press);
  const Told told = ReadTold(err);
  const std::set<int> wrong = WrongTitles(deck.titles, preview.titles);
  std::set<int> unlisted;
  for (int t : wrong) {
    if (!told.listed.contains(t)) unlisted.insert(t);
  }
  const double seconds = static_cast<double>(record->released_ns - record->claimed_ns) / 1e9;
  std::printf(
      "stall-check: %s: %d plays; doubled keys %d, lost keys %d (told as given up %d), titles "
      "wrong and not listed %zu (%s); titles "
      "wrong %zu (%s), listed %zu (%s), other keys %d; codes resent %d, doubtful %d, mended %d; "
      "run %.3f s, preview %.3f s (%+.1f%%)\n",
      pattern, deck.plays, deck.doubled, deck.lost, told.given_up, unlisted.size(),
      Listed(unlisted).c_str(), wrong.size(), Listed(wrong).c_str(), told.listed.size(),
      Listed(told.listed).c_str(), deck.other_keys, told.resent, told.doubtful, told.mended,
      seconds, preview.seconds, 100.0 * (seconds - preview.seconds) / preview.seconds);
  std::fflush(stdout);
  // A key the deck got nothing of is a fault unless corvane said so: a code damaged every time
  // it was sent, which it names with its title (then among the titles listed).
  return deck.doubled == 0 && deck.lost <= told.given_up && unlisted.empty() &&
         record->dropped == 0;
}

int Main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  for (const std::string& file : {o.corvane, o.standin}) {
    if (access(file.c_str(), R_OK) != 0) {
      std::fprintf(stderr, "stall-check: %s is not built\n", file.c_str());
      return 2;
    }
  }
  const std::string titles = MakeTitles(o.titles, o.length);
  const Preview preview = MakePreview(o, titles);
  if (!o.deck.empty()) {
    std::printf("stall-check: to the deck of %s, %d frame(s) a press\n", o.deck.c_str(),
                o.frames_per_press);
  }
  const fs::path work =
      o.keep.empty() ? fs::temp_directory_path() / ("stall-check." + std::to_string(getpid()))
                     : fs::path(o.keep);
  bool passed = true;
  for (size_t i = 0; i < o.holds.size(); ++i) {
    passed = CheckPattern(o, work / std::to_string(i + 1), o.holds[i], preview, titles) && passed;
  }
  if (o.keep.empty()) fs::remove_all(work);
  std::printf("stall-check: %s\n", passed ? "passed" : "FAILED");
  return passed ? 0 : 1;
}

}  // namespace
}  // namespace corvane::stall_check

int main(int argc, char** argv) {
  return corvane::stall_check::Main(argc, argv);
}
