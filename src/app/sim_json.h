// SPDX-License-Identifier: MIT
#pragma once

#include <nlohmann/json.hpp>

#include "app/sim_report.h"

namespace corvane {

/// The report for scripts: `disc` (the title or null), `tracks` (track number as text to title,
/// in track order), `presses`, `seconds` and `warnings`.
nlohmann::ordered_json ReportJson(const SimReport& report);

}  // namespace corvane
