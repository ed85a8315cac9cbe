/*
 * Checks how terminal or script bytes become keys, and when an incomplete sequence stops waiting
 * for its rest. Bytes go in through Feed, and Next gives one key at a time or nothing; its
 * argument is the time in milliseconds for which no more bytes have come. WaitMs tells how much of
 * the timeout is left, and EndOfInput makes the held bytes final without a wait. A decoder made
 * with true reads script input, where line feeds are Enter, and SkipLineEndOfAnswer, called right
 * after a one-key answer, drops the line end that follows it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/keys.h"

namespace tova::ui {
namespace {

// Every key the decoder gives for bytes that arrive at once and are final.
std::vector<Key> Decode(std::string_view bytes, bool line_feed_is_enter = false) {
  KeyDecoder decoder(line_feed_is_enter);
  decoder.Feed(bytes);
  // Without this, a trailing Esc would stay held, since the loop below asks with no time passed.
  decoder.EndOfInput();
  std::vector<Key> keys;
  while (std::optional<Key> key = decoder.Next(0)) keys.push_back(*key);
  return keys;
}

// The bytes end at the first NUL, so a sequence cannot contain one.
struct SequenceCase {
  const char* bytes;
  Key key;
};

class SequenceTest : public testing::TestWithParam<SequenceCase> {};

TEST_P(SequenceTest, DecodesToOneKey) {
  const std::vector<Key> keys = Decode(GetParam().bytes);
  ASSERT_EQ(keys.size(), 1u);
  // Compared by name, so that a failure prints readable keys.
  EXPECT_EQ(KeyName(keys[0]), KeyName(GetParam().key));
}

// Terminals spell the same key in several ways; Home alone has four forms here. Ctrl makes a key
// of its own only for the page keys: "5;5~" and "5^" are both Ctrl-PgUp, while Ctrl with Right or
// F1 gives the plain key, as Shift does with PgUp.
INSTANTIATE_TEST_SUITE_P(
    XtermVtAndConsole, SequenceTest,
    testing::Values(SequenceCase{"\x1b[A", Key::kUp}, SequenceCase{"\x1b[B", Key::kDown},
                    SequenceCase{"\x1b[C", Key::kRight}, SequenceCase{"\x1b[D", Key::kLeft},
                    SequenceCase{"\x1bOA", Key::kUp}, SequenceCase{"\x1bOD", Key::kLeft},
                    SequenceCase{"\x1b[1;5C", Key::kRight}, SequenceCase{"\x1b[H", Key::kHome},
                    SequenceCase{"\x1b[F", Key::kEnd}, SequenceCase{"\x1bOH", Key::kHome},
                    SequenceCase{"\x1bOF", Key::kEnd}, SequenceCase{"\x1b[1~", Key::kHome},
                    SequenceCase{"\x1b[7~", Key::kHome}, SequenceCase{"\x1b[4~", Key::kEnd},
                    SequenceCase{"\x1b[8~", Key::kEnd}, SequenceCase{"\x1b[2~", Key::kInsert},
                    SequenceCase{"\x1b[3~", Key::kDelete}, SequenceCase{"\x1b[5~", Key::kPageUp},
                    SequenceCase{"\x1b[6~", Key::kPageDown}, SequenceCase{"\x1b[5;5~", Key::kCtrlPageUp},
                    SequenceCase{"\x1b[6;5~", Key::kCtrlPageDown}, SequenceCase{"\x1b[5^", Key::kCtrlPageUp},
                    SequenceCase{"\x1b[6^", Key::kCtrlPageDown}, SequenceCase{"\x1b[5;2~", Key::kPageUp},
                    SequenceCase{"\x1bOP", Key::kF1}, SequenceCase{"\x1b[11~", Key::kF1},
                    SequenceCase{"\x1b[[A", Key::kF1}, SequenceCase{"\x1b[1;5P", Key::kF1},
                    SequenceCase{"\x1b[21~", Key::kF10}, SequenceCase{"\x1b\x7f", Key::kAltBackspace},
                    SequenceCase{"\x1b\b", Key::kAltBackspace}));

TEST(KeyDecoderTest, ControlKeysArriveAsTheirBytes) {
  // Ctrl-S, Ctrl-Q, Ctrl-C, Ctrl-Z and Ctrl-J are keys, and CR is not LF.
  const std::vector<Key> keys = Decode("\x13\x11\x03\x1a\n\r");
  ASSERT_EQ(keys.size(), 6u);
  EXPECT_EQ(keys[0], CtrlKey('S'));
  EXPECT_EQ(keys[1], CtrlKey('Q'));
  EXPECT_EQ(keys[2], CtrlKey('C'));
  EXPECT_EQ(keys[3], CtrlKey('Z'));
  EXPECT_EQ(keys[4], Key::kCtrlJ);
  EXPECT_EQ(keys[5], Key::kEnter);
}

TEST(KeyDecoderTest, Utf8CharactersAreOneKeyAndStrayBytesStayBytes) {
  for (bool script : {false, true}) {
    // FC cannot start a UTF-8 character, and C3 is followed by "(" instead of a continuation byte,
    // so both stay single bytes and "(" is still a key. C2 9B is the character U+009B and must not
    // be taken for the start of a control sequence. The script flag changes none of this.
    const std::vector<Key> keys = Decode("a\xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80\xfc\xc3(\xc2\x9b", script);
    const std::vector<Key> expected = {ByteKey('a'),         CharacterKey(U'\u00FC'), CharacterKey(U'\u20AC'),
                                       CharacterKey(U'\U0001F600'), ByteKey(0xFC), ByteKey(0xC3),
                                       ByteKey('('),         CharacterKey(U'\u009B')};
    EXPECT_EQ(keys, expected);
  }
  EXPECT_EQ(KeyName(CharacterKey(U'\u00FC')), "'\xc3\xbc'");
}

TEST(KeyDecoderTest, AUtf8CharacterSplitAcrossReadsWaitsLikeAnEsc) {
  KeyDecoder decoder;
  decoder.Feed("\xe2\x82");
  EXPECT_FALSE(decoder.Next(0));
  // Two of the character's three bytes are held, so the caller is told to wait the full timeout
  // before asking again.
  EXPECT_EQ(decoder.WaitMs(0), KeyDecoder::kEscapeTimeoutMs);
  decoder.Feed("\xac");
  EXPECT_EQ(decoder.Next(0), CharacterKey(U'\u20AC'));
  // Its rest never comes: the bytes are keys of their own.
  decoder.Feed("\xc3");
  EXPECT_FALSE(decoder.Next(KeyDecoder::kEscapeTimeoutMs - 1));
  EXPECT_EQ(decoder.Next(KeyDecoder::kEscapeTimeoutMs), ByteKey(0xC3));
  EXPECT_FALSE(decoder.HoldsBytes());
}

TEST(KeyDecoderTest, LoneEscWaitsForTheTimeout) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_FALSE(decoder.Next(0));
  EXPECT_EQ(decoder.WaitMs(0), KeyDecoder::kEscapeTimeoutMs);
  EXPECT_FALSE(decoder.Next(KeyDecoder::kEscapeTimeoutMs - 1));
  // One millisecond is left of the timeout. Once the Esc has been given out, -1 says that nothing
  // is held and there is nothing to wait for.
  EXPECT_EQ(decoder.WaitMs(KeyDecoder::kEscapeTimeoutMs - 1), 1);
  EXPECT_EQ(decoder.Next(KeyDecoder::kEscapeTimeoutMs), Key::kEscape);
  EXPECT_FALSE(decoder.HoldsBytes());
  EXPECT_EQ(decoder.WaitMs(0), -1);
}

TEST(KeyDecoderTest, SequenceSplitAcrossReadsBeforeTheTimeout) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  // Each piece comes before the timeout runs out, so the Esc is not given out as a key of its own.
  // The x that arrives together with the final "~" must survive as the next key.
  EXPECT_FALSE(decoder.Next(10));
  decoder.Feed("[");
  EXPECT_FALSE(decoder.Next(10));
  decoder.Feed("6;5");
  EXPECT_FALSE(decoder.Next(0));
  decoder.Feed("~x");
  EXPECT_EQ(decoder.Next(0), Key::kCtrlPageDown);
  EXPECT_EQ(decoder.Next(0), ByteKey('x'));
}

TEST(KeyDecoderTest, UnfinishedSequenceAfterTheTimeoutIsEscAndKeys) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[");
  EXPECT_FALSE(decoder.Next(5));
  EXPECT_EQ(decoder.Next(KeyDecoder::kEscapeTimeoutMs), Key::kEscape);
  // Only the Esc had to wait: once it is given out, the rest comes as ordinary keys with no time
  // passed.
  EXPECT_EQ(decoder.Next(0), ByteKey('['));
}

TEST(KeyDecoderTest, EscFollowedByAnOrdinaryKey) {
  // Esc followed by Y belongs to no sequence, so both are keys. Two Escs are two keys as well and
  // do not merge.
  const std::vector<Key> keys = Decode("\x1bY\x1b\x1b");
  const std::vector<Key> expected = {Key::kEscape, ByteKey('Y'), Key::kEscape, Key::kEscape};
  EXPECT_EQ(keys, expected);
}

TEST(KeyDecoderTest, UnknownSequencesAreDropped) {
  // A sequence is dropped whole, its final byte included: "~", "Z" and "x" vanish, and only the
  // letters behind them remain.
  const std::vector<Key> keys = Decode("\x1b[99~a\x1b[Zb\x1bOxc");
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], ByteKey('a'));
  EXPECT_EQ(keys[1], ByteKey('b'));
  EXPECT_EQ(keys[2], ByteKey('c'));
}

TEST(KeyDecoderTest, EscAtTheEndOfInputNeedsNoTimeout) {
  const std::vector<Key> keys = Decode("a\x1b");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1], Key::kEscape);
}

TEST(KeyDecoderTest, ScriptLineEndsAreEnter) {
  // LF, CR LF and CR each give one Enter; a CR LF taken byte by byte would give two.
  const std::vector<Key> keys = Decode("1\n2\r\n3\r", true);
  const std::vector<Key> expected = {ByteKey('1'), Key::kEnter, ByteKey('2'), Key::kEnter,
                                     ByteKey('3'), Key::kEnter};
  EXPECT_EQ(keys, expected);
}

TEST(KeyDecoderTest, LineEndOfAOneKeyAnswerIsDropped) {
  KeyDecoder decoder(true);
  decoder.Feed("y");
  EXPECT_EQ(decoder.Next(0), ByteKey('y'));
  // Called before the line end has arrived, so the decoder has to remember to drop it. It drops
  // one only: the second line feed is an Enter.
  decoder.SkipLineEndOfAnswer();
  decoder.Feed("\n\n");  // the answer's line end, then an Enter
  EXPECT_EQ(decoder.Next(0), Key::kEnter);
  EXPECT_FALSE(decoder.Next(0));

  // From a terminal a line feed is always Ctrl-J.
  KeyDecoder terminal;
  terminal.Feed("y\n");
  EXPECT_EQ(terminal.Next(0), ByteKey('y'));
  terminal.SkipLineEndOfAnswer();
  EXPECT_EQ(terminal.Next(0), Key::kCtrlJ);
}

// A script answers a one-key question, then a number: its line ends may be
// LF, CR LF or CR, and the bytes may arrive one at a time.
struct ScriptCase {
  const char* name;
  const char* bytes;
  // With single bytes, SkipLineEndOfAnswer is called before the line end is fed; otherwise the
  // line end is already in the decoder.
  bool one_byte_a_read;
};

class OneKeyAnswerLineEndTest : public testing::TestWithParam<ScriptCase> {};

TEST_P(OneKeyAnswerLineEndTest, IsSkippedWhateverItsForm) {
  KeyDecoder decoder(true);
  const std::string bytes = GetParam().bytes;
  size_t fed = 0;
  // The next key, feeding more bytes while none is complete.
  auto next = [&]() -> std::optional<Key> {
    while (true) {
      // The decoder is asked before it is fed, so bytes it already holds are used first. Each pass
      // through the loop feeds at least one byte, so it ends.
      if (std::optional<Key> key = decoder.Next(0)) return key;
      if (fed == bytes.size()) return std::nullopt;
      const size_t count = GetParam().one_byte_a_read ? 1 : bytes.size();
      decoder.Feed(std::string_view(bytes).substr(fed, count));
      // The whole length is asked for even in a single feed, so the count is cut to what is left,
      // as substr does for the text.
      fed += std::min(count, bytes.size() - fed);
    }
  };
  EXPECT_EQ(next(), ByteKey('y'));
  decoder.SkipLineEndOfAnswer();
  EXPECT_EQ(next(), ByteKey('1'));
  EXPECT_EQ(next(), Key::kEnter);
  EXPECT_EQ(next(), ByteKey('n'));
  decoder.SkipLineEndOfAnswer();
  // A second line end is an Enter of its own.
  EXPECT_EQ(next(), Key::kEnter);
  // EndOfInput is not called here. A final CR must therefore be an Enter at once, without waiting
  // for a possible LF, and an LF that does follow must give no second key.
  EXPECT_EQ(next(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, OneKeyAnswerLineEndTest,
    testing::Values(ScriptCase{"Lf", "y\n1\nn\n\n", false}, ScriptCase{"CrLf", "y\r\n1\r\nn\r\n\r\n", false},
                    ScriptCase{"Cr", "y\r1\rn\r\r", false}, ScriptCase{"LfByBytes", "y\n1\nn\n\n", true},
                    ScriptCase{"CrLfByBytes", "y\r\n1\r\nn\r\n\r\n", true},
                    ScriptCase{"CrByBytes", "y\r1\rn\r\r", true}),
    [](const testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST(KeyDecoderTest, OneKeyAnswerWithoutLineEnd) {
  KeyDecoder decoder(true);
  decoder.Feed("yn");
  EXPECT_EQ(decoder.Next(0), ByteKey('y'));
  decoder.SkipLineEndOfAnswer();
  // The request to skip applies only to a line end directly after the answer; any other byte, like
  // this n, is kept as a key.
  EXPECT_EQ(decoder.Next(0), ByteKey('n'));
}

}  // namespace
}  // namespace tova::ui
