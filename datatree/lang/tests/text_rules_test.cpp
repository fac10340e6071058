// The text rules of the translator: transliteration, quoting and joining of context
// paths, label-less statics, conversions of message formats and code-page text.
#include <gtest/gtest.h>

#include <string>

#include "datatree/lang/codepage.h"
#include "datatree/lang/printfconversions.h"
#include "datatree/lang/langtext.h"
#include "datatree/lang/translator.h"
#include "datatree/lang/transliterate.h"

namespace {

// The language belongs to the row because one byte can stand for different letters: BF gives "z"
// for Polish and a blank for German.
struct TransliterationCase {
  const char* language;
  const char* text;
  const char* result;
};

class Transliteration : public testing::TestWithParam<TransliterationCase> {};

// Both literals are C strings, but transliterate returns a std::string, so the comparison goes by
// content and not by pointer.
TEST_P(Transliteration, BytesFrom0x80BecomeAscii) {
  const TransliterationCase& c = GetParam();
  EXPECT_EQ(transliterate(c.text, c.language), c.result);
}

// A "b" or "e" after a hex escape is written as an escape too, since a hex escape takes in every
// hex digit that follows it. The last row has a blank after "Polish": the name no longer matches
// exactly, so the common table applies and 9F, BF, E6 give "Y", a blank and "a".
INSTANTIATE_TEST_SUITE_P(
    Table, Transliteration,
    testing::Values(TransliterationCase{"German", "Caf\xE9", "Cafe"},
                    TransliterationCase{"German", "\xC4nderung \xFC\x62\x65r Gr\xF6\xDF\x65", "Anderung uber Grobe"},
                    TransliterationCase{"French", "\x93quoted\x94 \x91single\x92 \xAB<>\xBB", "\"quoted\" 'single' <<>>"},
                    TransliterationCase{"German", "50\x89 \x85 \xB7 \x86 \x82\x84 \x88\x98\xA6", "50% . * + ,, ^~|"},
                    TransliterationCase{"German", "\xA0\xA1\xBF", "   "},
                    TransliterationCase{"German", "\x80\x81\xA4\xAC\xAD\xB0\xB1", "-------"},
                    TransliterationCase{"German", "plain ASCII, 7 bits\x7F", "plain ASCII, 7 bits\x7F"},
                    // In Polish 9F, BF and E6 are letters of its own code page.
                    TransliterationCase{"Polish", "\x9F\xBF\xE6\xB9\xEA\xB3", "zzcael"},
                    TransliterationCase{"German", "\x9F\xBF\xE6", "Y a"},
                    TransliterationCase{"Polish ", "\x9F\xBF\xE6", "Y a"}));

struct QuoteCase {
  const char* text;
  const char* quoted;
};

class Quoting : public testing::TestWithParam<QuoteCase> {};

// Blanks and tabs around the text are dropped first; quotes are added only where the text would
// otherwise not stand as a single path component.
TEST_P(Quoting, ADottedTextBecomesOneQuotedComponent) {
  EXPECT_EQ(quoteComponent(GetParam().text), GetParam().quoted);
}

// A text enclosed in a matching pair of either quote stays as it is. In the row that opens with a
// double quote and ends with a single one the pair does not match, so the whole text, both marks
// included, is enclosed again.
INSTANTIATE_TEST_SUITE_P(Table, Quoting,
                         testing::Values(QuoteCase{"&File", "&File"}, QuoteCase{"  &File \t", "&File"},
                                         QuoteCase{"Save As...", "\"Save As...\""},
                                         QuoteCase{" Save As... ", "\"Save As...\""},
                                         QuoteCase{"\"Save As...\"", "\"Save As...\""},
                                         QuoteCase{"'Save As...'", "'Save As...'"},
                                         QuoteCase{"\"Save As...'", "\"\"Save As...'\""}, QuoteCase{"", ""},
                                         QuoteCase{"   ", ""},
                                         // A leading colon would start the path from the root.
                                         QuoteCase{":Settings", "\":Settings\""}, QuoteCase{"a:b", "a:b"}));

struct JoinCase {
  const char* a;
  const char* b;
  const char* joined;
};

class Joining : public testing::TestWithParam<JoinCase> {};

TEST_P(Joining, ThePathLookupNormalisesTheJoinedPath) {
  EXPECT_EQ(joinPath(GetParam().a, GetParam().b), GetParam().joined);
}

// An empty component takes back the one before it: "A.B" and ".C" join to A.B..C, which leaves
// "A.C". Dots inside double quotes do not separate, and an empty second part adds no trailing dot.
INSTANTIATE_TEST_SUITE_P(
    Table, Joining,
    testing::Values(JoinCase{"MENU", "&File", "MENU.&File"}, JoinCase{"LANGUAGE.German", "", "LANGUAGE.German"},
                    JoinCase{"MENU", "\"Save As...\"", "MENU.\"Save As...\""},
                    JoinCase{"\"a.b\"", "c", "\"a.b\".c"}, JoinCase{"a..b", "c", "b.c"},
                    // A dialog's own caption is looked up with the context "."; its controls
                    // then stand in the dialog's context itself.
                    JoinCase{".", "About", ""}, JoinCase{"Outer", "Inner", "Outer.Inner"},
                    JoinCase{"A.B", ".C", "A.C"},
                    // A caption that begins with a colon stays inside its context.
                    JoinCase{"DIALOG", "\":Settings\"", "DIALOG.\":Settings\""}));

struct StaticCase {
  const char* translation;
  const char* text;
};

class LabelLessStatic : public testing::TestWithParam<StaticCase> {};

TEST_P(LabelLessStatic, LinesAreTrimmedAtTheirBreaks) {
  EXPECT_EQ(staticLabelText(GetParam().translation), GetParam().text);
}

// Blanks at a break go one per replacement, three on each side in the second row. Empty lines are
// kept, so "a\n\nb" comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Table, LabelLessStatic,
                         testing::Values(StaticCase{"  one line  ", "one line"},
                                         StaticCase{" first   \n   second ", "first\nsecond"},
                                         StaticCase{"a \n b \n c", "a\nb\nc"}, StaticCase{"a\n\nb", "a\n\nb"}));

