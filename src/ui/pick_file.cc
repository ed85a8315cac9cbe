#include "ui/pick_file.h"

#include <optional>
#include <vector>

#include "ui/colours.h"
#include "ui/file_list.h"
#include "ui/list_box.h"
#include "ui/utf8.h"
#include "ui/widget.h"
#include "ui/window.h"

namespace tova::ui {

namespace {

// One blank before and after.
std::string Padded(const std::string& text) {
  std::string padded;
  padded.reserve(text.size() + 2);
  padded += ' ';
  padded += text;
  padded += ' ';
  return padded;
}

// The list of one folder at a time: Enter on a subdirectory lists it,
// Enter on a file chooses it, Esc chooses nothing.
class PickList : public Widget {
 public:
  PickList(const Window& window, FolderAndMask where)
      : Widget(window.session()), window_(window), where_(std::move(where)), list_(window, {}, ListBox::Mode::kPick) {}

  // False when the folder cannot be read.
  bool Load() {
    if (!ListFolder(where_.folder, where_.mask, names_)) return false;
    std::vector<std::string> items;
    items.reserve(names_.size());
    // A name longer than the row (behind its leading blank) is cut in its
    // middle, with a mark there.
    const int name_cells = window_.Interior().Width() - 1;
    for (const ListedName& n : names_) items.push_back(Padded(FitToCells(ShownName(n), name_cells)));
    list_.SetItems(std::move(items));
    return true;
  }
  bool Empty() const { return names_.empty(); }
  const std::optional<std::string>& chosen() const { return chosen_; }

  void Draw() override {
    // The header stands on the top of the frame, centred.
    Canvas top = window_.Around();
    const std::string header = Padded(ListHeader(where_.folder, where_.mask));
    const ColourPair frame_colours = window_.Pair(Role::kFrame);
    top.Repeat(2, 1, top.Width() - 2, U'═', frame_colours);
    const int cells = static_cast<int>(ScreenCharacters(header).size());
    top.Text(std::max(2, (top.Width() - cells) / 2 + 1), 1, header, frame_colours);
    list_.Draw();
  }

  KeyResult HandleKey(Key key) override {
    if ((IsPrintableKey(key) && key != ByteKey(' ')) || IsCharacterKey(key)) {
      JumpToInitial(IsCharacterKey(key) ? KeyCharacter(key) : static_cast<char32_t>(KeyChar(key)));
      return KeyResult::kGoOn;
    }
    if (list_.HandleKey(key) == KeyResult::kGoOn) return KeyResult::kGoOn;
    if (!list_.chosen() || names_.empty()) return KeyResult::kDone;  // Esc
    const ListedName picked = names_[*list_.chosen()];
    if (!picked.directory) {
      chosen_ = ChosenName(where_.folder, picked.name);
      return KeyResult::kDone;
    }
    // Up a folder, the highlight goes to the folder that was left.
    const std::string left = picked.name == ".." ? where_.folder.substr(where_.folder.rfind('/') + 1) : "";
    where_.folder = EnterFolder(where_.folder, picked.name);
    // A folder that cannot be read, or holds nothing to list, ends the list.
    if (!Load() || Empty()) return KeyResult::kDone;
    for (size_t i = 0; i < names_.size() && !left.empty(); ++i) {
      if (names_[i].directory && names_[i].name == left) list_.Highlight(i);
    }
    return KeyResult::kGoOn;
  }

 private:
  // The next name after the highlight that starts with c, ASCII letters in
  // either case.
  void JumpToInitial(char32_t c) {
    const char32_t wanted = LowerCaseLetter(c);
    for (size_t step = 1; step <= names_.size(); ++step) {
      const size_t index = (list_.highlighted() + step) % names_.size();
      const std::u32string name = DecodeKeepingBytes(names_[index].name);
      if (!name.empty() && LowerCaseLetter(name[0]) == wanted) {
        list_.Highlight(index);
        return;
      }
    }
  }
  static char32_t LowerCaseLetter(char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

  const Window& window_;
  FolderAndMask where_;
  ListBox list_;
  std::vector<ListedName> names_;
  std::optional<std::string> chosen_;
};

}  // namespace

std::string PickFile(Session& session, const std::string& mask) {
  const FolderAndMask where = SplitMask(mask);
  if (session.LineMode()) {
    std::vector<ListedName> names;
    if (ListFolder(where.folder, where.mask, names)) {
      for (const ListedName& n : names) session.WritePopupLine(n.directory ? n.name + "/" : n.name);
    }
    return "";
  }
  std::optional<Window> window = Window::Open(session, {25, 5, 55, 20}, kProgramColours, true, true);
  if (!window) return mask;  // no room: the name stays as typed
  PickList list(*window, where);
  if (!list.Load() || list.Empty()) return "";
  RunWidget(list);
  return list.chosen().value_or("");
}

}  // namespace tova::ui
