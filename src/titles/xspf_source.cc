// SPDX-License-Identifier: MIT
// XSPF playlists, read with expat.
#include <expat.h>

#include <memory>
#include <string>
#include <vector>

#include "titles/playlist_source.h"
#include "titles/source_file.h"

namespace corvane::titles {
namespace {

/// The elements of an XSPF playlist that give titles, by where they stand.
class XspfReader {
 public:
  explicit XspfReader(const std::string& path) : path_(path) {}

  void Start(const std::string& name, int line) {
    path_of_.push_back(name);
    text_.clear();
    if (Is({"playlist", "trackList", "track"})) {
      entries_.emplace_back();
      entries_.back().entry = "line " + std::to_string(line);
    }
  }

  void End() {
    const std::string text = CleanText(text_);
    if (Is({"playlist", "title"})) disc_.title = text;
    if (Is({"playlist", "creator"})) disc_.artist = text;
    if (!entries_.empty() && Is({"playlist", "trackList", "track", "location"}) &&
        entries_.back().location.empty()) {
      entries_.back().location = text;
      entries_.back().uri = true;
    }
    if (!entries_.empty() && Is({"playlist", "trackList", "track", "title"})) {
      entries_.back().title = text;
    }
    if (!entries_.empty() && Is({"playlist", "trackList", "track", "creator"})) {
      entries_.back().artist = text;
    }
    path_of_.pop_back();
    text_.clear();
  }

  void Text(const char* text, int length) {
    if (text_.size() < kMostSourceBytes) text_.append(text, static_cast<size_t>(length));
  }

  bool IsPlaylist() const { return root_ == "playlist"; }
  void Root(const std::string& name) {
    if (root_.empty()) root_ = name;
  }
  const PlaylistDisc& disc() const { return disc_; }
  /// The tracks that name where their file is.
  std::vector<PlaylistEntry> Entries() const {
    std::vector<PlaylistEntry> located;
    for (const PlaylistEntry& entry : entries_) {
      if (!entry.location.empty()) located.push_back(entry);
    }
    return located;
  }

 private:
  bool Is(std::initializer_list<const char*> where) const {
    if (where.size() != path_of_.size()) return false;
    size_t i = 0;
    for (const char* name : where) {
      if (path_of_[i++] != name) return false;
    }
    return true;
  }

  const std::string& path_;
  std::vector<std::string> path_of_;
  std::string root_;
  std::string text_;
  PlaylistDisc disc_;
  std::vector<PlaylistEntry> entries_;
};

/// An element's local name: the XSPF namespace is told apart from the name by a space (see
/// XML_ParserCreateNS), other namespaces' elements keep theirs and match nothing.
std::string LocalName(const char* name) {
  const std::string full = name;
  static const std::string kXspf = "http://xspf.org/ns/0/ ";
  if (full.rfind(kXspf, 0) == 0) return full.substr(kXspf.size());
  return full.find(' ') == std::string::npos ? full : "{other}" + full;
}

struct Parse {
  XspfReader* reader;
  XML_Parser parser;
};

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char**) {
  auto& parse = *static_cast<Parse*>(data);
  const std::string local = LocalName(name);
  parse.reader->Root(local);
  parse.reader->Start(local, static_cast<int>(XML_GetCurrentLineNumber(parse.parser)));
}

void XMLCALL EndElement(void* data, const XML_Char*) {
  static_cast<Parse*>(data)->reader->End();
}

void XMLCALL Characters(void* data, const XML_Char* text, int length) {
  static_cast<Parse*>(data)->reader->Text(text, length);
}

}  // namespace

Album ParseXspf(const std::string& utf8, const std::string& path, const SourceContext& context,
                Notices& notices) {
  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
      XML_ParserCreateNS("UTF-8", ' '), XML_ParserFree);
  if (!parser) throw SourceError(path + ": out of memory");
  XspfReader reader(path);
  Parse parse{&reader, parser.get()};
  XML_SetUserData(parser.get(), &parse);
  XML_SetElementHandler(parser.get(), StartElement, EndElement);
  XML_SetCharacterDataHandler(parser.get(), Characters);
  if (XML_Parse(parser.get(), utf8.data(), static_cast<int>(utf8.size()), XML_TRUE) ==
      XML_STATUS_ERROR) {
    throw SourceError(path + ": line " + std::to_string(XML_GetCurrentLineNumber(parser.get())) +
                      ": not an XSPF playlist that can be read (" +
                      XML_ErrorString(XML_GetErrorCode(parser.get())) + ")");
  }
  if (!reader.IsPlaylist()) throw SourceError(path + ": not an XSPF playlist: no <playlist>");
  return PlaylistAlbum(path, reader.Entries(), reader.disc(), context, notices);
}

}  // namespace corvane::titles
