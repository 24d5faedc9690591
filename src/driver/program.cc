// SPDX-License-Identifier: MIT
#include "driver/program_run.h"

#include <set>
#include <string_view>

#include "charset/utf8_text.h"
#include "driver/program.h"
#include "driver/separator.h"
#include "driver/settings_file.h"
#include "driver/settings_report.h"
#include "driver/text_spaces.h"
#include "driver/track_selection.h"
#include "driver/version.h"
#include "entry/char_mode_entry.h"
#include "entry/keyb_code_entry.h"
#include "platform/program_exit.h"
#include "remote/key_codes.h"
#include "remote/transmitter.h"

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
/// How much of a titles file decides whether it is UTF-8: enough for any disc, and a huge file
/// costs no more.
constexpr size_t kUtf8Lookahead = 64 * 1024;

bool LooksLikeUtf8(TextFile& titles) {
  const std::string_view head = titles.Head(kUtf8Lookahead);
  return ReadsAsUtf8(head, head.size() == kUtf8Lookahead);
}

void WriteLine(Dos& dos, std::string_view text) {
  dos.Write(text);
  dos.WriteLn();
}

}  // namespace

/// The transmitter as the program sends through it: after each code the observer is told, with
/// the title and the character the code belongs to, which the title entry names as it goes.
class Program::Output final : public CodeOutput, public CharacterListener {
 public:
  Output(CodeOutput& transmitter, RunObserver& observer)
      : transmitter_(transmitter), observer_(observer) {}

  void SendCode(std::string_view code) override {
    transmitter_.SendCode(code);
    observer_.OnCode({code, title_, character_, transmitter_.damage()});
  }
  void OnCharacter(size_t index) override {
    character_ = index;
    observer_.OnCharacter(*title_, index);
  }

  /// The codes from here on belong to `title` (none while it is nullptr), to no character.
  void Belong(const RunTitle* title) {
    title_ = title;
    character_.reset();
  }

 private:
  CodeOutput& transmitter_;
  RunObserver& observer_;
  const RunTitle* title_ = nullptr;
  std::optional<size_t> character_;
};

Program::Program(Dos& dos, Pc& pc, RunObserver& observer, const RunOptions& options)
    : dos_(dos), pc_(pc), observer_(observer), options_(options) {}

Program::~Program() = default;

RunEnd::How Program::Run() {
  const Request request = WhatIsAsked();
  if (request == Request::kVersion) {
    dos_.Write(VersionText("corvane"));
    return RunEnd::How::kVersion;
  }
  if (request == Request::kSettings) {
    PrintSettings();
    return RunEnd::How::kSettings;
  }
  WriteBanner();
  if (request == Request::kUsage) {
    WriteUsage();
    return RunEnd::How::kUsage;
  }
  SetUp();
  const std::unique_ptr<TextFile> titles = OpenTitles();
  if (!titles) return RunEnd::How::kTitlesNotFound;
  WriteLine(dos_, "Sending data to MiniDisc (press <Esc> to exit)");
  WriteSeparator(dos_);
  ChooseEncoding(*titles);
  if (options_.tracks) {
    for (const ReadTitle& title : ChosenTitles(*titles, *options_.tracks)) SendTitle(title);
  } else {
    SendTitles(*titles);
  }
  StopDeck();
  WriteSeparator(dos_);
  return RunEnd::How::kDone;
}

void Program::ApplyTransmitterOption() {
  if (!options_.transmitter) return;
  std::string error;
  const std::optional<TransmitterChoice> choice =
      ParseTransmitterOption(*options_.transmitter, error);
  if (!choice) throw UsageError{error};
  settings_.Transmitter = choice->text;
  settings_source_.options["TRANSMITTER"] = "--transmitter";
}

Program::Request Program::WhatIsAsked() const {
  if (dos_.ParamCount() != 1) return Request::kUsage;
  // Any other single argument is a file name; a file named like an option takes a path
  // ("./--help").
  const std::string arg = dos_.ParamStr(1);
  if (arg == "--help" || arg == "-h") return Request::kUsage;
  if (arg == "--version") return Request::kVersion;
  if (arg == kPrintSettingsOption) return Request::kSettings;
  return Request::kTitles;
}

