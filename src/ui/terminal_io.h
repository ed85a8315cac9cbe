#pragma once

#include <string_view>

namespace tova::ui::terminal {

bool IsTerminal(int fd);
// Columns and rows of the terminal on fd; false when unknown.
bool TerminalSize(int fd, int& width, int& height);

// Raw keys on fd: no echo, no signal keys, no flow control, CR and LF kept
// apart, 8-bit bytes. The previous settings are kept for LeaveRawMode.
bool EnterRawMode(int fd);
void LeaveRawMode();

// From now until RemoveRestoreHandlers, SIGTERM, SIGHUP, SIGINT, SIGQUIT,
// std::terminate and exit() give the terminal back: restore_bytes are
// written to out_fd (-1: none), raw mode is left, and the signal is raised
// again with its previous action. restore_bytes must be short (< 128).
void InstallRestoreHandlers(int out_fd, std::string_view restore_bytes);
void RemoveRestoreHandlers();

// Writes everything, going on after EINTR and short writes. False (errno
// set) on failure.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace tova::ui::terminal
