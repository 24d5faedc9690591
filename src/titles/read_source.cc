// SPDX-License-Identifier: MIT
#include "titles/read_source.h"

#include <filesystem>

#include "titles/audio_source.h"
#include "titles/source_file.h"
#include "titles/text_encoding.h"

namespace corvane::titles {
namespace {

SourceError NoCsvFile(const std::string& source) {
  return SourceError(source + ": --columns names the columns of a CSV file, and this is none");
}

}  // namespace

Album ParseSource(const SourceKind& kind, std::string_view bytes, const std::string& name,
                  const SourceContext& context, Notices& notices) {
  const DecodedText text = DecodeText(bytes, name, context.charset, context.locale);
  if (text.detected) {
    const std::string option = context.charset_option;
    if (!text.close.empty()) {
      notices.push_back(name + ": read as " + text.charset +
                        ", a close call: it reads as well in " + text.close +
                        (option.empty() ? std::string() : "; " + option + " names the right one"));
    } else {
      notices.push_back(name + ": read as " + text.charset +
                        (option.empty() ? std::string() : "; " + option + " names another"));
    }
  }
  return kind.parse(text.text, name, context, notices);
}

Album ReadSource(const std::vector<std::string>& sources, const SourceContext& context,
                 Notices& notices) {
  for (const std::string& source : sources) {
    if (!IsAudioFileName(source) && sources.size() > 1) {
      throw SourceError(source + ": only audio files can be given together; " +
                        SourceWords("folder") + " comes alone");
    }
  }
  const std::string& first = sources.front();
  std::error_code error;
  if (std::filesystem::is_directory(first, error)) {
    if (context.columns) throw NoCsvFile(first);
    return ReadAudioFolder(first, notices, context.audio);
  }
  if (!std::filesystem::exists(first, error)) ReadWholeFile(first);  // throws with the reason
  const SourceKind* kind = SourceKindOf(first);
  if (context.columns && (kind == nullptr || !kind->takes_columns)) throw NoCsvFile(first);
  if (kind == nullptr) {
    throw SourceError(first + ": unsupported kind of file; corvane-titles reads " +
                      EveryKindMany());
  }
  if (context.audio.disc && kind->parse != nullptr) {
    throw SourceError(first + ": --disc takes one disc of a set of audio files, and this is none");
  }
  if (kind->parse == nullptr) {
    return ReadAudioFiles(sources, "", notices, context.audio);
  }
  return ParseSource(*kind, ReadWholeFile(first), first, context, notices);
}

}  // namespace corvane::titles
