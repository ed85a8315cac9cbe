#include "ui/terminal_caps.h"

#include <strings.h>

#include <string_view>

// terminfo's header defines many short macros (lines, columns, ...): it is
// included last and used in this file only.
#include <term.h>

namespace tova::ui {

namespace {

// The codeset part of a locale name ("en_US.UTF-8@euro" gives "UTF-8").
std::string_view Codeset(std::string_view locale) {
  const size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return {};
  std::string_view codeset = locale.substr(dot + 1);
  return codeset.substr(0, codeset.find('@'));
}

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

// The terminal's character for a line-drawing part, from acsc pairs.
bool MapAlternate(std::string_view acsc, char part, char& drawn) {
  for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
    if (acsc[i] == part) {
      drawn = acsc[i + 1];
      return true;
    }
  }
  return false;
}

const char* StringCapability(const char* name) {
  char* value = tigetstr(name);
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

}  // namespace

bool Utf8Locale(const char* lc_all, const char* lc_ctype, const char* lang) {
  const char* name = Set(lc_all) ? lc_all : Set(lc_ctype) ? lc_ctype : Set(lang) ? lang : "C";
  const std::string codeset(Codeset(name));
  return strcasecmp(codeset.c_str(), "UTF-8") == 0 || strcasecmp(codeset.c_str(), "utf8") == 0;
}

TerminalCaps CapsFromTerminfo(int colours, const char* acsc, const char* smacs, const char* rmacs,
                              const char* enacs, bool utf8_locale) {
  TerminalCaps caps;
  caps.colours = colours < 0 ? 0 : colours;
  if (utf8_locale) return caps;
  caps.line_drawing = LineDrawing::kAscii;
  if (acsc == nullptr || smacs == nullptr || rmacs == nullptr || *smacs == '\0') return caps;
  const std::string_view pairs(acsc);
  const bool all = MapAlternate(pairs, 'l', caps.top_left) && MapAlternate(pairs, 'k', caps.top_right) &&
                   MapAlternate(pairs, 'm', caps.bottom_left) && MapAlternate(pairs, 'j', caps.bottom_right) &&
                   MapAlternate(pairs, 'q', caps.horizontal) && MapAlternate(pairs, 'x', caps.vertical);
  if (!all) return caps;
  caps.line_drawing = LineDrawing::kAlternate;
  caps.enter_alternate = smacs;
  caps.leave_alternate = rmacs;
  if (enacs != nullptr) caps.enable_alternate = enacs;
  return caps;
}

TerminalCaps ReadTerminalCaps(const char* term, bool utf8_locale) {
  int error = 0;
  if (term == nullptr || setupterm(term, 1, &error) != 0) {
    return CapsFromTerminfo(0, nullptr, nullptr, nullptr, nullptr, utf8_locale);
  }
  const TerminalCaps caps = CapsFromTerminfo(tigetnum("colors"), StringCapability("acsc"),
                                             StringCapability("smacs"), StringCapability("rmacs"),
                                             StringCapability("enacs"), utf8_locale);
  del_curterm(cur_term);
  return caps;
}

}  // namespace tova::ui
