// A tiny program on the toolkit for the end-to-end tests: a framed window
// with a yes/no question, then (on yes) a text prompt; the answers go to
// the console. Exit code 0 for yes, 3 for no, 1 when keyboard input ended.
// An argument names a file that receives the process id; --terminate
// ends the program through std::terminate while the window is shown.

#include <unistd.h>

#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "ui/toolkit.h"

using namespace tova::ui;

int main(int argc, char** argv) {
  const std::string argument = argc > 1 ? argv[1] : "";
  if (!argument.empty() && argument != "--terminate") std::ofstream(argument) << getpid() << "\n";
  InitToolkit();
  try {
    ClearActiveArea();
    ConsoleWrite("Toolkit demo\n");
    Window* window = MakeWindow(10, 10, 65, 20, kProgramColours, true, true);
    ShowWindow(window);
    WriteInWindow(window, 1, 2, "Demo window", PairAttribute(kProgramColours, 1));
    if (argument == "--terminate") {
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
