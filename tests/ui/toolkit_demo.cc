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
#include <optional>
#include <string>

#include "ui/prompt.h"
#include "ui/standard_terminal.h"
#include "ui/terminal_io.h"
#include "ui/window.h"

using namespace tova::ui;

namespace {

// Written before the hook is set; read by the signal handler only.
char g_cleanup_path[4096] = {};

void RemoveCleanupFile(int) { unlink(g_cleanup_path); }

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
      terminal::SetSignalCleanup(RemoveCleanupFile);
      ++i;
    }
  }
  termios before{};
  const bool keys_from_terminal = tcgetattr(0, &before) == 0;
  StandardSession standard;
  Session& session = standard.session();
  if (!pid_file.empty()) std::ofstream(pid_file) << getpid() << "\n";
  try {
    session.ClearActiveArea();
    session.ConsoleWrite("Toolkit demo\n");
    if (quiet) {
      session.ConsoleFlush();
      termios now{};
      const bool changed = keys_from_terminal && (tcgetattr(0, &now) != 0 || std::memcmp(&before, &now, sizeof now) != 0);
      session.Close();
      return changed ? 4 : 0;
    }
    bool yes = false;
    PromptAnswer<std::string> name{"A.DOC", false};
    {
      std::optional<Window> window = Window::Open(session, {10, 10, 65, 20}, kProgramColours, true, true);
      window->Write(1, 2, "Demo window", window->Pair(Role::kWindowText));
      if (terminate) {
        session.Pause(1);  // draws the window
        std::terminate();
      }
      PromptEditor editor(session, kProgramColours);
      editor.Set(kRelativePlacement);
      yes = editor.AskYesNo("Continue the demo?", 3, 5, true);
      if (yes) name = editor.ReadText("Name: ", 5, 5, 20, 10, Picture::kAnyCharacter, "A.DOC");
    }
    session.ConsoleWrite(std::string("Answer: ") + (yes ? "Y" : "N") + "\n");
    if (yes) session.ConsoleWrite("Name: " + name.value + (name.escaped ? " (Esc)" : "") + "\n");
    session.Close();
    return yes ? 0 : 3;
  } catch (const InputEnded& e) {
    session.Close();
    std::cerr << e.what() << "\n";
    return 1;
  }
}
