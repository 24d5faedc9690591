// SPDX-License-Identifier: MIT
#include "app/sim_json.h"

namespace corvane {

nlohmann::ordered_json ReportJson(const SimReport& report) {
  nlohmann::ordered_json json;
  json["disc"] = report.disc ? nlohmann::ordered_json(*report.disc) : nullptr;
  json["tracks"] = nlohmann::ordered_json::object();
  for (const auto& [track, title] : report.tracks) json["tracks"][std::to_string(track)] = title;
  json["presses"] = report.presses;
  json["seconds"] = static_cast<double>(report.time) / static_cast<double>(kUnitsPerSecond);
  if (report.encoding) {
    json["encoding"] = {{"code_page", CodePageName(report.encoding->code_page)},
                        {"why", EncodingWhyWord(report.encoding->why)}};
    if (report.encoding->close) json["encoding"]["close"] = CodePageName(*report.encoding->close);
  } else {
    json["encoding"] = nullptr;
  }
  json["warnings"] = report.warnings;
  return json;
}

}  // namespace corvane
