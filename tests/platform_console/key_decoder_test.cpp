// Terminal input bytes to PC key codes: the decoder's table and rules, case by case.
#include "platform/console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/curses_keys.h"
#include "platform/console/keys.h"
#include "platform/console/memory_console.h"

#include <curses.h>

namespace console {
namespace {

// Feeds all bytes, then drains: first without a timeout, then with the Esc timeout passed
// whenever bytes are still held (as the backend does when no further byte arrives).
std::vector<uint16_t> Decode(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  std::vector<uint16_t> keys;
  for (;;) {
    uint16_t code = decoder.Next(false);
    if (code == 0 && decoder.Pending()) code = decoder.Next(true);
    if (code == 0) break;
    keys.push_back(code);
  }
  EXPECT_FALSE(decoder.Pending()) << "bytes left over";
  return keys;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<uint16_t> expected;
};

class KeyDecoderTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTable, DecodesToPcCodes) {
  const Case& c = GetParam();
  EXPECT_EQ(Decode(c.bytes), c.expected) << c.name;
}

const Case kCases[] = {
    // Cursor keys in both modes.
    {"up", "\x1b[A", {0x4800}},
    {"down", "\x1b[B", {0x5000}},
    {"right", "\x1b[C", {0x4D00}},
    {"left", "\x1b[D", {0x4B00}},
    {"up_app", "\x1bOA", {0x4800}},
    {"left_app", "\x1bOD", {0x4B00}},
    {"home_csi_h", "\x1b[H", {0x4700}},
    {"home_tilde", "\x1b[1~", {0x4700}},
    {"home_rxvt", "\x1b[7~", {0x4700}},
    {"end_csi_f", "\x1b[F", {0x4F00}},
    {"end_tilde", "\x1b[4~", {0x4F00}},
    {"end_ss3", "\x1bOF", {0x4F00}},
    {"pgup", "\x1b[5~", {0x4900}},
    {"pgdn", "\x1b[6~", {0x5100}},
    {"insert", "\x1b[2~", {0x5200}},
    {"delete", "\x1b[3~", {0x5300}},
    {"shift_tab", "\x1b[Z", {0x0F00}},
    // Function keys: xterm/tmux, rxvt, Linux console.
    {"f1_ss3", "\x1bOP", {0x3B00}},
    {"f4_ss3", "\x1bOS", {0x3E00}},
    {"f1_tilde", "\x1b[11~", {0x3B00}},
    {"f1_linux", "\x1b[[A", {0x3B00}},
    {"f5_linux", "\x1b[[E", {0x3F00}},
    {"f5", "\x1b[15~", {0x3F00}},
    {"f6", "\x1b[17~", {0x4000}},
    {"f9", "\x1b[20~", {0x4300}},
    {"f10", "\x1b[21~", {0x4400}},
    {"f11", "\x1b[23~", {0x8500}},
    {"f12", "\x1b[24~", {0x8600}},
    // Alt-letters: Esc followed at once by a letter, either case.
    {"alt_x", "\x1bx", {0x2D00}},
    {"alt_shift_x", "\x1bX", {0x2D00}},
    {"alt_a", "\x1b" "a", {0x1E00}},
    {"alt_q", "\x1bq", {0x1000}},
    {"alt_z", "\x1bz", {0x2C00}},
    {"alt_o_alone", "\x1bO", {0x1800}},
    // Esc on its own, and Esc before something that is not a letter.
    {"esc_alone", "\x1b", {0x001B}},
    {"esc_esc", "\x1b\x1b", {0x001B, 0x001B}},
    {"esc_then_up", "\x1b\x1b[A", {0x001B, 0x4800}},
    {"esc_digit", "\x1b" "5", {0x001B, '5'}},
    {"esc_bracket_alone", "\x1b[", {0x001B, '['}},
    // Plain bytes.
    {"backspace_del", "\x7f", {0x0008}},
    {"backspace_bs", "\x08", {0x0008}},
    {"enter_cr", "\r", {0x000D}},
    {"enter_lf", "\n", {0x000D}},
    {"tab", "\t", {0x0009}},
    {"ctrl_a", "\x01", {0x0001}},
    {"ctrl_c_is_a_key", "\x03", {0x0003}},
    {"ctrl_z", "\x1a", {0x001A}},
    {"nul_is_ctrl_at", std::string(1, '\0'), {0x0300}},
    {"text", "aZ ~", {'a', 'Z', ' ', '~'}},
    // Typed UTF-8 becomes the CP437 byte of the same glyph, or nothing.
    {"e_acute", "\xc3\xa9", {0x82}},
    {"box_corner", "\xe2\x94\x8c", {0xDA}},
    {"no_cp437_glyph", "\xe2\x82\xac" "a", {'a'}},
    {"pictograph_not_ctrl", "\xe2\x98\xba", {}},
    {"stray_continuation", "\x80" "a", {'a'}},
    {"cut_utf8", "\xc3", {}},
    // Sequences the table does not know are swallowed whole.
    {"ctrl_up_dropped", "\x1b[1;5Ax", {'x'}},
    {"focus_in_dropped", "\x1b[I", {}},
    {"unknown_ss3_dropped", "\x1bOz" "b", {'b'}},
    {"cut_csi_dropped", "\x1b[1;", {}},
    // Several keys in one read.
    {"burst", "\x1b[A\x1b[B\rq", {0x4800, 0x5000, 0x000D, 'q'}},
};

INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecoderTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyDecoder, HoldsAPrefixUntilMoreBytesOrTheTimeout) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_EQ(decoder.Next(), 0);  // could become a sequence
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("[");
  EXPECT_EQ(decoder.Next(), 0);
  decoder.Feed("6");
  EXPECT_EQ(decoder.Next(), 0);
  decoder.Feed("~");
  EXPECT_EQ(decoder.Next(), 0x5100);
  EXPECT_FALSE(decoder.Pending());

  // The same lone ESC resolves to Esc only when the caller says the timeout passed.
  decoder.Feed("\x1b");
  EXPECT_EQ(decoder.Next(false), 0);
  EXPECT_EQ(decoder.Next(true), 0x001B);
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoder, EscThenLetterAfterTheTimeoutIsTwoKeys) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_EQ(decoder.Next(true), 0x001B);
  decoder.Feed("x");
  EXPECT_EQ(decoder.Next(), 'x');
}