void Program::PrintSettings() {
  ReadSettings(dos_, settings_, &settings_source_);
  ApplyTransmitterOption();
  for (const std::string& line : SettingsInForce(settings_, settings_source_))
    WriteLine(dos_, line);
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
  ReadSettings(dos_, settings_, &settings_source_);
  ApplyTransmitterOption();
  observer_.OnSettings(settings_);
  transmitter_ = MakeTransmitter(dos_, pc_, settings_);
  output_ = std::make_unique<Output>(*transmitter_, observer_);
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
  const TitlesEncoding encoding = EncodingOf(titles);
  observer_.OnEncoding(encoding);
  std::string error;
  if (encoding.code_page == Utf8) {
    utf8_ = Utf8Translit::Create(error);
    if (!utf8_) throw RunTimeError{Fault::kNoTransliterator, error};
  } else if (!BuildPlainText(plain_, encoding.code_page, error)) {
    throw RunTimeError{Fault::kNoTransliterator, error};
  }
}

TitlesEncoding Program::EncodingOf(TextFile& titles) {
  using Why = TitlesEncoding::Why;
  if (titles.SkipUtf8Mark()) return {Utf8, Why::kMark};
  const auto code_page = static_cast<CodePageId>(settings_.CSCodePage);
  if (settings_source_.lines.contains("CSCODEPAGE")) return {code_page, Why::kSetting};
  if (LooksLikeUtf8(titles)) return {Utf8, Why::kFound};
  return {code_page, Why::kDefault};
}

void Program::SendTitles(TextFile& titles) {
  while (const std::optional<ReadTitle> title = NextTitle(titles, true)) SendTitle(*title);
}

std::vector<Program::ReadTitle> Program::ChosenTitles(TextFile& titles, const TrackList& chosen) {
  std::vector<ReadTitle> titles_chosen;
  std::set<int> tracks;
  while (const std::optional<ReadTitle> read = NextTitle(titles, false)) {
    tracks.insert(read->title.Track);
    if (chosen.Contains(read->title.Track)) titles_chosen.push_back(*read);
  }
  const std::vector<std::string> unmatched = chosen.Unmatched(tracks);
  if (!unmatched.empty()) {
    std::string items;
    for (const std::string& item : unmatched) items += (items.empty() ? "" : ", ") + item;
    throw UsageError{"--tracks: " + dos_.ParamStr(1) + " has no title for " + items};
  }
  return titles_chosen;
}

std::optional<Program::ReadTitle> Program::NextTitle(TextFile& titles, bool tell_skipped) {
  while (!titles.Eof()) {
    std::optional<TitleLine> title = ReadTitleLine(titles);
    if (!title) continue;
    if (!Number(*title)) {
      if (tell_skipped) {
        dos_.Write("Error - no track after 255, title skipped: ");
        WriteLine(dos_, title->Title);
      }
      continue;
    }
    prev_track_ = title->Track;
    return ReadTitle{*title, lines_read_, titles_read_};
  }
  return std::nullopt;
}

std::optional<TitleLine> Program::ReadTitleLine(TextFile& titles) {
  std::string line = TrimSpaces(TabsToSpaces(titles.ReadLine()));
  ++lines_read_;
  observer_.OnLine(lines_read_, line);
  if (utf8_) {
    line = utf8_->ToAscii(line);
  } else {
    ToPlainText(plain_, line);
  }
  TitleLine title;
  if (!ParseTitleLine(line, title)) return std::nullopt;
  ++titles_read_;
  return title;
}

bool Program::Number(TitleLine& title) {
  if (title.Track != 0) return true;
  if (prev_track_ >= kLastTrack) return false;
  title.Track = static_cast<uint8_t>(prev_track_ + 1);
  return true;
}

void Program::SendTitle(const ReadTitle& read) {
  const TitleLine& title = read.title;
  const RunTitle run_title{title.Track, title.Title, read.line, read.number};
  observer_.OnTitleStart(run_title);
  output_->Belong(&run_title);
  WritePrefix(title.Track);
  StopDeck();
  if (title.Track > 0) {
    SelectTrack(*output_, title.Track);
    dos_.Delay(settings_.SelectTrackDelay);
    output_->SendCode(AfterTrackCode);
  }
  output_->SendCode(NameModeCode);
  dos_.Delay(settings_.SetNameModeDelay);
  TypeTitle(title.Title);
  output_->Belong(&run_title);  // the closing name-entry code belongs to no character
  output_->SendCode(NameModeCode);
  dos_.Delay(settings_.ReSetNameModeDelay);
  dos_.WriteLn();
  output_->Belong(nullptr);
  observer_.OnTitleEnd(run_title);
}

void Program::TypeTitle(std::string_view text) {
  if (settings_.UseKeybRemoteCodes) {
    EnterTitleByKeybCodes(dos_, *output_, text, output_.get());
  } else {
    EnterTitleByCharModes(dos_, *output_, settings_.ChangeTitleModeDelay, text, output_.get());
  }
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
