#pragma once

namespace tova::app {

// A finished repair, --help, --version and giving up in the dialog end
// with 0.
inline constexpr int kExitSuccess = 0;
// A fatal error, or keyboard input that ended while a question waited.
inline constexpr int kExitFatal = 1;
// The usage text printed for a single argument that is no request.
inline constexpr int kExitUsage = 2;
// An input/output failure the program does not test itself exits with the
// system's error number (101 for a short block write), never 0.

}  // namespace tova::app
