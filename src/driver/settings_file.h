#pragma once

#include <string_view>

#include "driver/settings.h"
#include "platform/dos.h"

namespace corvane {

/// The settings file, read from the current directory; a file whose name differs only in the
/// case of its letters (CORVANE.INI from a DOS disk) is read when no file has exactly this name.
inline constexpr std::string_view kSettingsFileName = "Corvane.ini";

/// Reads the settings file into `settings`, which holds the defaults (or earlier values) before.
/// Always returns: a missing file gives a warning and a separator line, every bad line one error
/// line with its number and no change, and a file with bad lines one separator line at its end.
/// A file read without fault writes nothing. A read error once the file is open throws
/// RunTimeError.
void ReadSettings(Dos& dos, Settings& settings);

}  // namespace corvane
