/*
 * Works out how many colours and which frame characters a terminal gets, from its terminfo entry
 * and the locale. ReadTerminalCaps loads the entry and passes its raw values to CapsFromTerminfo,
 * which makes the choice without calling terminfo itself. The entry is freed only after that,
 * since the strings belong to it.
 */
#include "ui/terminal_caps.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

#include <string_view>

// terminfo's header defines many short macros (lines, columns, ...): it is
// included last and used in this file only.
#include <term.h>

namespace tova::ui {

namespace {

// The terminal's character for a line-drawing part, from acsc pairs.
bool MapAlternate(std::string_view acsc, char part, char& drawn) {
  // A last character without a partner is ignored: in "qxl", q gives x and l is not found.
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
  // tigetstr returns -1 for a name that is no string capability and null for an absent one; both
  // become nullptr.
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

}  // namespace

bool LocaleIsUtf8() {
  const locale_t chosen = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (chosen == static_cast<locale_t>(nullptr)) return false;
  // Compared before freelocale, which may invalidate the returned string.
  const bool utf8 = std::strcmp(::nl_langinfo_l(CODESET, chosen), "UTF-8") == 0;
  ::freelocale(chosen);
  return utf8;
}

TerminalCaps CapsFromTerminfo(int colours, const char* acsc, const char* smacs, const char* rmacs,
                              const char* enacs, bool utf8_locale) {
  TerminalCaps caps;
  caps.colours = colours < 0 ? 0 : colours;
  if (utf8_locale) return caps;
  caps.line_drawing = LineDrawing::kAscii;
  if (acsc == nullptr || smacs == nullptr || rmacs == nullptr || *smacs == '\0') return caps;
  const std::string_view pairs(acsc);
  // One missing part means ASCII for the whole frame, so the two styles never mix.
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
  // With a non-null error pointer setupterm returns its failure instead of printing a message and
  // exiting.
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
