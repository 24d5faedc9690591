// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "driver/settings.h"
#include "driver/settings_file.h"

namespace corvane {

/// The settings in force, one line each in the order of the settings file's keys: the setting
/// as a settings-file line ("PortLPT=888") and where its value came from ("default", or
/// "<file>, line <n>"), so that a user sees why a run behaves as it does; the transmitter's line
/// ends with the device the codes go to, and a password is shown only as being set.
std::vector<std::string> SettingsInForce(const Settings& settings, const SettingsSource& source);

}  // namespace corvane