TEST(KeyDecoder, AddedSequencesWinAndLongestMatchCounts) {
  KeyDecoder decoder;
  decoder.AddSequence("\x1b[1;2P", FunctionKey(11));  // a terminal's own Shift-F1
  decoder.AddSequence("\x1b[A", kKeyDown);           // redefinition replaces
  decoder.AddSequence("x", kKeyUp);                  // not an escape sequence: ignored
  decoder.Feed("\x1b[1;2P\x1b[Ax");
  EXPECT_EQ(decoder.Next(), 0x8500);
  EXPECT_EQ(decoder.Next(), 0x5000);
  EXPECT_EQ(decoder.Next(), 'x');
}

// Mouse reports: what each becomes and where, the bytes around them still keys of their own.
TEST(KeyDecoder, MouseReportsBecomeMouseCodesWithTheirCell) {
  struct MouseCase {
    const char* name;
    std::string bytes;
    std::vector<uint16_t> expected;
    MousePoint at;  // of the last report handed out
  };
  const MouseCase cases[] = {
      {"sgr left press and release", "\x1b[<0;12;5M\x1b[<0;12;5m", {kKeyMouseClick}, {11, 4}},
      {"sgr wide screen", "\x1b[<0;300;90M", {kKeyMouseClick}, {299, 89}},
      {"sgr wheel up, down", "\x1b[<64;1;1M\x1b[<65;2;3M", {kKeyWheelUp, kKeyWheelDown}, {1, 2}},
      {"sgr with ctrl still a click", "\x1b[<16;4;4M", {kKeyMouseClick}, {3, 3}},
      {"sgr right button, motion: nothing", "\x1b[<2;4;4M\x1b[<32;5;5M", {}, {-1, -1}},
      {"x10 left press, release", "\x1b[M !!\x1b[M#!!", {kKeyMouseClick}, {0, 0}},
      {"keys around a report", "a\x1b[<0;3;2Mb", {'a', kKeyMouseClick, 'b'}, {2, 1}},
      {"broken report keeps the breaking byte", "\x1b[<0;3xq", {'x', 'q'}, {-1, -1}},
  };
  for (const MouseCase& c : cases) {
    KeyDecoder decoder;
    decoder.Feed(c.bytes);
    std::vector<uint16_t> keys;
    MousePoint at;
    for (;;) {
      uint16_t code = decoder.Next(false);
      if (code == 0 && decoder.Pending()) code = decoder.Next(true);
      if (code == 0) break;
      if (IsMouseKey(code)) at = decoder.LastMouse();
      keys.push_back(code);
    }
    EXPECT_EQ(keys, c.expected) << c.name;
    EXPECT_EQ(at, c.at) << c.name;
  }
}

