// SPDX-License-Identifier: MIT
#include "driver/settings_file.h"

#include <memory>
#include <ostream>
#include <string>

#include "charset/text_decoding.h"
#include "driver/separator.h"
#include "driver/settings_table.h"
#include "driver/text_spaces.h"
#include "platform/conversions.h"
#include "platform/program_exit.h"
#include "platform/program_voice.h"

namespace corvane {

namespace {

/// The key of a setting line: the text before its first '=', trimmed.
std::string KeyOf(std::string_view line) {
  return TrimSpaces(line.substr(0, line.find('=')));
}

/// Applies one setting line, trimmed and upper-cased, that is no comment; `as_written` is the
/// same line before upper-casing, for a value whose case counts and for the messages. Returns
/// why a bad line is bad, which changes nothing; empty for a good line.
std::string ApplySetting(std::string_view line, std::string_view as_written, Settings& settings) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return "no \"=\" between a key and its value";
  const std::string key = KeyOf(line);
  if (key.empty()) return "no key before the \"=\"";
  const SettingRow* row = FindSetting(key);
  if (!row) return "no setting is named \"" + KeyOf(as_written) + "\"";
  return ReadSetting(*row, TrimSpaces(as_written.substr(equals + 1)), settings);
}

/// Why a bad line is bad, for stderr: a comment after a value that would be good without it is
/// named as such, since other formats allow one there.
std::string WhyBad(std::string_view line, std::string_view as_written, const std::string& why) {
  const size_t comment = line.find(';');
  if (comment == std::string_view::npos) return why;
  Settings scratch;
  const std::string before = TrimSpaces(line.substr(0, comment));
  if (!ApplySetting(before, TrimSpaces(as_written.substr(0, comment)), scratch).empty()) {
    return why;
  }
  return "a comment after the value (\"" + TrimSpaces(as_written.substr(comment)) +
         "\"), which a settings line does not take: put it on a line of its own";
}

/// Where the settings file was looked for, for stderr.
std::string WhereLooked(const Dos& dos) {
  const std::string here =
      std::string(kSettingsFileName) + " (in any case of its letters) in the current folder";
  const std::string user = UserSettingsPath(dos);
  if (user.empty()) return here + "; with neither XDG_CONFIG_HOME nor HOME set, no config folder";
  return here + " and for " + user;
}

void ReportMissingFile(Dos& dos, std::ostream* notes) {
  dos.Write("Warning: Ini file \"");
  dos.Write(kSettingsFileName);
  dos.Write("\" not found - using default values.");
  dos.WriteLn();
  if (notes) kCorvane.Say(*notes, "no settings file: looked for " + WhereLooked(dos));
  WriteSeparator(dos);
}

void ReportBadLine(Dos& dos, int line_number) {
  dos.Write("Error in ini file - on line: ");
  dos.WriteNumber(line_number, 0);
  dos.WriteLn();
}

/// The settings file of the current directory in any case of its name, else the user's. A file
/// of the current directory that hides the user's is told on `notes`. When none opens,
/// `unreadable` names the first that is there but cannot be opened.
std::unique_ptr<TextFile> OpenSettings(Dos& dos, std::string& name, std::ostream* notes,
                                       std::string& unreadable) {
  const std::string user = UserSettingsPath(dos);
  if (auto here = dos.OpenTextIgnoringCase(std::string(kSettingsFileName), &name, &unreadable)) {
    if (notes && !user.empty() && dos.OpenText(user)) {
      kCorvane.Say(*notes,
                   "settings from " + name + " in the current folder; " + user + " is not read");
    }
    return here;
  }
  name = user;
  if (name.empty()) return nullptr;
  std::unique_ptr<TextFile> file = dos.OpenText(name);
  if (!file && unreadable.empty() && !dos.OpenProblem(name).empty()) unreadable = name;
  return file;
}

/// A settings file saved as UTF-16 ("Unicode" in Notepad) is read as UTF-8; a UTF-8 mark is no
/// part of the first key.
void ReadInItsEncoding(TextFile& file) {
  if (file.SkipUtf8Mark()) return;
  CodePageId id = Utf8;
  if (file.SkipMark("\xFF\xFE")) {
    id = Utf16Le;
  } else if (file.SkipMark("\xFE\xFF")) {
    id = Utf16Be;
  } else {
    return;
  }
  std::string error;
  std::unique_ptr<TextDecoder> decoder = TextDecoder::Create(id, error);
  if (!decoder) throw RunTimeError{Fault::kNoTransliterator, error};
  file.ReadThrough([&decoder](std::unique_ptr<ByteSource> bytes) {
    return Utf8Of(std::move(bytes), std::move(decoder));
  });
}

}  // namespace

std::string UserSettingsPath(const Dos& dos) {
  std::string folder = dos.GetEnv("XDG_CONFIG_HOME");
  if (folder.empty() || folder.front() != '/') {
    const std::string home = dos.GetEnv("HOME");
    if (home.empty()) return {};
    folder = home + "/.config";
  }
  return folder + "/corvane/" + std::string(kSettingsFileName);
}

std::string SettingKeyOf(std::string_view line) {
  const std::string as_written = TrimSpaces(line);
  if (as_written.empty() || as_written.front() == ';') return {};
  if (as_written.find('=') == std::string::npos) return {};
  return UpCase(KeyOf(as_written));
}

std::string ReadSettingLine(std::string_view line, Settings& settings) {
  const std::string as_written = TrimSpaces(line);
  if (as_written.empty() || as_written.front() == ';') return {};
  return ApplySetting(UpCase(as_written), as_written, settings);
}

void ReadSettings(Dos& dos, Settings& settings, SettingsSource* source, std::ostream* notes) {
  std::string name, unreadable;
  const std::unique_ptr<TextFile> file = OpenSettings(dos, name, notes, unreadable);
  if (!file) {
    // A file that is there but cannot be read is named with its cause by the caller instead.
    ReportMissingFile(dos, unreadable.empty() ? notes : nullptr);
    if (source && !unreadable.empty()) {
      source->unreadable = unreadable;
      source->unreadable_why = dos.OpenProblem(unreadable);
    }
    return;
  }
  if (source) source->file = name;
  ReadInItsEncoding(*file);
  bool any_error = false;
  int line_number = 0;
  while (!file->Eof()) {
    const std::string line = file->ReadLine();
    ++line_number;
    if (const std::string why = ReadSettingLine(line, settings); !why.empty()) {
      ReportBadLine(dos, line_number);
      if (notes) {
        const std::string as_written = TrimSpaces(line);
        kCorvane.Say(*notes, name + ": line " + std::to_string(line_number) + ": " +
                                 WhyBad(UpCase(as_written), as_written, why));
      }
      any_error = true;
    } else if (const std::string key = SettingKeyOf(line); source && !key.empty()) {
      source->lines[key] = line_number;
    }
  }
  if (any_error) WriteSeparator(dos);
}

}  // namespace corvane
