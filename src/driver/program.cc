#include "driver/program.h"

#include <string_view>

#include "driver/separator.h"
#include "driver/settings_file.h"
#include "driver/track_selection.h"
#include "driver/version.h"
#include "entry/char_mode_entry.h"
#include "entry/keyb_code_entry.h"
#include "platform/program_exit.h"
#include "remote/key_codes.h"

namespace corvane {

namespace {

constexpr std::string_view kBanner = "                                 Corvane v 2.0";
constexpr std::string_view kUsage[] = {
    "Parameters: Corvane <SongTitlesFile>",
    "  Structure of SongTitlesFile:",
    "    <MiniDisc Title>",
    "    [1)] <Title of 1. track>",
    "    [2)] <Title of 2. track>",
    "    [3)] <Title of 3. track>",
    "    ...",
    "  Empty lines and lines started with ; are comments (ignored)",
};
constexpr uint8_t kLastTrack = 255;

void WriteLine(Dos& dos, std::string_view text) {
  dos.Write(text);
  dos.WriteLn();
}

}  // namespace

/// The sender, and after each code the tap, when there is one.
class Program::Output final : public CodeOutput {
 public:
  Output(CodeOutput& sender, CodeOutput* tap) : sender_(sender), tap_(tap) {}
  void SendCode(std::string_view code) override {
    sender_.SendCode(code);
    if (tap_) tap_->SendCode(code);
  }

 private:
  CodeOutput& sender_;
  CodeOutput* tap_;
};

Program::Program(Dos& dos, Pc& pc, CodeOutput* tap) : dos_(dos), pc_(pc), tap_(tap) {}

void Program::Run() {
  const Request request = WhatIsAsked();
  if (request == Request::kVersion) {
    dos_.Write(VersionText("corvane"));
    return;
  }
  WriteBanner();
  if (request == Request::kUsage) {
    WriteUsage();
    return;
  }
  SetUp();
  const std::unique_ptr<TextFile> titles = OpenTitles();
  if (!titles) return;
  ChooseEncoding(*titles);
  WriteLine(dos_, "Sending data to MiniDisc (press <Esc> to exit)");
  WriteSeparator(dos_);
  SendTitles(*titles);
  StopDeck();
  WriteSeparator(dos_);
}

Program::Request Program::WhatIsAsked() const {
  if (dos_.ParamCount() != 1) return Request::kUsage;
  // Any other single argument is a file name; a file named like an option takes a path
  // ("./--help").
  const std::string arg = dos_.ParamStr(1);
  if (arg == "--help" || arg == "-h") return Request::kUsage;
  if (arg == "--version") return Request::kVersion;
  return Request::kTitles;
}

void Program::WriteBanner() {
  dos_.WriteLn();
  dos_.WriteLn();
  WriteSeparator(dos_);
  WriteLine(dos_, kBanner);
  WriteSeparator(dos_);
}

void Program::WriteUsage() {
  for (std::string_view line : kUsage) WriteLine(dos_, line);
  WriteSeparator(dos_);
}

void Program::SetUp() {
  ReadSettings(dos_, settings_);
  if (settings_.CSCodePage != Utf8) {
    BuildTranslitTable(table_, static_cast<CodePageId>(settings_.CSCodePage), PlainLetters);
  }
  player_.emplace(pc_, settings_);
  sender_.emplace(dos_, settings_, *player_);
  output_ = std::make_unique<Output>(*sender_, tap_);
}

std::unique_ptr<TextFile> Program::OpenTitles() {
  const std::string name = dos_.ParamStr(1);
  std::unique_ptr<TextFile> titles = dos_.OpenText(name);
  if (!titles) {
    dos_.Write("Error - File \"");
    dos_.Write(name);
    WriteLine(dos_, "\" not found.");
    WriteSeparator(dos_);
  }
  return titles;
}

void Program::ChooseEncoding(TextFile& titles) {
  const bool marked = titles.SkipUtf8Mark();
  if (!marked && settings_.CSCodePage != Utf8) return;
  std::string error;
  utf8_ = Utf8Translit::Create(error);
  if (!utf8_) throw RunTimeError{Fault::kNoTransliterator, error};
}

void Program::SendTitles(TextFile& titles) {
  while (!titles.Eof()) {
    std::optional<TitleLine> title = ReadTitleLine(titles);
    if (!title) continue;
    if (!Number(*title)) {
      dos_.Write("Error - no track after 255, title skipped: ");
      WriteLine(dos_, title->Title);
      continue;
    }
    SendTitle(*title);
    prev_track_ = title->Track;
  }
}

std::optional<TitleLine> Program::ReadTitleLine(TextFile& titles) {
  std::string line = TrimSpaces(TabsToSpaces(titles.ReadLine()));
  if (utf8_) {
    line = utf8_->ToAscii(line);
  } else {
    Transliterate(table_, line);
  }
  TitleLine title;
  if (!ParseTitleLine(line, title)) return std::nullopt;
  return title;
}

bool Program::Number(TitleLine& title) {
  if (title.Track != 0) return true;
  if (prev_track_ >= kLastTrack) return false;
  title.Track = static_cast<uint8_t>(prev_track_ + 1);
  return true;
}

void Program::SendTitle(const TitleLine& title) {
  WritePrefix(title.Track);
  StopDeck();
  if (title.Track > 0) {
    SelectTrack(*output_, title.Track);
    dos_.Delay(settings_.SelectTrackDelay);
    output_->SendCode(AfterTrackCode);
  }
  output_->SendCode(NameModeCode);
  dos_.Delay(settings_.SetNameModeDelay);
  if (settings_.UseKeybRemoteCodes) {
    EnterTitleByKeybCodes(dos_, *output_, title.Title);
  } else {
    EnterTitleByCharModes(dos_, *output_, settings_, title.Title);
  }
  output_->SendCode(NameModeCode);
  dos_.Delay(settings_.ReSetNameModeDelay);
  dos_.WriteLn();
}

void Program::WritePrefix(uint8_t track) {
  if (track == 0) {
    dos_.Write(" MD) ");
    return;
  }
  dos_.WriteNumber(track, 3);
  dos_.Write(") ");
}

void Program::StopDeck() {
  output_->SendCode(StopCode);
  dos_.Delay(settings_.StopDelay);
}

}  // namespace corvane