// Each replacement of " \n" takes away one blank, so of the 150 blanks 100 go and 50 stay in front
// of the break.
TEST(LabelLessStatic, EachReplacementRunsAtMostAHundredTimes) {
  std::string blanks(150, ' ');
  std::string text = staticLabelText("x" + blanks + "\ny");
  EXPECT_EQ(text, "x" + std::string(50, ' ') + "\ny");
}

// The flag tells whether the translation may stand in for the source as a format string.
// FormatConversions and TranslatedFormats share this row type.
struct FormatCase {
  const char* source;
  const char* translation;
  bool usable;
};

class FormatConversions : public testing::TestWithParam<FormatCase> {};

// The arguments are passed for the source format, so the translation must read the same types in
// the same order. Flags, widths and precisions may differ, and "%i" equals "%d", but "%ld" reads a
// long and "*" reads an additional int. The conversions found in both texts are printed when a row
// fails.
TEST_P(FormatConversions, ATranslationMustReadTheSameArguments) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(sameConversions(c.source, c.translation), c.usable) << conversionsOf(c.source) << " / "
                                                               << conversionsOf(c.translation);
}

// A translation may neither add a conversion nor drop one. A lone "%" at the end counts as well:
// "50%" matches itself but not "50".
INSTANTIATE_TEST_SUITE_P(
    Table, FormatConversions,
    testing::Values(FormatCase{"Can't %s, no images", "Kann nicht %s", true},
                    FormatCase{"%d images", "%s Bilder", false}, FormatCase{"%d images", "%5d Bilder", true},
                    FormatCase{"%d images", "%i Bilder", true}, FormatCase{"%d images", "%ld Bilder", false},
                    FormatCase{"%d of %s", "%s von %d", false}, FormatCase{"%d of %s", "%d von %s", true},
                    FormatCase{"%.2f%%", "%.3f %%", true}, FormatCase{"%.2f", "%.*f", false},
                    FormatCase{"100%% done", "100 %% fertig", true}, FormatCase{"no values", "%s", false},
                    FormatCase{"%s", "", false}, FormatCase{"%-10s|", "%+-8s|", true},
                    FormatCase{"%s", "%n", false}, FormatCase{"50%", "50%", true}, FormatCase{"50%", "50", false}));

