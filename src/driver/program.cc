// SPDX-License-Identifier: MIT
#include "driver/program_run.h"

#include <set>
#include <string_view>

#include "charset/utf8_text.h"
#include "driver/program.h"
#include "driver/separator.h"
#include "driver/settings_file.h"
#include "driver/settings_report.h"
#include "driver/track_selection.h"
#include "entry/char_mode_entry.h"
#include "entry/keyb_code_entry.h"
#include "platform/errno_text.h"
#include "platform/program_exit.h"
#include "platform/program_voice.h"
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
/// the title and the character the code belongs to, which the title entry names as it goes, and
/// what the program does about any damage. After a code that leaves the deck's state unsure
/// before anything of the title is typed (Remedy::kFromStop), the title's codes are held back
/// until it goes again from its stop key.
class Program::Output final : public CodeOutput, public CharacterListener {
 public:
  Output(CodeOutput& transmitter, RunObserver& observer)
      : transmitter_(transmitter), observer_(observer) {}

  void SendCode(std::string_view code) override {
    if (held_) return;
    transmitter_.SendCode(code);
    const CodeDamage* damage = transmitter_.damage();
    remedy_ = RemedyFor(role_, damage);
    if (remedy_ == Remedy::kFromStop || remedy_ == Remedy::kAgain) {
      if (repairs_ == 0) {
        remedy_ = Remedy::kCheck;
      } else {
        --repairs_;
      }
    }
    held_ = remedy_ == Remedy::kFromStop;
    observer_.OnCode({code, title_, character_, damage, role_, remedy_});
  }
  void OnCharacter(size_t index) override {
    character_ = index;
    role_ = KeyRole::kCharacter;
    observer_.OnCharacter(*title_, index);
  }

  /// The codes from here on belong to `title` (none while it is nullptr), each first press of
  /// its keys to kRepairsPerTitle remedies at most.
  void Begin(const RunTitle* title) {
    title_ = title;
    repairs_ = kRepairsPerTitle;
    Play(KeyRole::kStop);
  }
  /// The codes from here on do what `role` says, for no character; a title's stop key lets its
  /// codes go out again.
  void Play(KeyRole role) {
    role_ = role;
    character_.reset();
    if (role == KeyRole::kStop) held_ = false;
  }
  /// What is to be done about the last code sent.
  Remedy remedy() const { return remedy_; }
  /// The title's codes are held back until its stop key.
  bool held() const { return held_; }

 private:
  CodeOutput& transmitter_;
  RunObserver& observer_;
  const RunTitle* title_ = nullptr;
  std::optional<size_t> character_;
  KeyRole role_ = KeyRole::kStop;
  Remedy remedy_ = Remedy::kNone;
  int repairs_ = kRepairsPerTitle;
  bool held_ = false;
};

Program::Program(Dos& dos, Pc& pc, std::ostream& err, RunObserver& observer,
                 const RunOptions& options)
    : dos_(dos), pc_(pc), err_(err), observer_(observer), options_(options) {}

Program::~Program() = default;

RunEnd::How Program::Run() {
  const Request request = WhatIsAsked();
  if (request == Request::kSettings) {
    PrintSettings();
    return RunEnd::How::kSettings;
  }
  WriteBanner();
  if (request == Request::kUsage) {
    WriteUsage();
    return RunEnd::How::kUsage;
  }
  ReadAllSettings();
  observer_.OnSettings(settings_);
  const std::unique_ptr<TextFile> titles = OpenTitles();
  if (!titles) return RunEnd::How::kTitlesNotFound;
  // The transmitter only once there is something to send: a titles file that is not there asks
  // no device.
  SetUp();
  WriteLine(dos_, "Sending data to MiniDisc (press <Esc> to exit)");
  WriteSeparator(dos_);
  ChooseEncoding(*titles);
  if (options_.tracks) {
    for (const ReadTitle& title : ChosenTitles(*titles, *options_.tracks)) Take(title);
  } else {
    while (const std::optional<ReadTitle> title = NextTitle(*titles)) Take(*title);
  }
  output_->Begin(nullptr);
  StopDeck();
  WriteSeparator(dos_);
  return RunEnd::How::kDone;
}

void Program::ApplyTransmitterOption() {
  if (!options_.transmitter) return;
  settings_.Transmitter = options_.transmitter->choice;
  settings_source_.options["TRANSMITTER"] = "--transmitter";
}

Program::Request Program::WhatIsAsked() const {
  if (options_.print_settings) return Request::kSettings;
  // The one argument is the titles file, also when it is named like an option: the options
  // were read before, and "--help" here came after "--".
  return dos_.ParamCount() == 1 ? Request::kTitles : Request::kUsage;
}

