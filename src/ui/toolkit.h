#pragma once

// The terminal toolkit: screen, console, framed windows, keys and prompts.
// In a terminal it draws with ANSI sequences; in line mode (standard output
// not a terminal) the console goes to stdout and pop-up text to stderr.

#include "ui/colours.h"
#include "ui/keys.h"
#include "ui/prompt.h"
#include "ui/screen.h"
