// SPDX-License-Identifier: MIT
#include "titles/title_format.h"

namespace corvane::titles {

std::optional<std::string> CheckFormat(const std::string& format) {
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 == format.size()) return "it ends in a lone %";
    const char field = format[++i];
    if (std::string_view("tanA%").find(field) == std::string_view::npos) {
      return std::string("it has %") + field + "; a format takes %t, %a, %n, %A and %%";
    }
  }
  return std::nullopt;
}

namespace {

/// The title without the separators at its ends that an empty field left ("- Title").
std::string WithoutDanglingSeparators(const std::string& title) {
  constexpr std::string_view kSeparators = " -,:;/&|";
  const size_t first = title.find_first_not_of(kSeparators);
  if (first == std::string::npos) return {};
  return title.substr(first, title.find_last_not_of(kSeparators) - first + 1);
}

}  // namespace

std::string FormatTitle(const std::string& format, const SourceTrack& track, int number,
                        const Album& album) {
  std::string title;
  bool field_empty = false;
  const auto put = [&](const std::string& field) {
    field_empty = field_empty || field.empty();
    title += field;
  };
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      title += format[i];
      continue;
    }
    switch (format[++i]) {
      case 't':
        put(track.title);
        break;
      case 'a':
        put(track.artist.empty() ? album.artist : track.artist);
        break;
      case 'n':
        put(std::to_string(number));
        break;
      case 'A':
        put(album.artist);
        break;
      default:
        title += format[i];
        break;
    }
  }
  return field_empty ? WithoutDanglingSeparators(title) : title;
}

}  // namespace corvane::titles
