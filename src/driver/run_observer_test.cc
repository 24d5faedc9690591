// SPDX-License-Identifier: MIT
#include "driver/run_observer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "driver/program.h"
#include "platform/sim/simulation.h"
#include "remote/key_codes.h"

namespace corvane {
namespace {

using Events = std::vector<std::string>;

/// Every event of a run as one short line: codes as "code <track>:<character>" ('-' for none),
/// stop and name-entry codes by name.
class EventRecorder final : public RunObserver {
 public:
  void OnSettings(const Settings& settings) override {
    events.push_back("settings delay " + std::to_string(settings.CommandDelay));
  }
  void OnTitleStart(const RunTitle& title) override {
    events.push_back("start " + std::to_string(title.track) + " \"" + std::string(title.text) +
                     "\" line " + std::to_string(title.line) + " #" + std::to_string(title.number));
  }
  void OnCharacter(const RunTitle& title, size_t index) override {
    events.push_back("char " + std::string(1, title.text[index]));
  }
  void OnCode(const SentCode& code) override {
    std::string name = code.bits == StopCode ? "stop" : code.bits == NameModeCode ? "name" : "code";
    name += ' ';
    name += code.title ? std::to_string(code.title->track) : "-";
    name += ':';
    name += code.character ? std::to_string(*code.character) : "-";
    events.push_back(name);
  }
  void OnTitleEnd(const RunTitle& title) override {
    events.push_back("end " + std::to_string(title.track));
  }
  void OnRunEnd(const RunEnd& end) override {
    events.push_back("run end " + std::to_string(static_cast<int>(end.how)) + " exit " +
                     std::to_string(end.exit_code) + " signal " + std::to_string(end.signal) +
                     (end.message.empty() ? "" : " " + end.message));
  }
  Events events;
};

std::string EndEvent(RunEnd::How how, int exit_code, int signal = 0) {
  return "run end " + std::to_string(static_cast<int>(how)) + " exit " + std::to_string(exit_code) +
         " signal " + std::to_string(signal);
}

struct RunSetup {
  std::vector<std::string> args = {"titles.txt"};
  std::string titles = "D\r\n; comment\r\n\r\n2) xy\r\n";
  std::string ini = "CommandDelay=0\r\n";
  long fail_after = -1;
  void (*script)(Simulation&) = nullptr;
  RunOptions options = {};
};

Events EventsOf(const RunSetup& run) {
  Simulation sim(run.args, {.log_ports = false});
  sim.AddFile("titles.txt", run.titles, run.fail_after);
  sim.AddFile("Corvane.ini", run.ini);
  if (run.script) run.script(sim);
  EventRecorder first;
  EventRecorder second;
  RunObservers both{&first};
  both.Add(second);
  std::ostringstream err;
  const int exit_code = RunCorvane(sim.dos(), sim.pc(), err, both, run.options);
  EXPECT_EQ(first.events, second.events);
  EXPECT_EQ(first.events.back().find(" exit " + std::to_string(exit_code) + " "), 9u);
  return first.events;
}

TEST(RunObserverTest, WholeRunInOrderWithTheTitleAndCharacterOfEveryCode) {
  EXPECT_EQ(EventsOf({}), (Events{"settings delay 0",
                                  "start 0 \"D\" line 1 #1",
                                  "stop 0:-",
                                  "name 0:-",
                                  "char D",
                                  "code 0:0",
                                  "name 0:-",
                                  "end 0",
                                  "start 2 \"xy\" line 4 #2",
                                  "stop 2:-",
                                  "code 2:-",  // track key 2
                                  "code 2:-",  // after the track keys
                                  "name 2:-",
                                  "char x",
                                  "code 2:0",
                                  "char y",
                                  "code 2:1",
                                  "name 2:-",
                                  "end 2",
                                  "stop -:-",
                                  EndEvent(RunEnd::How::kDone, 0)}));
}

TEST(RunObserverTest, ModeCodesBelongToTheCharacterThatNeedsThem) {
  const Events events = EventsOf({.titles = "\xE1"
                                            "1\r\n",
                                  .ini = "UseKeybRemoteCodes=0\r\n"});
  // Win1250 0xE1 is typed as 'a': lower case, then the number mode for '1'.
  EXPECT_EQ(events, (Events{"settings delay 65", "start 0 \"a1\" line 1 #1", "stop 0:-", "name 0:-",
                            "char a", "code 0:0", "code 0:0", "char 1", "code 0:1", "code 0:1",
                            "name 0:-", "end 0", "stop -:-", EndEvent(RunEnd::How::kDone, 0)}));
}

TEST(RunObserverTest, EveryEndIsToldOnceAndLast) {
  struct Case {
    const char* name;
    RunSetup run;
    std::string end;
  };
  const Case cases[] = {
      {"usage", {.args = {}}, EndEvent(RunEnd::How::kUsage, 0)},
      {"settings", {.options = {.print_settings = true}}, EndEvent(RunEnd::How::kSettings, 0)},
      {"not found", {.args = {"none.txt"}}, EndEvent(RunEnd::How::kTitlesNotFound, 0)},
      {"Esc",
       {.script = [](Simulation& sim) { sim.ScriptKey(0, Dos::kEsc); }},
       EndEvent(RunEnd::How::kEsc, 0)},
      {"Ctrl-Break",
       {.script = [](Simulation& sim) { sim.ScriptBreak(Ms(1)); }},
       EndEvent(RunEnd::How::kBreak, 255)},
      {"SIGTERM",
       {.script = [](Simulation& sim) { sim.ScriptTermination(Ms(1), SIGTERM); }},
       EndEvent(RunEnd::How::kSignal, 128 + SIGTERM, SIGTERM)},
      {"read error", {.fail_after = 4}, EndEvent(RunEnd::How::kRunTimeError, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Events events = EventsOf(c.run);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().rfind(c.end, 0), 0u) << events.back();
    for (size_t i = 0; i + 1 < events.size(); ++i) EXPECT_NE(events[i].rfind("run end", 0), 0u);
  }
}

TEST(RunObserverTest, EscStopsAfterTheCharacterIsToldAndBeforeItsCode) {
  const Events events = EventsOf({.script = [](Simulation& sim) { sim.ScriptKey(0, Dos::kEsc); }});
  EXPECT_EQ(events, (Events{"settings delay 0", "start 0 \"D\" line 1 #1", "stop 0:-", "name 0:-",
                            "char D", EndEvent(RunEnd::How::kEsc, 0)}));
}

TEST(RunObserverTest, RunTimeErrorEndsWithItsMessageAfterTheLastWholeTitle) {
  const Events events = EventsOf({.fail_after = 4});
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], "end 0");
  EXPECT_EQ(events.back(), EndEvent(RunEnd::How::kRunTimeError, 3) + " read error on a text file");
}

}  // namespace
}  // namespace corvane