// One byte or character without a counterpart makes the whole result nullopt; no partly converted
// text is handed out.
TEST(CodePageText, IconvConvertsAtTheToolkitBoundary) {
  // The expected literal is split before "ber" because the escape \x9C would otherwise run on into
  // the "b" and the "e".
  EXPECT_EQ(codePageToUtf8("\xDC\x62\x65r", 1252), std::optional<std::string>("\xC3\x9C" "ber"));
  EXPECT_EQ(codePageToUtf8("\xC4\xE0", 1251), std::optional<std::string>("\xD0\x94\xD0\xB0"));
  // Code page 0 behaves as 1252 here: DC gives the same two bytes as in the first check.
  EXPECT_EQ(codePageToUtf8("\xDC", 0), std::optional<std::string>("\xC3\x9C"));
  EXPECT_EQ(codePageToUtf8("plain", 1251), std::optional<std::string>("plain"));
  // 0x81 means nothing in code page 1252: the text cannot be shown.
  EXPECT_EQ(codePageToUtf8("a\x81", 1252), std::nullopt);
  EXPECT_EQ(utf8ToCodePage("\xC3\x9C" "ber", 1252), std::optional<std::string>("\xDC\x62\x65r"));
  // D0 A4 is a Cyrillic letter, which code page 1252 does not contain.
  EXPECT_EQ(utf8ToCodePage("\xD0\xA4", 1252), std::nullopt);
  // C3 opens a two-byte UTF-8 sequence whose second byte is missing, so the input itself is
  // malformed.
  EXPECT_EQ(utf8ToCodePage("\xC3", 1252), std::nullopt);
  // E9 takes two bytes in UTF-8, so 5000 bytes must come out as 10000: the output has to grow well
  // past the size of the input.
  std::string longText(5000, '\xE9');
  std::optional<std::string> converted = codePageToUtf8(longText, 1252);
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->size(), 10000u);
}

}  // namespace

class TranslatedFormats : public testing::TestWithParam<FormatCase> {};

// The conversions must match as in FormatConversions, and a width or precision written in the
// translation may be at most 1024.
TEST_P(TranslatedFormats, AFieldWiderThanTheMessageIsRefused) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(usableTranslatedFormat(c.source, c.translation), c.usable);
}

// 1024 passes and 1025 is refused, also behind a zero flag as in "%01025d". A number with more
// digits than an integer type holds must be refused too, not wrap round into the permitted range.
INSTANTIATE_TEST_SUITE_P(
    Table, TranslatedFormats,
    testing::Values(FormatCase{"Can't %s, no images", "%2147483647s", false},
                    FormatCase{"Can't %s, no images", "%.2147483647s", false},
                    FormatCase{"%d images", "%1024d Bilder", true}, FormatCase{"%d images", "%1025d Bilder", false},
                    FormatCase{"%d images", "%01025d Bilder", false}, FormatCase{"%.2f", "%.1025f", false},
                    FormatCase{"%.2f", "%99999999999999999999999.1f", false},
                    FormatCase{"%d images", "%s Bilder", false}, FormatCase{"%d of %s", "%-40d von %.30s", true},
                    FormatCase{"%*d", "%*d", true}, FormatCase{"100%% done", "100%% fertig", true},
                    FormatCase{"%5.2f MB free", "%5.2f Mo libres", true},
                    FormatCase{"%5.2f MB free", "%5.1024f Mo libres", true}));
