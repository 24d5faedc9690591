// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace corvane {

/// What `--version` writes for `program` ("corvane", "corvane-sim"), in the form GNU programs
/// use: the name and the version of this build on the first line, then the copyright line and
/// the licence line, each ended by '\n'.
std::string VersionText(std::string_view program);

}  // namespace corvane
