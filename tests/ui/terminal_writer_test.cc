#include <gtest/gtest.h>

#include "ui/terminal_writer.h"
#include "ui/utf8.h"

namespace tova::ui {
namespace {

TEST(AttributeSequenceTest, ColourAttributesUseTheSixteenColours) {
  // DOS 1E: yellow (bright brown) on blue.
  EXPECT_EQ(AttributeSequence(0x1E, false), "\x1b[0;93;44m");
  // DOS 4F: bright white on red; 13 cyan on blue; 08 dark grey on black.
  EXPECT_EQ(AttributeSequence(0x4F, false), "\x1b[0;97;41m");
  EXPECT_EQ(AttributeSequence(0x13, false), "\x1b[0;36;44m");
  EXPECT_EQ(AttributeSequence(0x08, false), "\x1b[0;90;40m");
  // The console's light grey on black is the terminal's own colours.
  EXPECT_EQ(AttributeSequence(0x07, false), "\x1b[0m");
}

TEST(AttributeSequenceTest, MonochromeAttributes) {
  EXPECT_EQ(AttributeSequence(0x07, true), "\x1b[0m");
  EXPECT_EQ(AttributeSequence(0x0F, true), "\x1b[0;1m");
  EXPECT_EQ(AttributeSequence(0x70, true), "\x1b[0;7m");
  EXPECT_EQ(AttributeSequence(0x01, true), "\x1b[0;4m");
  EXPECT_EQ(AttributeSequence(0x09, true), "\x1b[0;1;4m");
  EXPECT_EQ(AttributeSequence(0x00, true), "\x1b[0;8m");
}

TEST(TerminalWriterTest, DrawsOnlyWhatChanged) {
  TerminalWriter writer;
  writer.Reset(10, 3);
  ScreenModel screen(10, 3);
  // A blank screen with the cursor where the terminal has it: one move.
  EXPECT_EQ(writer.Render(screen, 1, 1), "\x1b[1;1H");
  EXPECT_EQ(writer.Render(screen, 1, 1), "");

  screen.at(3, 2) = Cell{U'A', {0x1E, 0x1E}};
  screen.at(4, 2) = Cell{U'═', {0x1E, 0x1E}};
  EXPECT_EQ(writer.Render(screen, 5, 2),
            "\x1b[?25l\x1b[2;3H\x1b[0;93;44mA\xe2\x95\x90\x1b[2;5H\x1b[?25h");
  EXPECT_EQ(writer.Render(screen, 5, 2), "");

  // A cell set back to what the terminal shows is not sent again.
  screen.at(4, 2) = Cell{U'B', {0x1E, 0x1E}};
  EXPECT_EQ(writer.Render(screen, 5, 2), "\x1b[?25l\x1b[2;4HB\x1b[2;5H\x1b[?25h");
}

TEST(TerminalWriterTest, SwitchToMonochromeRedrawsEverything) {
  TerminalWriter writer;
  writer.Reset(4, 1);
  ScreenModel screen(4, 1);
  screen.at(1, 1) = Cell{U'x', {0x70, 0x70}};
  writer.Render(screen, 1, 1);
  writer.SetMonochrome(true);
  const std::string redraw = writer.Render(screen, 1, 1);
  EXPECT_EQ(redraw.rfind("\x1b[0m\x1b[2J", 0), 0u) << redraw;
  EXPECT_NE(redraw.find("\x1b[0;7mx"), std::string::npos) << redraw;
}

TEST(TerminalWriterTest, LastColumnNeverReliesOnWrapping) {
  TerminalWriter writer;
  writer.Reset(2, 2);
  ScreenModel screen(2, 2);
  screen.at(2, 1) = Cell{U'a', {0x07, 0x07}};
  screen.at(1, 2) = Cell{U'b', {0x07, 0x07}};
  // After the last column the next row is reached by an explicit move.
  EXPECT_EQ(writer.Render(screen, 1, 1), "\x1b[?25l\x1b[1;2Ha\x1b[2;1Hb\x1b[1;1H\x1b[?25h");
}

TEST(AttributeSequenceTest, EightColourTerminalShowsBrightAsBold) {
  EXPECT_EQ(AttributeSequence(0x1E, false, 8), "\x1b[0;1;33;44m");
  EXPECT_EQ(AttributeSequence(0x13, false, 8), "\x1b[0;36;44m");
  // A bright background has no colour of its own there.
  EXPECT_EQ(AttributeSequence(0x9F, false, 8), "\x1b[0;1;37;44m");
}

// Without UTF-8 the frames come from the line-drawing set or ASCII, the
// mark of a cut name is '~', and other characters '?'.
TEST(TerminalWriterTest, FramesWithoutUtf8UseTheLineDrawingSetOrAscii) {
  ScreenModel screen(5, 1);
  screen.at(1, 1) = Cell{U'╒', {0x07, 0x07}};
  screen.at(2, 1) = Cell{U'═', {0x07, 0x07}};
  screen.at(3, 1) = Cell{U'A', {0x07, 0x07}};
  screen.at(4, 1) = Cell{U'é', {0x07, 0x07}};
  screen.at(5, 1) = Cell{kCutMark, {0x07, 0x07}};
  TerminalWriter alternate;
  alternate.SetCaps(CapsFromTerminfo(8, "``llqqkkjjmmxx", "\x0e", "\x0f", "\x1b)0", false));
  alternate.Reset(5, 1);
  EXPECT_EQ(alternate.Render(screen, 1, 1), "\x1b[?25l\x1b[1;1H\x0elq\x0f" "A?~\x1b[1;1H\x1b[?25h");
  TerminalWriter ascii;
  ascii.SetCaps(CapsFromTerminfo(8, nullptr, nullptr, nullptr, nullptr, false));
  ascii.Reset(5, 1);
  EXPECT_EQ(ascii.Render(screen, 1, 1), "\x1b[?25l\x1b[1;1H+=A?~\x1b[1;1H\x1b[?25h");
  TerminalWriter utf8;
  utf8.Reset(5, 1);
  EXPECT_EQ(utf8.Render(screen, 1, 1), "\x1b[?25l\x1b[1;1H╒═Aé\u2026\x1b[1;1H\x1b[?25h");
}

TEST(TerminalCapsTest, WhatTheTerminfoEntryAndTheLocaleAllow) {
  struct Case {
    const char* name;
    int colours;
    const char* acsc;
    bool utf8;
    int shown_colours;
    LineDrawing drawing;
  };
  const char* vt100 = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  const Case cases[] = {
      {"xterm-256color", 256, vt100, true, 256, LineDrawing::kUtf8},
      {"vt100 (no colours)", -1, vt100, true, 0, LineDrawing::kUtf8},
      {"C locale", 8, vt100, false, 8, LineDrawing::kAlternate},
      {"no line drawing at all", 8, nullptr, false, 8, LineDrawing::kAscii},
      {"a set without corners", 8, "qqxx", false, 8, LineDrawing::kAscii},
  };
  for (const Case& c : cases) {
    const TerminalCaps caps = CapsFromTerminfo(c.colours, c.acsc, "\x1b(0", "\x1b(B", nullptr, c.utf8);
    EXPECT_EQ(caps.colours, c.shown_colours) << c.name;
    EXPECT_EQ(caps.line_drawing, c.drawing) << c.name;
  }
  // An unknown terminal is taken for a monochrome one.
  EXPECT_EQ(ReadTerminalCaps("no-such-terminal-type", true).colours, 0);
}

// The locale's verdict by the variable that decides, as every other program
// takes it; C.UTF-8 is the UTF-8 locale every system has.
TEST(TerminalCapsTest, LocaleIsUtf8ByTheVariableThatDecides) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  } const cases[] = {
      {nullptr, nullptr, "C.UTF-8", true},
      {"", "", "C.utf8", true},
      {nullptr, "C.UTF-8", "C", true},
      {"C", nullptr, "C.UTF-8", false},           // LC_ALL wins
      {nullptr, nullptr, "xx_NOWHERE.UTF-8", false},  // not installed: the C locale
      {nullptr, nullptr, nullptr, false},
  };
  const auto set = [](const char* name, const char* value) {
    if (value == nullptr) {
      ::unsetenv(name);
    } else {
      ::setenv(name, value, 1);
    }
  };
  for (const Case& c : cases) {
    set("LC_ALL", c.lc_all);
    set("LC_CTYPE", c.lc_ctype);
    set("LANG", c.lang);
    EXPECT_EQ(LocaleIsUtf8(), c.utf8) << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
                                       << (c.lang ? c.lang : "-");
  }
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) ::unsetenv(name);
}

}  // namespace
}  // namespace tova::ui
