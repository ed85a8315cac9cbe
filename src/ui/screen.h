#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/colours.h"

namespace tova::ui {

// ---- session ----
// A real terminal, or line mode when standard output is not a terminal or
// TERM is unset, empty or "dumb". A terminal smaller than 80 x 25 is used
// in line mode too, with a note saying so on stderr. Keys come from
// standard input; a terminal there is switched to raw mode only when a
// prompt first waits for a key, and only from the foreground (a background
// run stops as a read of the terminal would stop it). Installs the
// restoring of the terminal on SIGTERM, SIGHUP, SIGINT, SIGQUIT,
// std::terminate and exit.
void InitToolkit();
// Disposes windows still open, draws the screen a last time, leaves the
// cursor below the console lines and gives the terminal back as it was.
// Safe to call more than once and on every way out.
void ShutdownToolkit();
bool LineMode();
int ScreenWidth();   // 80 x 25 when the size is unknown, and in line mode
int ScreenHeight();

// Called by the handler of SIGTERM, SIGHUP, SIGINT and SIGQUIT after the
// terminal is restored and before the signal is raised again (nullptr: no
// call). It runs inside a signal handler, so it must be async-signal-safe:
// only calls such as unlink, close, write; no allocation, no stdio, no
// locks, no exceptions. Called only while the toolkit runs (InitToolkit to
// ShutdownToolkit), and not for a signal that was ignored at start-up. May
// be set before InitToolkit; ResetToolkit clears it.
void SetSignalCleanup(void (*cleanup)());

// On (the default): Ctrl-C, Ctrl-\ and Ctrl-Z (the terminal's interrupt,
// quit and suspend keys) end or stop the run at every prompt and pause, as
// SIGINT, SIGQUIT and SIGTSTP do. Off: ReadKey gets them as the keys 3, 28
// and 26, for a view that binds them; turn it on again when it closes. The
// run loop sets it before each key for the widget that waits (its Keys())
// and turns it on when the widget is done.
void SetSignalKeys(bool on);

// ---- console: plain scrolling text at the cursor, in the active area ----
void ConsoleWrite(std::string_view text);  // '\n' ends a line
void ConsoleFlush();                       // visible at once
// Line mode: console text to stderr, when the repaired output goes to stdout.
void SetConsoleToStderr(bool on);
// Blanks the active area (the whole screen when no window is shown) and
// puts the cursor in its top left corner.
void ClearActiveArea();
// Column and row inside the active area, from 1.
void PlaceCursor(int column, int row);

// ---- windows ----
// Placed by the absolute screen cells of their interior (from 1); a frame
// ╒═╕│╘╛ lies one cell outside. Text rows and columns count from 1 inside.
class Window;
struct Area {
  int left, top, right, bottom;  // absolute, inclusive
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

// nullptr when the corners are crossed or the window and its frame lie
// wholly off the screen. A window partly off the screen is cut by its edge.
Window* MakeWindow(int left, int top, int right, int bottom, const ColourSet& colours, bool framed,
                   bool clear);
// Saves the cells beneath, clears the interior in pair 1 when asked, draws
// the frame in pair 3; the interior becomes the active area, the cursor
// goes to its top left corner. nullptr is a no-op, as for every call below.
void ShowWindow(Window* w);
// Restores the cells beneath, the active area and the cursor; the window
// stays made and may be shown again.
void HideWindow(Window* w);
// Hides (when shown) and frees.
void DisposeWindow(Window* w);
Area InteriorOf(const Window* w);
const ColourSet& ColoursOf(const Window* w);

// Text is UTF-8 (other bytes show as '?'), cut at the window's right edge;
// nothing is drawn unless the window is shown. In line mode each call also
// prints its whole text as one line on stderr, as WritePopupLine does.
void WriteInWindow(Window* w, int row, int column, std::string_view text, uint8_t attribute);
void WriteCentred(Window* w, int row, std::string_view text, uint8_t attribute);
// Keeps the attributes already on the screen.
void WriteCharsInWindow(Window* w, int row, int column, std::string_view text);

// Line mode: text as one line on stderr, control bytes (0x00-0x1F, 0x7F)
// shown as '?', bytes from 0x80 as they are; after any console text not yet
// written, and flushed at once. Never throws: console text that cannot be
// written is dropped, since the line is often itself the report of a
// failure. On a drawn screen it does nothing.
void WritePopupLine(std::string_view text);

// ---- time and sound ----
void Pause(int milliseconds);  // draws first; returns at once in line mode and in tests
void StartTone(int hertz);     // the terminal bell; nothing in line mode
void StopTone();

// ---- tests: an in-memory screen with scripted key bytes, no terminal ----
// Keys as a terminal sends them: "\r" is Enter, "\n" is Ctrl-J.
void InitToolkitForTest(int width, int height, std::string key_bytes);
// Line mode without a terminal: keys as a script sends them ("\n" is Enter);
// console and pop-up text are kept for TestConsoleText / TestPopupText.
void InitLineModeForTest(std::string key_bytes);
// The characters of one screen row (from 1), frames as UTF-8, full width.
std::string ScreenRowText(int row);
// The characters of count cells from an absolute cell, as UTF-8.
std::string ScreenText(int column, int row, int count);
uint8_t ScreenAttribute(int column, int row);
int CursorColumn();  // absolute screen cell of the cursor
int CursorRow();
int BeepCount();     // bells rung since the last reset
std::string TestConsoleText();
std::string TestPopupText();
// Back to the initial state: colours, windows, prompt editors, console,
// keys, the signal cleanup hook; a real terminal is given back first. Until InitToolkit the toolkit
// works on an 80 x 25 in-memory screen with no keys.
void ResetToolkit();

}  // namespace tova::ui
