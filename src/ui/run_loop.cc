// The run loop: a widget drawn, a key handed over, until the widget is
// done. The wait for the key is the session's.

#include "ui/widget.h"

namespace tova::ui {

namespace {

// The signal keys are the terminal's again once a loop ends, however it
// ends; a loop around it sets them as it needs before its next key.
class SignalKeysBack {
 public:
  explicit SignalKeysBack(Session& session) : session_(session) {}
  ~SignalKeysBack() { session_.SetSignalKeys(true); }
  SignalKeysBack(const SignalKeysBack&) = delete;
  SignalKeysBack& operator=(const SignalKeysBack&) = delete;

 private:
  Session& session_;
};

}  // namespace

void RunWidget(Widget& w) {
  Session& session = w.session();
  SignalKeysBack back(session);
  while (true) {
    session.SetSignalKeys(w.Keys() == KeyMode::kPrompt);
    const Key key = session.NextKey([&w] { w.Draw(); }, w.FollowsResizes());
    if (w.HandleKey(key) == KeyResult::kDone) break;
  }
  w.Draw();
}

Key ReadKey(Session& session) {
  SignalKeysBack back(session);
  return session.NextKey(nullptr);
}

}  // namespace tova::ui