TEST(KeyDecoder, AMouseReportCutShortWaitsForTheRest) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[<0;1");
  EXPECT_EQ(decoder.Next(false), 0);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("0;7M");
  EXPECT_EQ(decoder.Next(false), kKeyMouseClick);
  EXPECT_EQ(decoder.LastMouse(), (MousePoint{9, 6}));
}

// On a UTF-8 terminal a typed character beyond ASCII comes whole, as kKeyCharacter with the
// character; what is no character, or none a screen can show, is dropped as before.
TEST(KeyDecoder, OnAUtf8TerminalCharactersAreHandedOverWhole) {
  struct CharacterCase {
    const char* name;
    std::string bytes;
    std::vector<uint16_t> expected;
    std::vector<char32_t> characters;  // of the kKeyCharacter codes, in order
  };
  const CharacterCase cases[] = {
      {"e acute, which CP437 has", "\xc3\xa9", {kKeyCharacter}, {U'\u00E9'}},
      {"a wide character", "\xe6\x97\xa5", {kKeyCharacter}, {U'\u65E5'}},
      {"a pictograph, once dropped", "\xe2\x98\xba", {kKeyCharacter}, {U'\u263A'}},
      {"the euro sign beside ASCII", "a\xe2\x82\xac" "b", {'a', kKeyCharacter, 'b'}, {U'\u20AC'}},
      {"a combining mark on its own", "\xcc\x81", {kKeyCharacter}, {U'\u0301'}},
      {"four bytes", "\xf0\x9f\x98\x80", {kKeyCharacter}, {U'\U0001F600'}},
      {"overlong form dropped", "\xe0\x80\xaf" "x", {'x'}, {}},
      {"surrogate dropped", "\xed\xa0\x80" "x", {'x'}, {}},
      {"C1 control dropped", "\xc2\x85" "x", {'x'}, {}},
      {"stray continuation dropped", "\x80" "x", {'x'}, {}},
      {"cut character dropped at the timeout", "\xe6\x97", {}, {}},
      {"Esc, then a character", "\x1b\xc3\xa9", {kKeyEsc, kKeyCharacter}, {U'\u00E9'}},
  };
  for (const CharacterCase& c : cases) {
    KeyDecoder decoder;
    decoder.HandOverCharacters(true);
    decoder.Feed(c.bytes);
    std::vector<uint16_t> keys;
    std::vector<char32_t> characters;
    for (;;) {
      uint16_t code = decoder.Next(false);
      if (code == 0 && decoder.Pending()) code = decoder.Next(true);
      if (code == 0) break;
      if (code == kKeyCharacter) characters.push_back(decoder.LastCharacter());
      keys.push_back(code);
    }
    EXPECT_EQ(keys, c.expected) << c.name;
    EXPECT_EQ(characters, c.characters) << c.name;
  }
}

