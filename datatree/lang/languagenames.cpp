/*
 * Answers questions about languages from two constant tables, one giving English names to primary
 * language numbers, the other giving a language id and code page to each locale code. A code page
 * is looked up by name through both: each locale's id is turned into its name and searched for the
 * given text. The system's language and code page start from LANG instead, matched against the
 * locale codes. LANG is read again at each call, so a change in the environment shows at the next
 * one.
 */
#include "datatree/lang/languagenames.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

struct NamedLanguage {
  uint32_t primary;
  const char* name;
};

// The blanks at the end of some names are part of them: LanguageCodePage searches inside these
// names, so both "English" and "English " are found in "English ".
constexpr NamedLanguage kLanguageNames[] = {
    {0, "Neutral"},     {1, "Arabic"},      {2, "Bulgarian"},   {3, "Catalan "},   {4, "Chinese"},
    {5, "Czech"},       {6, "Danish"},      {7, "German"},      {8, "Greek"},      {9, "English "},
    {10, "Spanish "},   {11, "Finnish"},    {12, "French"},     {13, "Hebrew"},    {14, "Hungarian"},
    {15, "Icelandic"},  {16, "Italian "},   {17, "Japanese"},   {18, "Korean"},    {19, "Dutch"},
    {20, "Norwegian"},  {21, "Polish"},     {22, "Portuguese"}, {24, "Romanian"},  {25, "Russian"},
    {26, "Serbian"},    {27, "Slovak"},     {28, "Albanian"},   {29, "Swedish "},  {30, "Thai"},
    {31, "Turkish "},   {32, "Urdu"},       {33, "Indonesian"}, {34, "Ukrainian"}, {35, "Belarusian"},
    {36, "Slovenian"},  {37, "Estonian"},   {38, "Latvian"},    {39, "Lithuanian"}, {41, "Farsi"},
    {42, "Vietnamese"}, {43, "Armenian"},   {44, "Azeri"},      {45, "Basque"},    {47, "FYRO Macedonian"},
    {54, "Afrikaans"},  {55, "Georgian"},   {56, "Faeroese"},   {57, "Hindi"},     {62, "Malay"},
    {63, "Kazak"},      {64, "Kyrgyz"},     {65, "Swahili"},    {67, "Uzbek"},     {68, "Tatar"},
    {70, "Punjabi"},    {71, "Gujarati"},   {73, "Tamil"},      {74, "Telugu"},    {75, "Kannada"},
    {78, "Marathi"},    {79, "Sanskrit"},   {80, "Mongolian"},  {86, "Galician"},  {87, "Konkani"},
    {90, "Syriac"},     {101, "Divehi"},
};
static_assert(std::size(kLanguageNames) == 67);

// One supported locale: the language code of LANG, the Windows language id and the
// locale's ANSI code page (0 for locales that have none, which cannot be shown).
struct Locale {
  const char* code;
  uint32_t languageId;
  int codePage;
};

