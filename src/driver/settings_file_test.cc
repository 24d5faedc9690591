// SPDX-License-Identifier: MIT
#include "driver/settings_file.h"

#include "charset/code_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "driver/program.h"
#include "platform/disk/disk_files.h"
#include "platform/program_exit.h"
#include "platform/sim/simulation.h"
#include "testing/temp_folder.h"
#include "transmit/transmitters.h"

namespace corvane {
namespace {

const std::string kSeparator = std::string(79, '-') + "\n";

std::string ErrorLine(int line) {
  return "Error in ini file - on line: " + std::to_string(line) + "\n";
}

struct Outcome {
  Settings settings;
  std::string console;
  std::string notes;  ///< what goes to stderr
};

Outcome ReadFrom(const std::string& file_name, const std::string& bytes) {
  Simulation sim;
  sim.AddFile(file_name, bytes);
  Outcome out;
  std::ostringstream notes;
  ReadSettings(sim.dos(), out.settings, nullptr, &notes);
  out.console = sim.console();
  out.notes = notes.str();
  return out;
}

struct SettingCase {
  std::string line;
  bool error;
  std::function<void(Settings&)> change;  // what the line sets, applied to the defaults
};

TEST(ReadSettingsTest, EachLineAloneSetsItsFieldOrIsReported) {
  const auto none = [](Settings&) {};
  const SettingCase cases[] = {
      {"PortLPT 888", true, none},
      {"=5", true, none},
      {"CommandDelay=", true, none},
      {"CommandDelay=-1", true, none},
      {"CommandDelay=-0", false, [](Settings& s) { s.CommandDelay = 0; }},
      {"CommandDelay=+70", false, [](Settings& s) { s.CommandDelay = 70; }},
      {"CommandDelay=65535", false, [](Settings& s) { s.CommandDelay = 65535; }},
      {"CommandDelay=65536", true, none},
      {"CommandDelay=$FFFF", false, [](Settings& s) { s.CommandDelay = 65535; }},
      {"CommandDelay=$10000", true, none},
      {"CommandDelay=4294967296", true, none},
      {"PortLPT=$ffff", false, [](Settings& s) { s.PortLPT = 0xFFFF; }},
      {"PortLPT=-0", false, [](Settings& s) { s.PortLPT = 0; }},
      {"=", true, none},
      {" = ", true, none},
      {"==", true, none},
      {std::string("CommandDelay=1\0", 15), true, none},
      {"\x01\xff\x1b[2J", true, none},
      {"PortLPT=$278", false, [](Settings& s) { s.PortLPT = 0x278; }},
      // The PC's own ports, the timer's and the interrupt controller's, are no parallel port.
      {"PortLPT=$40", true, none},
      {"PortLPT=$43", true, none},
      {"PortLPT=32", true, none},
      {"PortLPT=$41", false, [](Settings& s) { s.PortLPT = 0x41; }},
      {"commanddelay = 100", false, [](Settings& s) { s.CommandDelay = 100; }},
      {"  StopDelay=7  ", false, [](Settings& s) { s.StopDelay = 7; }},
      {"selecttrackdelay=8", false, [](Settings& s) { s.SelectTrackDelay = 8; }},
      {"SetNameModeDelay=9", false, [](Settings& s) { s.SetNameModeDelay = 9; }},
      {"ReSetNameModeDelay=10", false, [](Settings& s) { s.ReSetNameModeDelay = 10; }},
      {"ChangeTitleModeDelay=$ff", false, [](Settings& s) { s.ChangeTitleModeDelay = 255; }},
      {"Command Delay=100", true, none},
      {"CommandDelay=100 ms", true, none},
      {"CommandDelay=100 ;fast", true, none},
      {"CommandDelay=6=5", true, none},
      {"CommandDelay\t=5", true, none},
      {"CommandDelay=\t5", true, none},
      {"Colour=5", true, none},
      {"Colour=abc", true, none},
      {"CSCodePage=latin2", false, [](Settings& s) { s.CSCodePage = Latin2; }},
      {"CSCodePage=KAMENICKY", false, [](Settings& s) { s.CSCodePage = Kamenicky; }},
      {"CSCodePage = Win1250", false, [](Settings& s) { s.CSCodePage = Win1250; }},
      {"cscodepage = utf8", false, [](Settings& s) { s.CSCodePage = Utf8; }},
      {"CSCodePage=utf-8", false, [](Settings& s) { s.CSCodePage = Utf8; }},
      {"CSCodePage=852", false, [](Settings& s) { s.CSCodePage = Latin2; }},
      {"CSCodePage=KOI8-R", false, [](Settings& s) { s.CSCodePage = Koi8R; }},
      {"CSCodePage=cp1251", false, [](Settings& s) { s.CSCodePage = Win1251; }},
      {"CSCodePage=Kamenick\xC3\xBD", false, [](Settings& s) { s.CSCodePage = Kamenicky; }},
      {"CSCodePage=shift_jis", false, [](Settings& s) { s.CSCodePage = ShiftJis; }},
      {"CSCodePage=Latin9", true, none},
      {"CSCodePage=", true, none},
      {"UseKeybRemoteCodes=0", false, [](Settings& s) { s.UseKeybRemoteCodes = false; }},
      {"UseKeybRemoteCodes=2", true, none},
      {";PortLPT=632", false, none},
      {"Transmitter=/dev/lirc1", false,
       [](Settings& s) { s.Transmitter = *ParseTransmitter("/dev/lirc1"); }},
      {"transmitter = /dev/IR/Deck", false,
       [](Settings& s) { s.Transmitter = *ParseTransmitter("/dev/IR/Deck"); }},
      {"Transmitter=./lirc", false,
       [](Settings& s) { s.Transmitter = *ParseTransmitter("./lirc"); }},
      {"TRANSMITTER=LIRC", false, [](Settings& s) { s.Transmitter = *ParseTransmitter("lirc"); }},
      {"Transmitter=ParPort", false,
       [](Settings& s) { s.Transmitter = *ParseTransmitter("parport"); }},
      {"Transmitter=parprt", true, none},
      {"Transmitter=", true, none},
      {"IrCarrier=38000", false, [](Settings& s) { s.IrCarrier = 38000; }},
      {"IrCarrier=0", false, [](Settings& s) { s.IrCarrier = 0; }},
      {"IrCarrier=65536", true, none},
      {"Transmitter=Broadlink", false,
       [](Settings& s) { s.Transmitter = *ParseTransmitter("broadlink"); }},
      {"Transmitter=broadlink:192.168.1.5", false,
       [](Settings& s) { s.Transmitter = *ParseTransmitter("broadlink:192.168.1.5"); }},
      {"Transmitter=TASMOTA:IR-Bridge", false,
       [](Settings& s) { s.Transmitter = *ParseTransmitter("tasmota:IR-Bridge"); }},
      {"Transmitter=tasmota", true, none},
      {"BroadlinkDiscovery=192.168.1.255", false,
       [](Settings& s) { s.BroadlinkDiscovery = "192.168.1.255"; }},
      {"broadlinkdiscovery = 127.0.0.1:4000", false,
       [](Settings& s) { s.BroadlinkDiscovery = "127.0.0.1:4000"; }},
      {"BroadlinkDiscovery=every device", true, none},
      {"BroadlinkDiscovery=", true, none},
      {"TasmotaUser=Deck", false, [](Settings& s) { s.TasmotaUser = "Deck"; }},
      {"TasmotaUser=", true, none},
      // The password as written, case and inner spaces kept, an '=' in it too.
      {"TasmotaPassword = Pa ss=Word ", false,
       [](Settings& s) { s.TasmotaPassword = "Pa ss=Word"; }},
      {"TasmotaPassword=", false, [](Settings& s) { s.TasmotaPassword = ""; }},
      {"Transmitter=mqtt:127.0.0.1:1884/living/ir", false,
       [](Settings& s) { s.Transmitter = *ParseTransmitter("mqtt:127.0.0.1:1884/living/ir"); }},
      {"MqttUser=", false, [](Settings& s) { s.MqttUser = ""; }},
      {"MqttPassword = Pa ss=Word ", false, [](Settings& s) { s.MqttPassword = "Pa ss=Word"; }},
      {"MqttTls=1", false, [](Settings& s) { s.MqttTls = 1; }},
      {"MqttTls=2", true, none},
      {"     ", false, none},
      {"   ;PortLPT=632", false, none},
  };
  for (const SettingCase& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    Settings expected;
    c.change(expected);
    const Outcome out = ReadFrom("Corvane.ini", c.line + "\r\n");
    EXPECT_EQ(out.settings, expected);
    EXPECT_EQ(out.console, c.error ? ErrorLine(1) + kSeparator : "");
  }
}

// A regression: the console's "Error in ini file - on line: 4" said neither which file nor why.
// It stays as it is; stderr says both, after it.
TEST(ReadSettingsTest, EveryBadLineIsExplainedOnStderr) {
  const std::pair<std::string, std::string> cases[] = {
      {"PortLPT 888", "no \"=\" between a key and its value"},
      {"=5", "no key before the \"=\""},
      {"CommandDelay=", "no value after the \"=\""},
      {"CommandDelay=-1", "the value -1 is out of range: 0 to 65535"},
      {"CommandDelay=65536", "the value 65536 is out of range: 0 to 65535"},
      {"CommandDelay=100 ms", "the value \"100 ms\" is not a number"},
      {"CommandDelay=100 ;fast",
       "a comment after the value (\";fast\"), which a settings line does not take: put it on a "
       "line of its own"},
      {"CSCodePage=Latin2 ; DOS",
       "a comment after the value (\"; DOS\"), which a settings line does not take: put it on a "
       "line of its own"},
      {"Command Delay=100", "no setting is named \"Command Delay\""},
      {"Colour=abc", "no setting is named \"Colour\""},
      {"CSCodePage=Latin9",
       "CSCodePage is " +
           std::string(CodePageNames()).replace(CodePageNames().rfind(", "), 2, " or ") +
           ", not \"Latin9\""},
      {"UseKeybRemoteCodes=2", "UseKeybRemoteCodes is 0 or 1, not 2"},
      {"PortLPT=64",
       "PortLPT $40 is a port of the PC's own timer or interrupt controller, where no parallel "
       "port sits"},
      {"Transmitter=usb", "Transmitter is " + TransmitterChoices() + ", not \"usb\""},
  };
  for (const auto& [line, why] : cases) {
    SCOPED_TRACE(line);
    const Outcome out = ReadFrom("CORVANE.INI", "; settings\r\n" + line + "\r\n");
    EXPECT_EQ(out.console, ErrorLine(2) + kSeparator);
    EXPECT_EQ(out.notes, "corvane: CORVANE.INI: line 2: " + why + "\n");
  }
  EXPECT_EQ(ReadFrom("Corvane.ini", "CommandDelay=1\r\n").notes, "");
}

// A settings file saved as "Unicode" reported every line as an error and wrote its NUL and 0xFF
// bytes to stderr; a UTF-8 mark was taken into the first key.
TEST(ReadSettingsTest, ByteOrderMarksSayHowTheFileIsRead) {
  const std::string text = "CommandDelay=7\r\nCSCodePage=KOI8-R\r\n";
  std::string le = "\xFF\xFE", be = "\xFE\xFF";
  for (const char c : text) {
    le += {c, '\0'};
    be += {'\0', c};
  }
  for (const std::string& file : {"\xEF\xBB\xBF" + text, le, be}) {
    const Outcome out = ReadFrom("Corvane.ini", file);
    EXPECT_EQ(out.console, "");
    EXPECT_EQ(out.notes, "");
    EXPECT_EQ(out.settings.CommandDelay, 7);
    EXPECT_EQ(out.settings.CSCodePage, Koi8R);
  }
}

// A key of escape sequences retitled the terminal and cleared it.
TEST(ReadSettingsTest, ControlBytesOfALineReachStderrAsStandIns) {
  const Outcome out = ReadFrom("Corvane.ini", "Foo\x1B]0;PWNED\x07\x1B[2J=1\r\n");
  EXPECT_EQ(out.notes,
            "corvane: Corvane.ini: line 1: no setting is named \"Foo^[]0;PWNED^G^[[2J\"\n");
}

TEST(ReadSettingsTest, BadLinesAreNumberedAndTheRestTakesEffect) {
  const Outcome out = ReadFrom("Corvane.ini",
                               "; delays\r\n"
                               "\r\n"
                               "CommandDelay=abc\r\n"
                               "StopDelay=5\r\n"
                               "PortLPT=$278\r\n"
                               "StopDelay=6\r\n"
                               "StopDelay=x\r\n"
                               "UseKeybRemoteCodes=0");
  Settings expected;
  expected.StopDelay = 6;
  expected.PortLPT = 0x278;
  expected.UseKeybRemoteCodes = false;
  EXPECT_EQ(out.settings, expected);
  EXPECT_EQ(out.console, ErrorLine(3) + ErrorLine(7) + kSeparator);
}

TEST(ReadSettingsTest, OnlyTheFirst255CharactersOfALineCount) {
  const std::string line = "CommandDelay=" + std::string(242, ' ') + "12";
  ASSERT_EQ(line.size(), 257u);
  const Outcome out = ReadFrom("Corvane.ini", line + "\r\nStopDelay=3\r\n");
  Settings expected;
  expected.StopDelay = 3;
  EXPECT_EQ(out.settings, expected);
  EXPECT_EQ(out.console, ErrorLine(1) + kSeparator);  // the value lies beyond the 255th character
}

TEST(ReadSettingsTest, HugeFileOfGarbageIsReportedLineByLine) {
  std::string bytes;
  for (int i = 0; i < 100'000; ++i) bytes += std::string(300, '\x01') + "=\r\n";
  bytes += "StopDelay=4";
  const Outcome out = ReadFrom("Corvane.ini", bytes);
  Settings expected;
  expected.StopDelay = 4;
  EXPECT_EQ(out.settings, expected);
  EXPECT_TRUE(out.console.ends_with(ErrorLine(99'999) + ErrorLine(100'000) + kSeparator));
}

TEST(ReadSettingsTest, MissingOrEmptyFileKeepsTheDefaults) {
  const Outcome missing = ReadFrom("Other.ini", "CommandDelay=1\r\n");
  EXPECT_EQ(missing.settings, Settings{});
  EXPECT_EQ(missing.console,
            "Warning: Ini file \"Corvane.ini\" not found - using default values.\n" + kSeparator);

  const Outcome empty = ReadFrom("Corvane.ini", "");
  EXPECT_EQ(empty.settings, Settings{});
  EXPECT_EQ(empty.console, "");
}

// A settings file that could not be read was reported as "not found", and nothing more: the
// console keeps DOS's words, stderr names the file and the cause.
TEST(ReadSettingsTest, FileThatIsThereButCannotBeReadIsNamedWithItsCause) {
  struct Case {
    const char* name;
    std::string folder;  // made where the settings file would be
    bool absolute;       // named by its whole path
  };
  const Case cases[] = {
      {"in the current directory, in another case", "CORVANE.INI", false},
      {"in the config folder", "config/corvane/Corvane.ini", true},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    const test::TempFolder folder(test::TempFolder::Use::kAsCurrentDirectory);
    std::filesystem::create_directories(one.folder);
    const std::string named = one.absolute ? folder.Path(one.folder) : one.folder;
    DiskFiles disk;
    Simulation sim({"missing.txt"});
    sim.ReadFilesFrom(&disk);
    sim.SetEnv("XDG_CONFIG_HOME", (folder.path() / "config").string());
    std::ostringstream err;
    RunObserver no_observer;
    RunCorvane(sim.dos(), sim.pc(), err, no_observer);
    EXPECT_NE(sim.console().find("Warning: Ini file \"Corvane.ini\" not found - using default "
                                 "values.\n"),
              std::string::npos);
    EXPECT_EQ(err.str(), "corvane: cannot read the settings file " + named +
                             ": is a directory; the default settings are used\n");
  }
}

TEST(ReadSettingsTest, FileNamedInOtherCaseIsRead) {
  const Outcome out = ReadFrom("CORVANE.INI", "CommandDelay=100\r\nX\r\n");
  EXPECT_EQ(out.settings.CommandDelay, 100);
  EXPECT_EQ(out.console, ErrorLine(2) + kSeparator);  // the messages still name Corvane.ini
}

TEST(ReadSettingsTest, ExactNameWinsOverOtherCase) {
  Simulation sim;
  sim.AddFile("CORVANE.INI", "CommandDelay=1\r\n");
  sim.AddFile("Corvane.ini", "CommandDelay=2\r\n");
  sim.AddFile("corvane.ini", "CommandDelay=3\r\n");
  Settings settings;
  ReadSettings(sim.dos(), settings);
  EXPECT_EQ(settings.CommandDelay, 2);
}

TEST(ReadSettingsTest, ReadErrorAfterOpenIsARunTimeError) {
  Simulation sim;
  sim.AddFile("Corvane.ini", "CommandDelay=1\r\nStopDelay=2\r\n", 5);
  Settings settings;
  try {
    ReadSettings(sim.dos(), settings);
    FAIL() << "the read error went unnoticed";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.fault, Fault::kReadError);
  }
}

}  // namespace
}  // namespace corvane
