#pragma once

// libwpd's wpd2text, a WP5 reader written apart from this project, as a
// judge of what a document holds.

#include <string>

#include "support/run_process.h"
#include "support/test_files.h"
#include "support/wp5_builder.h"

namespace tova::test {

inline constexpr const char* kWpd2Text = "/usr/bin/wpd2text";

bool HasWpd2Text();

// The document written to a file in dir and read by wpd2text: what it
// printed and its exit code.
ProcessResult ReadWithWpd2Text(const TempDir& dir, const Bytes& doc);

}  // namespace tova::test