TEST(KeyDecoder, ACharacterCutBetweenTwoReadsWaitsForItsLastByte) {
  KeyDecoder decoder;
  decoder.HandOverCharacters(true);
  decoder.Feed("\xe6\x97");
  EXPECT_EQ(decoder.Next(false), 0);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("\xa5");
  EXPECT_EQ(decoder.Next(false), kKeyCharacter);
  EXPECT_EQ(decoder.LastCharacter(), U'\u65E5');
}

// ReadKey hands the character over with the code, also for a key kept while the program was
// busy: the character typed after it does not take its place.
TEST(TypedCharacters, TheCharacterTravelsWithItsKeyAlsoWhenKept) {
  MemoryConsole screen(20, 5);
  Console* previous = Install(&screen);
  screen.TypeUtf8("\xc3\xa9x\xe6\x97\xa5");
  // Busy: the keys are looked at and kept, in the order typed.
  EXPECT_EQ(screen.PollKey(), kKeyCharacter);
  KeepKey(kKeyCharacter);  // the "é"
  EXPECT_EQ(screen.PollKey(), 'x');
  KeepKey('x');
  EXPECT_EQ(screen.PollKey(), kKeyCharacter);
  EXPECT_EQ(LastTypedCharacter(), U'\u65E5');
  KeepKey(kKeyCharacter);
  // Handed out again, each brings its own character.
  EXPECT_EQ(ReadKey(), kKeyCharacter);
  EXPECT_EQ(LastTypedCharacter(), U'\u00E9');
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_EQ(PollKey(), kKeyCharacter);
  EXPECT_EQ(LastTypedCharacter(), U'\u65E5');
  Install(previous);
}

TEST(AltLetterKey, FollowsThePcKeyboardRows) {
  const std::pair<char, uint16_t> cases[] = {
      {'A', 0x1E00}, {'B', 0x3000}, {'C', 0x2E00}, {'D', 0x2000}, {'E', 0x1200}, {'F', 0x2100},
      {'G', 0x2200}, {'H', 0x2300}, {'I', 0x1700}, {'J', 0x2400}, {'K', 0x2500}, {'L', 0x2600},
      {'M', 0x3200}, {'N', 0x3100}, {'O', 0x1800}, {'P', 0x1900}, {'Q', 0x1000}, {'R', 0x1300},
      {'S', 0x1F00}, {'T', 0x1400}, {'U', 0x1600}, {'V', 0x2F00}, {'W', 0x1100}, {'X', 0x2D00},
      {'Y', 0x1500}, {'Z', 0x2C00},
  };
  for (auto [letter, code] : cases) {
    EXPECT_EQ(AltLetterKey(static_cast<uint8_t>(letter)), code) << letter;
    EXPECT_EQ(AltLetterKey(static_cast<uint8_t>(letter - 'A' + 'a')), code) << letter;
  }
  EXPECT_EQ(AltLetterKey('1'), 0);
  EXPECT_EQ(AltLetterKey('@'), 0);
  EXPECT_EQ(AltLetterKey('['), 0);
}

TEST(CursesKeys, MapToPcCodes) {
  EXPECT_EQ(CursesKeyToPc(KEY_UP), 0x4800);
  EXPECT_EQ(CursesKeyToPc(KEY_NPAGE), 0x5100);
  EXPECT_EQ(CursesKeyToPc(KEY_BTAB), 0x0F00);
  EXPECT_EQ(CursesKeyToPc(KEY_F(10)), 0x4400);
  EXPECT_EQ(CursesKeyToPc(KEY_F(12)), 0x8600);
  EXPECT_EQ(CursesKeyToPc(KEY_MOUSE), 0);
}

}  // namespace
}  // namespace console
