#pragma once

// The widget layer. A widget is a state machine: it takes one key at a
// time and draws its present state into the screen model of the session it
// was given. RunWidget is the one loop that runs a widget: it draws it,
// waits for a key (an Esc alone counts once its timeout has passed), hands
// the key over, and so on; a resized terminal is drawn again whole. Keys
// typed ahead are handed over without a frame between them. A widget never
// runs another from inside HandleKey: it ends instead, and the code that
// ran it runs the next one (a question), then runs it again.
//
// Widgets draw into windows (window.h): a window keeps the cells beneath
// it and gives them back when it goes, so a pop-up over a widget leaves no
// trace.

#include "ui/keys.h"
#include "ui/session.h"

namespace tova::ui {

enum class KeyResult {
  kGoOn,  // the widget wants more keys
  kDone,  // the loop that runs it ends
};

// How the run loop reads keys for a widget.
enum class KeyMode {
  // Ctrl-C, Ctrl-\ and Ctrl-Z act as they do at a prompt.
  kPrompt,
  // Ctrl-C and Ctrl-Z arrive as keys, like every other control key: a
  // viewer with WordStar keys needs them (Ctrl-C pages down, Ctrl-Z
  // scrolls). Ctrl-\ still quits.
  kControlKeys,
};

class Widget {
 public:
  explicit Widget(Session& session) : session_(&session) {}
  virtual ~Widget() = default;
  // Draws the present state into the screen model and places the cursor.
  virtual void Draw() = 0;
  // Acts on one key.
  virtual KeyResult HandleKey(Key key) = 0;
  virtual KeyMode Keys() const { return KeyMode::kPrompt; }
  // A widget that lays itself out anew for the terminal's size gets
  // Key::kResize when that size changes; others never see it.
  virtual bool FollowsResizes() const { return false; }

  Session& session() const { return *session_; }

 private:
  Session* session_;
};

// Runs w on its session until HandleKey gives kDone, then draws it once
// more. Before each key it sets the signal keys as w.Keys() asks, and turns
// them on again when it returns or throws. Throws InputEnded when keyboard
// input ends first; w then keeps its state, so a test may type more keys
// and run it again.
void RunWidget(Widget& w);

// The screen as it stands, and one key.
Key ReadKey(Session& session);

}  // namespace tova::ui