void Program::ReadAllSettings() {
  ReadSettings(dos_, settings_, &settings_source_, &err_);
  ApplyTransmitterOption();
  if (!settings_source_.unreadable.empty()) {
    kCorvane.Say(err_, "cannot read the settings file " + settings_source_.unreadable + ": " +
                           ErrnoText(settings_source_.unreadable_why) +
                           "; the default settings are used");
  }
}

void Program::PrintSettings() {
  ReadAllSettings();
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
  translit_ = Utf8Translit::Create(error);
  if (!translit_) throw RunTimeError{Fault::kNoTransliterator, error};
  utf8_ = encoding.code_page == Utf8;
  if (utf8_) titles.CountUtf8Characters();
  if (!utf8_ && !BuildPlainText(plain_, encoding.code_page, *translit_, error)) {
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

void Program::Take(const ReadTitle& read) {
  if (!read.beyond_last) {
    SendTitle(read);
    return;
  }
  dos_.Write("Error - no track after 255, title skipped: ");
  WriteLine(dos_, read.title.Title);
}

std::vector<Program::ReadTitle> Program::ChosenTitles(TextFile& titles, const TrackList& chosen) {
  std::vector<ReadTitle> titles_chosen;
  std::set<int> tracks;
  while (const std::optional<ReadTitle> read = NextTitle(titles)) {
    if (read->beyond_last) {
      if (chosen.RunsToTheEnd()) titles_chosen.push_back(*read);
      continue;
    }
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

std::optional<Program::ReadTitle> Program::NextTitle(TextFile& titles) {
  while (!titles.Eof()) {
    std::optional<ReadTitle> read = ReadTitleLine(titles);
    if (!read) continue;
    if (!Number(read->title)) {
      read->beyond_last = true;
      return read;
    }
    prev_track_ = read->title.Track;
    return read;
  }
  return std::nullopt;
}

std::optional<Program::ReadTitle> Program::ReadTitleLine(TextFile& titles) {
  const std::string line = LineAsRead(titles.ReadLine());
  ReadTitle read;
  read.line_cut = titles.LastLineCut();
  read.line = ++lines_read_;
  observer_.OnLine(lines_read_, line);
  // The prefix, ';' and the spaces are the line's own: a transliteration could make a number or
  // a comment of what is neither.
  if (!ParseTitleLine(line, read.title, utf8_)) return std::nullopt;
  std::string& text = read.title.Title;
  if (utf8_) {
    text = translit_->ToAscii(text, &read.plain_cut);
  } else {
    ToPlainText(plain_, text, &read.plain_cut);
  }
  read.number = ++titles_read_;
  return read;
}

bool Program::Number(TitleLine& title) {
  if (title.Track != 0) return true;
  if (prev_track_ >= kLastTrack) return false;
  title.Track = static_cast<uint8_t>(prev_track_ + 1);
  return true;
}

void Program::SendTitle(const ReadTitle& read) {
  const TitleLine& title = read.title;
  const RunTitle run_title{title.Track, title.Title,   read.line,
                           read.number, read.line_cut, read.plain_cut};
  observer_.OnTitleStart(run_title);
  output_->Begin(&run_title);
  WritePrefix(title.Track);
  while (!OpenEntry(title.Track)) {
  }
  TypeTitle(title.Title);
  output_->Play(KeyRole::kCloseEntry);
  do {
    output_->SendCode(NameModeCode);
    dos_.Delay(settings_.ReSetNameModeDelay);
  } while (output_->remedy() == Remedy::kAgain);
  dos_.WriteLn();
  output_->Begin(nullptr);
  observer_.OnTitleEnd(run_title);
}

bool Program::OpenEntry(uint8_t track) {
  output_->Play(KeyRole::kStop);
  StopDeck();
  if (track > 0) {
    output_->Play(KeyRole::kSelection);
    SelectTrack(*output_, track);
    if (!output_->held()) dos_.Delay(settings_.SelectTrackDelay);
    output_->SendCode(AfterTrackCode);
  }
  output_->Play(KeyRole::kOpenEntry);
  output_->SendCode(NameModeCode);
  if (output_->held()) return false;
  dos_.Delay(settings_.SetNameModeDelay);
  return true;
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
  do {
    output_->SendCode(StopCode);
    dos_.Delay(settings_.StopDelay);
  } while (output_->remedy() == Remedy::kAgain);
}

}  // namespace corvane
