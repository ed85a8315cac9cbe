// A tiny program on the toolkit for the end-to-end tests: a framed window
// with a yes/no question, then (on yes) a text prompt; the answers go to
// the console. Exit code 0 for yes, 3 for no, 1 when keyboard input ended.
// Options:
//   --pid FILE      FILE receives the process id, once signals are handled
//   --terminate     ends through std::terminate while the window is shown
//   --quiet         asks nothing: the console line only; exit code 4 when
//                   the settings of a terminal on stdin changed meanwhile
//   --cleanup FILE  FILE is created, and removed by the signal cleanup hook

#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "ui/toolkit.h"

using namespace tova::ui;

namespace {

// Written before the hook is set; read by the signal handler only.
char g_cleanup_path[4096] = {};

void RemoveCleanupFile() { unlink(g_cleanup_path); }

}  // namespace

int main(int argc, char** argv) {
  bool terminate = false;
  bool quiet = false;
  std::string pid_file;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const std::string value = i + 1 < argc ? argv[i + 1] : "";
    if (option == "--terminate") {
      terminate = true;
    } else if (option == "--quiet") {
      quiet = true;
    } else if (option == "--pid") {
      pid_file = value;
      ++i;
    } else if (option == "--cleanup" && value.size() < sizeof g_cleanup_path) {
      std::ofstream{value};
      value.copy(g_cleanup_path, value.size());
      SetSignalCleanup(RemoveCleanupFile);
      ++i;
    }
  }
  termios before{};
  const bool keys_from_terminal = tcgetattr(0, &before) == 0;
  InitToolkit();
  if (!pid_file.empty()) std::ofstream(pid_file) << getpid() << "\n";
  try {
    ClearActiveArea();
    ConsoleWrite("Toolkit demo\n");
    if (quiet) {
      ConsoleFlush();
      termios now{};
      const bool changed = keys_from_terminal && (tcgetattr(0, &now) != 0 || std::memcmp(&before, &now, sizeof now) != 0);
      ShutdownToolkit();
      return changed ? 4 : 0;
    }
    Window* window = MakeWindow(10, 10, 65, 20, kProgramColours, true, true);
    ShowWindow(window);
    WriteInWindow(window, 1, 2, "Demo window", PairAttribute(kProgramColours, 1));
    if (terminate) {
      Pause(1);  // draws the window
      std::terminate();
    }
    PromptEditor* editor = MakePromptEditor(kProgramColours);
    SetPromptOption(editor, kRelativePlacement, true);
    const bool yes = AskYesNo(editor, "Continue the demo?", 3, 5, true);
    std::string name = "A.DOC";
    if (yes) ReadText(editor, "Name: ", 5, 5, 20, 10, Picture::kAnyCharacter, name);
    const bool escape = LastPromptCommand();
    DisposePromptEditor(editor);
    DisposeWindow(window);
    ConsoleWrite(std::string("Answer: ") + (yes ? "Y" : "N") + "\n");
    if (yes) ConsoleWrite("Name: " + name + (escape ? " (Esc)" : "") + "\n");
    ShutdownToolkit();
    return yes ? 0 : 3;
  } catch (const InputEnded& e) {
    ShutdownToolkit();
    std::cerr << e.what() << "\n";
    return 1;
  }
}