// Order matters, as LanguageCodePage stops at the first match: zh_TW stands before zh, so
// "Chinese" gives 950 and not 936.
constexpr Locale kLocales[] = {
    {"ar", 0x0401, 1256}, {"bg", 0x0402, 1251}, {"ca", 0x0403, 1252}, {"zh_TW", 0x0404, 950},
    {"cs", 0x0405, 1250}, {"da", 0x0406, 1252}, {"de", 0x0407, 1252}, {"el", 0x0408, 1253},
    {"en", 0x0409, 1252}, {"es", 0x040A, 1252}, {"fi", 0x040B, 1252}, {"fr", 0x040C, 1252},
    {"he", 0x040D, 1255}, {"hu", 0x040E, 1250}, {"is", 0x040F, 1252}, {"it", 0x0410, 1252},
    {"ja", 0x0411, 932},  {"ko", 0x0412, 949},  {"nl", 0x0413, 1252}, {"nb", 0x0414, 1252},
    {"no", 0x0414, 1252}, {"pl", 0x0415, 1250}, {"pt", 0x0416, 1252}, {"ro", 0x0418, 1250},
    {"ru", 0x0419, 1251}, {"hr", 0x041A, 1250}, {"sk", 0x041B, 1250}, {"sq", 0x041C, 1250},
    {"sv", 0x041D, 1252}, {"th", 0x041E, 874},  {"tr", 0x041F, 1254}, {"ur", 0x0420, 1256},
    {"id", 0x0421, 1252}, {"uk", 0x0422, 1251}, {"be", 0x0423, 1251}, {"sl", 0x0424, 1250},
    {"et", 0x0425, 1257}, {"lv", 0x0426, 1257}, {"lt", 0x0427, 1257}, {"fa", 0x0429, 1256},
    {"vi", 0x042A, 1258}, {"hy", 0x042B, 0},    {"az", 0x042C, 1254}, {"eu", 0x042D, 1252},
    {"mk", 0x042F, 1251}, {"af", 0x0436, 1252}, {"ka", 0x0437, 0},    {"fo", 0x0438, 1252},
    {"hi", 0x0439, 0},    {"ms", 0x043E, 1252}, {"kk", 0x043F, 1251}, {"ky", 0x0440, 1251},
    {"sw", 0x0441, 1252}, {"uz", 0x0443, 1254}, {"tt", 0x0444, 1251}, {"pa", 0x0446, 0},
    {"gu", 0x0447, 0},    {"ta", 0x0449, 0},    {"te", 0x044A, 0},    {"kn", 0x044B, 0},
    {"mr", 0x044E, 0},    {"sa", 0x044F, 0},    {"mn", 0x0450, 1251}, {"gl", 0x0456, 1252},
    {"kok", 0x0457, 0},   {"syr", 0x045A, 0},   {"dv", 0x0465, 0},    {"zh", 0x0804, 936},
    {"sr", 0x0C1A, 1251},
};

constexpr uint32_t kEnglish = 0x0409;

const Locale* localeOfCode(std::string_view code) {
  for (const Locale& locale : kLocales)
    if (code == locale.code) return &locale;
  return nullptr;
}

// The locale of LANG: its language and territory ("zh_TW") when we know that pair,
// else its language part alone.
const Locale* systemLocale() {
  const char* lang = std::getenv("LANG");
  std::string_view value = lang ? lang : "";
  // "de_AT.UTF-8@euro" is cut to "de_AT"; that pair is not in the table, so a later step tries
  // "de". Without a "_" the whole tag is tried again, and "C" or an empty tag ends at English.
  std::string_view tag = value.substr(0, value.find_first_of(".@"));
  if (const Locale* exact = localeOfCode(tag)) return exact;
  if (const Locale* language = localeOfCode(tag.substr(0, tag.find('_')))) return language;
  return localeOfCode("en");
}

}  // namespace

const char* LanguageName(uint32_t languageId) {
  // The bits above the low 10 tell variants of a language apart: 0x0807 & 0x3FF is 7, the same
  // German as 0x0407.
  uint32_t primary = languageId & 0x3FF;
  for (const NamedLanguage& language : kLanguageNames)
    if (language.primary == primary) return language.name;
  return "Unknown";
}

// The name must not be empty: an empty text occurs in any name, so the first locale's 1256 would
// be returned.
int LanguageCodePage(const std::string& name) {
  for (const Locale& locale : kLocales)
    if (std::strstr(LanguageName(locale.languageId), name.c_str())) return locale.codePage;
  return 0;
}

uint32_t systemLanguageId() {
  const Locale* locale = systemLocale();
  return locale ? locale->languageId : kEnglish;
}

int systemCodePage() {
  const Locale* locale = systemLocale();
  // A found locale may still carry 0, as Hindi's does; 1252 takes its place, so the result is a
  // usable code page number.
  return locale && locale->codePage ? locale->codePage : 1252;
}
