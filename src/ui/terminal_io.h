#pragma once

// The terminal device itself: its size, raw mode, job control and the
// restoring of its settings on every way out.

#include <string_view>

namespace tova::ui::terminal {

bool IsTerminal(int fd);
// Columns and rows of the terminal on fd; false when unknown.
bool TerminalSize(int fd, int& width, int& height);

// Raw keys on fd: no echo, no line editing, no flow control, CR and LF
// kept apart, 8-bit bytes. The terminal's interrupt, quit and suspend keys
// (Ctrl-C, Ctrl-\, Ctrl-Z) still raise their signals unless SetSignalKeys
// turned the first and the last off. The previous settings are kept for LeaveRawMode.
// Neither stops the process when it is in the background (SIGTTOU is held
// back around the change).
bool EnterRawMode(int fd);
void LeaveRawMode();
// On (the default): the interrupt, quit and suspend keys end or stop the
// run as the terminal driver makes them. Off: the interrupt and suspend
// keys arrive as bytes (3 and 26 for Ctrl-C and Ctrl-Z), for a view that
// binds them; the quit key still quits. Applies at once in raw mode.
void SetSignalKeys(bool on);
// Drops the keys typed on terminal fd and not read yet, so that they do
// not reach the shell; nothing happens from the background.
void DiscardTypedKeys(int fd);

// True when the process may take the keys of terminal fd: it is in the
// terminal's foreground process group, or fd is not its controlling
// terminal (no job control applies).
bool InForeground(int fd);
// Called when a key is wanted from terminal fd, so that a run that asks
// nothing never touches the terminal settings. A background process first
// stops itself as a read would (SIGTTIN to its process group) and goes on
// once continued. Then raw mode, if the process is in the foreground. True
// when raw mode is on; false tells the caller to read as it is and let the
// terminal driver stop the process or refuse the read.
bool TakeRawKeys(int fd);

// From now until RemoveRestoreHandlers, every signal whose default action
// ends the process (DeadlySignals, those not ignored already), std::terminate
// and exit() give the terminal back: restore_bytes are written to out_fd
// (-1: none) without waiting long for a terminal whose output is stopped,
// raw mode is left for good, and the signal ends the process by its
// default action. restore_bytes must be short (< 128). The handlers are
// set at the first call, once for the process (HandleDeadlySignals), and
// stay after RemoveRestoreHandlers, with nothing more to give back.
// SIGTSTP (Ctrl-Z, or sent) gives the terminal back the same way, then
// stops the process; once continued in the foreground, raw mode comes back
// and TakeContinued reports that the screen must be drawn again.
void InstallRestoreHandlers(int out_fd, std::string_view restore_bytes);
void RemoveRestoreHandlers();
// The bytes that leave the screen as a normal end leaves it (the windows
// gone, the console lines kept, the shell's cursor below them), written by
// a signal's or a stop's restore in place of the restore bytes; empty for
// the restore bytes alone. One longer than kEndScreenBytes counts as none.
inline constexpr size_t kEndScreenBytes = 64 * 1024;
void SetEndScreen(std::string_view bytes);
// True once after each continue (SIGCONT) since the last call: what the
// terminal shows is no longer known.
bool TakeContinued();

// From WatchResizes(true) to WatchResizes(false), a resize of the terminal
// (SIGWINCH) is noted; TakeResized reports it once: a resized terminal may
// have moved or dropped what it showed.
void WatchResizes(bool on);
bool TakeResized();

// A function the signal handler calls with the signal's number (0 from
// std::terminate) after the terminal is restored and before the signal is
// raised again; nullptr for none. It runs inside the handler, so it must
// use async-signal-safe calls only.
void SetSignalCleanup(void (*cleanup)(int signal_number));

// Line mode: notes whether the bytes just written to fd (standard output
// or error) leave its last line open.
void NoteLineWritten(int fd, std::string_view bytes);
// For a report from a signal handler (async-signal-safe): the line last
// written on standard error, or on standard output where both reach the
// same file, is still open, so that the report must start a line of its
// own.
bool StderrLineOpen();
// For a report from a signal handler (async-signal-safe): writes bytes to
// fd, waiting no longer for a terminal whose output is stopped than the
// restore does.
void WriteFromHandler(int fd, std::string_view bytes);

// Writes everything, going on after EINTR and short writes. False (errno
// set) on failure.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace tova::ui::terminal
