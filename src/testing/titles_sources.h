// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/sim_disc.h"
#include "testing/temp_folder.h"
#include "titles/audio_source.h"
#include "titles/source_file.h"

namespace corvane::titles::test {

using corvane::test::TempFolder;

/// The message of the SourceError that `read` throws, or "no error".
template <typename Read>
std::string ErrorOf(const Read& read) {
  try {
    read();
  } catch (const SourceError& error) {
    return error.what();
  }
  return "no error";
}

/// One line per track: "number title / artist".
inline std::vector<std::string> TrackLines(const Album& album) {
  std::vector<std::string> lines;
  for (const SourceTrack& track : album.tracks) {
    lines.push_back(std::to_string(track.number) + " " + track.title + " / " + track.artist);
  }
  return lines;
}

/// A twentieth of a second of silence: 16-bit mono PCM at 44,100 Hz in a WAV file.
inline void WriteSilentWav(const std::string& path) {
  constexpr uint32_t kRate = 44100, kSamples = kRate / 20, kData = kSamples * 2;
  std::string wav = "RIFF";
  const auto put = [&wav](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) wav += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(36 + kData, 4);
  wav += "WAVEfmt ";
  put(16, 4), put(1, 2), put(1, 2), put(kRate, 4), put(kRate * 2, 4), put(2, 2), put(16, 2);
  wav += "data";
  put(kData, 4);
  wav += std::string(kData, '\0');
  std::ofstream(path, std::ios::binary) << wav;
}

/// A real audio file at `path`, of the kind its suffix names, made from silence by Debian's
/// encoders (flac, lame, oggenc, opusenc), with no tags.
inline void MakeAudioFile(const std::string& path) {
  const std::string wav = path + ".source.wav";
  WriteSilentWav(wav);
  const std::string suffix = LowerSuffix(path);
  std::string command;
  if (suffix == "flac") command = "flac --silent --force -o '" + path + "' '" + wav + "'";
  if (suffix == "mp3") command = "lame --quiet '" + wav + "' '" + path + "'";
  if (suffix == "ogg") command = "oggenc --quiet -o '" + path + "' '" + wav + "'";
  if (suffix == "opus") command = "opusenc --quiet '" + wav + "' '" + path + "'";
  if (suffix == "wav") command = "cp '" + wav + "' '" + path + "'";
  ASSERT_FALSE(command.empty()) << "no encoder for " << path;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::filesystem::remove(wav);
}

/// Writes `tags` into the audio file at `path` with TagLib.
inline void TagAudioFile(const std::string& path, const AudioTags& tags) {
  TagLib::FileRef file(path.c_str());
  ASSERT_FALSE(file.isNull()) << path;
  TagLib::Tag& tag = *file.tag();
  tag.setTitle(TagLib::String(tags.title, TagLib::String::UTF8));
  tag.setArtist(TagLib::String(tags.artist, TagLib::String::UTF8));
  tag.setAlbum(TagLib::String(tags.album, TagLib::String::UTF8));
  tag.setTrack(static_cast<unsigned>(tags.track));
  if (!tags.album_artist.empty()) {
    TagLib::PropertyMap properties = file.file()->properties();
    properties.replace("ALBUMARTIST",
                       TagLib::StringList(TagLib::String(tags.album_artist, TagLib::String::UTF8)));
    file.file()->setProperties(properties);
  }
  EXPECT_TRUE(file.save()) << path;
}

inline void MakeTaggedAudioFile(const std::string& path, const AudioTags& tags) {
  MakeAudioFile(path);
  TagAudioFile(path, tags);
}

}  // namespace corvane::titles::test
