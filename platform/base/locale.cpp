/*
 * Answers Windows locale, date, time and string comparison calls from ICU data. An LCID is first
 * turned into an ICU locale name; default LCIDs take theirs from the C library's locale or the
 * environment. ICU date patterns are rewritten as Windows picture strings, and a picture, whether
 * the locale's or the caller's, is split into tokens that are filled in from a SYSTEMTIME. Locale
 * facts and collators are cached per thread, so they need no lock but must not be handed to
 * another thread. Text from GetLocaleInfo and the two formatters leaves through CopyOut, which
 * applies the Windows size rules.
 */
#include "platform/base/locale.h"

#include "platform/base/wintime.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unicode/ucal.h>
#include <unicode/ucol.h>
#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/uloc.h>
#include <unicode/unum.h>

namespace {

// ---------------------------------------------------------------------------
// Which locale

bool IsPlainC(const char* name)
{
    // The prefix test catches forms such as "C.UTF-8". Null and empty names count as plain too, so
    // setlocale's result can be passed in unchecked.
    return !name || !*name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0
           || std::strncmp(name, "C.", 2) == 0;
}

// The POSIX locale name in force for a category, as described in the header.
std::string PosixLocale(int category, const char* categoryVariable)
{
    // A null argument only queries. A program that has not called setlocale runs in "C", which is
    // why that answer leads on to the environment.
    const char* current = std::setlocale(category, nullptr);
    if (!IsPlainC(current)) return current;
    for (const char* var : {"LC_ALL", categoryVariable, "LANG"}) {
        const char* v = std::getenv(var);
        // An empty variable counts as unset, but a value of "C" ends the search and later becomes
        // en_US.
        if (v && *v) return v;
    }
    return "C";
}

// "de_DE.UTF-8@euro" -> "de_DE"; a "C" locale -> "en_US".
std::string IcuLocaleFromPosix(std::string name)
{
    if (IsPlainC(name.c_str())) return "en_US";
    const auto cut = name.find_first_of(".@");
    if (cut != std::string::npos) name.resize(cut);
    // A name that is all suffix, such as ".UTF-8", is empty after the cut.
    return name.empty() ? "en_US" : name;
}

// Dates and sorting read separate categories, so a user may have German dates with another
// language's sort order.
std::string UserLocale() { return IcuLocaleFromPosix(PosixLocale(LC_TIME, "LC_TIME")); }
std::string CollationLocale() { return IcuLocaleFromPosix(PosixLocale(LC_COLLATE, "LC_COLLATE")); }

bool IsDefaultLcid(LCID lcid)
{
    // Comparing only the language part lets a default LCID that carries a sort order in its upper
    // bits still count as a default.
    const LANGID lang = LANGIDFROMLCID(lcid);
    return lcid == LOCALE_NEUTRAL || lang == LOCALE_USER_DEFAULT || lang == LOCALE_SYSTEM_DEFAULT
           || lang == 0x0C00 /* custom default */ || lang == 0x1000 /* custom unspecified */;
}

// The ICU locale for an LCID; false for one ICU does not know.
bool IcuLocaleFor(LCID lcid, bool forCollation, std::string& out)
{
    // Defaults are settled before ICU is asked, because they stand for the user's choice and name
    // no language themselves.
    if (IsDefaultLcid(lcid)) {
        out = forCollation ? CollationLocale() : UserLocale();
        return true;
    }
    if (lcid == LOCALE_INVARIANT) {
        out = "en_US";
        return true;
    }
    char buf[ULOC_FULLNAME_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = uloc_getLocaleForLCID(lcid, buf, sizeof buf, &status);
    if (U_FAILURE(status) || n <= 0) return false;
    // The length is used rather than the terminator: ICU reports a result that exactly fills the
    // buffer as a warning, not a failure, and leaves it unterminated.
    out.assign(buf, static_cast<std::size_t>(n));
    return true;
}

// ICU answers 0 for a locale that has no LCID. 0x0409 is en_US, the same fallback
// IcuLocaleFromPosix uses.
LCID LcidOf(const std::string& locale)
{
    const uint32_t lcid = uloc_getLCID(locale.c_str());
    return lcid ? lcid : 0x0409;
}

template <class T>
T FailWith(DWORD error, T value)
{
    SetLastError(error);
    return value;
}

// Copies a result with its terminator under the Windows size contract.
int CopyOut(const std::u16string& value, LPWSTR out, int cchOut)
{
    // Sizes include the terminator. For "9:05" a cchOut of 0 returns 5 without touching the
    // buffer, 4 fails and writes nothing, and 5 or more copies the text and returns 5.
    const int need = static_cast<int>(value.size()) + 1;
    if (cchOut == 0) return need;
    if (cchOut < need) return FailWith(ERROR_INSUFFICIENT_BUFFER, 0);
    std::memcpy(out, value.c_str(), static_cast<std::size_t>(need) * sizeof(char16_t));
    return need;
}

std::u16string Ascii(const char* s)
{
    std::u16string r;
    // Going through unsigned char keeps a byte above 0x7F from being sign-extended into a wrong
    // code unit. A null pointer gives an empty string.
    for (; s && *s; ++s) r += static_cast<char16_t>(static_cast<unsigned char>(*s));
    return r;
}

std::u16string Decimal(long v)
{
    // The longest 64-bit value takes 20 characters and a terminator, so 24 is enough.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%ld", v);
    return Ascii(buf);
}

// ---------------------------------------------------------------------------
// ICU look-ups

class DateFormat {
public:
    DateFormat(const std::string& locale, UDateFormatStyle time, UDateFormatStyle date)
    {
        UErrorCode status = U_ZERO_ERROR;
        // ICU takes the time style before the date style and the constructor keeps that order.
        // Both have the same type, so a swapped pair would compile and give a time pattern where a
        // date pattern was wanted. If opening fails, fmt_ stays null and both look-ups return
        // empty strings.
        fmt_ = udat_open(time, date, locale.c_str(), u"UTC", -1, nullptr, -1, &status);
        if (U_FAILURE(status)) fmt_ = nullptr;
    }
    ~DateFormat()
    {
        if (fmt_) udat_close(fmt_);
    }
    // A copy would close the same ICU formatter twice.
    DateFormat(const DateFormat&) = delete;
    DateFormat& operator=(const DateFormat&) = delete;

    // The index base depends on the type: weekdays start at 1, while months, AM/PM markers and
    // eras start at 0. A symbol too long for the buffer comes back empty, not cut.
    std::u16string Symbol(UDateFormatSymbolType type, int32_t index) const
    {
        if (!fmt_) return {};
        UChar buf[128];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = udat_getSymbols(fmt_, type, index, buf, 128, &status);
        return U_SUCCESS(status) ? std::u16string(buf, static_cast<std::size_t>(n)) : std::u16string();
    }

    std::u16string Pattern() const
    {
        if (!fmt_) return {};
        UChar buf[256];
        UErrorCode status = U_ZERO_ERROR;
        // Passing false asks for the standard pattern letters instead of localized ones;
        // WindowsPicture recognizes only the standard letters.
        const int32_t n = udat_toPattern(fmt_, false, buf, 256, &status);
        return U_SUCCESS(status) ? std::u16string(buf, static_cast<std::size_t>(n)) : std::u16string();
    }

private:
    UDateFormat* fmt_ = nullptr;
};

// ICU weekday indexes run Sunday = 1 … Saturday = 7; Windows lists start on Monday.
int32_t IcuWeekday(int mondayBased) { return (mondayBased + 1) % 7 + 1; }

// The skeleton names the wanted fields, and ICU picks their order and punctuation for the locale.
std::u16string BestPattern(const std::string& locale, const char16_t* skeleton)
{
    UErrorCode status = U_ZERO_ERROR;
    UDateTimePatternGenerator* gen = udatpg_open(locale.c_str(), &status);
    if (U_FAILURE(status)) return {};
    UChar buf[256];
    const int32_t n = udatpg_getBestPattern(gen, skeleton, -1, buf, 256, &status);
    // Closed before the status is examined, so a failed look-up does not leak the generator.
    udatpg_close(gen);
    return U_SUCCESS(status) ? std::u16string(buf, static_cast<std::size_t>(n)) : std::u16string();
}

// An ICU pattern as a Windows picture string. Short dates spell the year in
// full, as Windows does.
std::u16string WindowsPicture(const std::u16string& icu, bool fullYear)
{
    // Walks the pattern as quoted text, single separators and runs of one letter. "EEEE, MMMM d,
    // y" becomes "dddd, MMMM d, yyyy", and "M/d/yy" becomes "M/d/yyyy" when fullYear is set.
    std::u16string out;
    for (std::size_t i = 0; i < icu.size();) {
        const char16_t c = icu[i];
        if (c == u'\'') {
            // Quoted text keeps its quotes, since Tokenize reads them the same way; dropping them
            // would turn the letters inside into fields. An unclosed quote takes the rest of the
            // pattern.
            const std::size_t close = icu.find(u'\'', i + 1);
            const std::size_t end = close == std::u16string::npos ? icu.size() : close + 1;
            out.append(icu, i, end - i);
            i = end;
            continue;
        }
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
            // Narrow no-break spaces before AM/PM read as plain spaces.
            out += (c == 0x202F || c == 0x00A0) ? u' ' : c;
            ++i;
            continue;
        }
        std::size_t n = 1;
        while (i + n < icu.size() && icu[i + n] == c) ++n;
        // Moves past the whole run, so the cases below see a field once, with its length in n.
        i += n;
        switch (c) {
        case u'E': case u'e': case u'c': out += n >= 4 ? u"dddd" : u"ddd"; break;
        case u'd': out += n >= 2 ? u"dd" : u"d"; break;
        case u'M': case u'L': out.append(std::min<std::size_t>(n, 4), u'M'); break;
        // A single y means the full year in ICU, so only an exact yy can become a two-digit year.
        case u'y': case u'Y': case u'u': out += n == 2 && !fullYear ? u"yy" : u"yyyy"; break;
        case u'G': out += u"gg"; break;
        case u'h': case u'K': out.append(std::min<std::size_t>(n, 2), u'h'); break;
        case u'H': case u'k': out.append(std::min<std::size_t>(n, 2), u'H'); break;
        case u'm': out.append(std::min<std::size_t>(n, 2), u'm'); break;
        case u's': out.append(std::min<std::size_t>(n, 2), u's'); break;
        case u'a': case u'b': case u'B': out += u"tt"; break;
        // Dropping a zone turns "h:mm a z" into "h:mm tt " with a trailing space, which the
        // trimming after the loop removes.
        default: break;  // zones, fractions of seconds, quarters: not in Windows pictures
        }
    }
    // Fields dropped above may leave a separator dangling at either end.
    while (!out.empty() && (out.back() == u' ' || out.back() == u',')) out.pop_back();
    while (!out.empty() && out.front() == u' ') out.erase(0, 1);
    return out;
}

std::u16string YearMonthPicture(const std::string& loc)
{
    return WindowsPicture(BestPattern(loc, u"yMMMM"), false);
}

// What date and time formatting needs of a locale, looked up once per thread
// and locale: opening ICU's formatters costs far more than formatting.
struct LocaleFacts {
    std::u16string shortDate, longDate, time, yearMonth;
    // GetDateFormat fills yearMonth at the first year-and-month request, so other calls do not pay
    // for a pattern generator. The flag also remembers an empty result, which a test of the string
    // itself would look up again.
    bool haveYearMonth = false;
    // Slot 0 of both arrays stays empty.
    std::u16string weekdays[8], shortWeekdays[8];  // ICU's indexes: Sunday = 1
    std::u16string months[12], shortMonths[12], standaloneMonths[12], standaloneShortMonths[12];
    std::u16string amPm[2], era;
};

// The reference stays valid until the thread ends: entries are not removed, and each LocaleFacts
// has its own allocation that map growth does not move. If the user's locale changes, the key
// changes, so old facts are not served for the new locale.
LocaleFacts& Facts(const std::string& loc)
{
    thread_local std::map<std::string, std::unique_ptr<LocaleFacts>> cache;
    // operator[] creates an empty slot for a new locale; a null pointer here therefore means the
    // facts are still to be loaded.
    std::unique_ptr<LocaleFacts>& slot = cache[loc];
    if (slot) return *slot;
    slot = std::make_unique<LocaleFacts>();
    LocaleFacts& f = *slot;
    // These two formatters supply the names as well as the patterns; only the short date needs a
    // third one, opened for its pattern alone.
    const DateFormat dates(loc, UDAT_NONE, UDAT_FULL);
    const DateFormat times(loc, UDAT_MEDIUM, UDAT_NONE);
    f.shortDate = WindowsPicture(DateFormat(loc, UDAT_NONE, UDAT_SHORT).Pattern(), true);
    f.longDate = WindowsPicture(dates.Pattern(), false);
    f.time = WindowsPicture(times.Pattern(), false);
    for (int i = 1; i <= 7; ++i) {
        f.weekdays[i] = dates.Symbol(UDAT_WEEKDAYS, i);
        f.shortWeekdays[i] = dates.Symbol(UDAT_SHORT_WEEKDAYS, i);
    }
    for (int i = 0; i < 12; ++i) {
        f.months[i] = dates.Symbol(UDAT_MONTHS, i);
        f.shortMonths[i] = dates.Symbol(UDAT_SHORT_MONTHS, i);
        f.standaloneMonths[i] = dates.Symbol(UDAT_STANDALONE_MONTHS, i);
        f.standaloneShortMonths[i] = dates.Symbol(UDAT_STANDALONE_SHORT_MONTHS, i);
    }
    f.amPm[0] = times.Symbol(UDAT_AM_PMS, 0);
    f.amPm[1] = times.Symbol(UDAT_AM_PMS, 1);
    // In the Gregorian calendar era 0 is BC and era 1 is AD.
    f.era = dates.Symbol(UDAT_ERAS, 1);
    return f;
}

// The first separator between two fields of a picture.
std::u16string SeparatorOf(const std::u16string& picture)
{
    // Skips the leading field, then takes everything up to the next field letter: "M/d/yyyy" gives
    // "/" and "d. M. yyyy" gives ". ". A quote also ends the separator, so "H'h'mm" gives an empty
    // string.
    std::size_t i = 0;
    while (i < picture.size() && std::u16string_view(u"dMyHhmst").find(picture[i]) != std::u16string_view::npos) ++i;
    std::size_t j = i;
    while (j < picture.size() && std::u16string_view(u"dMyHhmst'").find(picture[j]) == std::u16string_view::npos) ++j;
    return picture.substr(i, j - i);
}

std::u16string NumberSymbol(const std::string& loc, UNumberFormatSymbol symbol)
{
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* nf = unum_open(UNUM_DECIMAL, nullptr, 0, loc.c_str(), nullptr, &status);
    if (U_FAILURE(status)) return {};
    UChar buf[16];
    const int32_t n = unum_getSymbol(nf, symbol, buf, 16, &status);
    // Closed before the status check, so a failed symbol look-up leaks nothing.
    unum_close(nf);
    return U_SUCCESS(status) ? std::u16string(buf, static_cast<std::size_t>(n)) : std::u16string();
}

int FirstDayOfWeek(const std::string& loc)
{
    UErrorCode status = U_ZERO_ERROR;
    UCalendar* cal = ucal_open(u"UTC", -1, loc.c_str(), UCAL_GREGORIAN, &status);
    // 6 stands for Sunday in the Windows numbering used below.
    if (U_FAILURE(status)) return 6;
    const int32_t first = ucal_getAttribute(cal, UCAL_FIRST_DAY_OF_WEEK);  // 1 = Sunday
    ucal_close(cal);
    // Turns ICU's Sunday = 1 into Windows' Monday = 0: Sunday gives (1 + 5) % 7 = 6, Monday gives
    // 0 and Saturday gives 5.
    return (first + 5) % 7;
}

// The ANSI code page Windows gives a language.
UINT AnsiCodePage(const std::string& loc)
{
    // Zeroed so that a failed ICU call leaves an empty string, which ends in the 1252 default.
    char lang[ULOC_LANG_CAPACITY] = {};
    char country[ULOC_COUNTRY_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_getLanguage(loc.c_str(), lang, sizeof lang, &status);
    uloc_getCountry(loc.c_str(), country, sizeof country, &status);
    const std::string l = lang;
    // One language code covers both Chinese scripts, so the country decides; without a country the
    // answer is 936.
    if (l == "zh") return std::strcmp(country, "TW") == 0 || std::strcmp(country, "HK") == 0 || std::strcmp(country, "MO") == 0 ? 950 : 936;
    struct Entry { const char* langs; UINT cp; };
    // The codes in a row are separated and enclosed by single spaces, which the search below
    // depends on. Code page 0 marks languages for which Windows has no ANSI code page.
    static const Entry kTable[] = {
        {" cs pl hu sk sl hr ro sq bs ", 1250}, {" ru uk bg be mk sr kk ky tt mn ", 1251},
        {" el ", 1253}, {" tr az uz ", 1254}, {" he yi ", 1255}, {" ar fa ur ", 1256},
        {" lt lv et ", 1257}, {" vi ", 1258}, {" th ", 874}, {" ja ", 932}, {" ko ", 949},
        {" hi mr sa ta te kn ml gu pa bn or as ne si am ka hy km lo ", 0},
    };
    // The spaces around the key make strstr match whole codes only, so "kok" does not hit "ko". An
    // empty language gives two spaces in a row, which no row contains.
    const std::string key = " " + l + " ";
    for (const auto& e : kTable)
        if (std::strstr(e.langs, key.c_str())) return e.cp;
    return 1252;
}

// The ICU name functions used here share one signature, so the caller picks which name is wanted.
// inLocale is the language of the answer: "en" for the English names, the locale itself for its
// native name.
std::u16string DisplayName(int32_t (*fn)(const char*, const char*, UChar*, int32_t, UErrorCode*),
                           const std::string& loc, const char* inLocale)
{
    UChar buf[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = fn(loc.c_str(), inLocale, buf, 128, &status);
    return U_SUCCESS(status) ? std::u16string(buf, static_cast<std::size_t>(n)) : std::u16string();
}

// Must agree with LocaleItem: these are the items whose cases set `number`. An item added here
// without that would make GetLocaleInfo return 0 as its value.
bool IsNumericType(LCTYPE t)
{
    return t == LOCALE_IFIRSTDAYOFWEEK || t == LOCALE_IDEFAULTANSICODEPAGE || t == LOCALE_ILANGUAGE;
}

// The value of a locale item; false for an item we do not know.
bool LocaleItem(const std::string& loc, LCTYPE type, std::u16string& value, DWORD& number)
{
    // Item 1 is Monday, so the offset from it goes through IcuWeekday: Monday's 0 becomes (0 + 1)
    // % 7 + 1 = 2, and Sunday's 6 becomes 1. LocaleFacts has no stand-alone weekday names, hence
    // the formatter opened on each call.
    if (type >= LOCALE_SDAYNAME1 && type <= LOCALE_SDAYNAME7) {
        value = DateFormat(loc, UDAT_NONE, UDAT_FULL)
                    .Symbol(UDAT_STANDALONE_WEEKDAYS, IcuWeekday(static_cast<int>(type - LOCALE_SDAYNAME1)));
        return true;
    }
    if (type >= LOCALE_SABBREVDAYNAME1 && type <= LOCALE_SABBREVDAYNAME7) {
        value = DateFormat(loc, UDAT_NONE, UDAT_FULL)
                    .Symbol(UDAT_STANDALONE_SHORT_WEEKDAYS, IcuWeekday(static_cast<int>(type - LOCALE_SABBREVDAYNAME1)));
        return true;
    }
    // ICU counts months from 0, so the offset serves as it is: March is item 3 and index 2.
    if (type >= LOCALE_SMONTHNAME1 && type <= LOCALE_SMONTHNAME12) {
        value = DateFormat(loc, UDAT_NONE, UDAT_FULL)
                    .Symbol(UDAT_STANDALONE_MONTHS, static_cast<int32_t>(type - LOCALE_SMONTHNAME1));
        return true;
    }
    if (type >= LOCALE_SABBREVMONTHNAME1 && type <= LOCALE_SABBREVMONTHNAME12) {
        value = DateFormat(loc, UDAT_NONE, UDAT_FULL)
                    .Symbol(UDAT_STANDALONE_SHORT_MONTHS, static_cast<int32_t>(type - LOCALE_SABBREVMONTHNAME1));
        return true;
    }
    switch (type) {
    // Numeric items fill both outputs, and GetLocaleInfo then chooses between the text and the
    // number.
    case LOCALE_IFIRSTDAYOFWEEK: number = static_cast<DWORD>(FirstDayOfWeek(loc)); value = Decimal(number); return true;
    case LOCALE_IDEFAULTANSICODEPAGE: number = AnsiCodePage(loc); value = Decimal(number); return true;
    // The text form is four hex digits without a prefix: for de_DE the number is 0x0407 and the
    // text "0407". A LANGID has 16 bits, so four digits suffice.
    case LOCALE_ILANGUAGE: {
        number = LANGIDFROMLCID(LcidOf(loc));
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04x", static_cast<unsigned>(number));
        value = Ascii(buf);
        return true;
    }
    case LOCALE_SDECIMAL: value = NumberSymbol(loc, UNUM_DECIMAL_SEPARATOR_SYMBOL); return true;
    case LOCALE_STHOUSAND: value = NumberSymbol(loc, UNUM_GROUPING_SEPARATOR_SYMBOL); return true;
    case LOCALE_SSHORTDATE: value = Facts(loc).shortDate; return true;
    case LOCALE_SLONGDATE: value = Facts(loc).longDate; return true;
    case LOCALE_STIMEFORMAT: value = Facts(loc).time; return true;
    // The separators are not stored anywhere; they are read off the finished pictures, so "h:mm:ss
    // tt" gives ":".
    case LOCALE_SDATE: value = SeparatorOf(Facts(loc).shortDate); return true;
    case LOCALE_STIME: value = SeparatorOf(Facts(loc).time); return true;
    case LOCALE_S1159: value = Facts(loc).amPm[0]; return true;
    case LOCALE_S2359: value = Facts(loc).amPm[1]; return true;
    case LOCALE_SENGLANGUAGE: value = DisplayName(uloc_getDisplayLanguage, loc, "en"); return true;
    case LOCALE_SENGCOUNTRY: value = DisplayName(uloc_getDisplayCountry, loc, "en"); return true;
    case LOCALE_SLANGUAGE: value = DisplayName(uloc_getDisplayName, loc, loc.c_str()); return true;
    case LOCALE_SISO639LANGNAME:
    case LOCALE_SISO3166CTRYNAME: {
        // ICU's language capacity is larger than its country capacity, so one buffer serves both
        // calls.
        char buf[ULOC_LANG_CAPACITY];
        UErrorCode status = U_ZERO_ERROR;
        if (type == LOCALE_SISO639LANGNAME) uloc_getLanguage(loc.c_str(), buf, sizeof buf, &status);
        else uloc_getCountry(loc.c_str(), buf, sizeof buf, &status);
        value = U_SUCCESS(status) ? Ascii(buf) : std::u16string();
        return true;
    }
    case LOCALE_SNAME: {
        char buf[ULOC_FULLNAME_CAPACITY];
        UErrorCode status = U_ZERO_ERROR;
        // Turns "de_DE" into "de-DE". Passing false lets ICU leave out parts it cannot express
        // instead of failing.
        uloc_toLanguageTag(loc.c_str(), buf, sizeof buf, false, &status);
        value = U_SUCCESS(status) ? Ascii(buf) : std::u16string();
        return true;
    }
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Picture strings

struct PictureToken {
    // A token is either a field, with a letter and its run length, or literal text with letter 0.
    // Tokenize merges neighbouring literals, so one literal token holds the whole separator
    // between two fields; DropFields depends on that.
    char16_t letter;  // 0 for literal text
    int count;
    std::u16string text;
};

// Splits a picture into fields (runs of one of `letters`) and literal text.
std::vector<PictureToken> Tokenize(const char16_t* picture, std::u16string_view letters)
{
    // With the time letters, "h:mm tt" yields h×1, ":", m×2, " " and t×2. A letter outside
    // `letters`, such as d in a time picture, is literal text.
    std::vector<PictureToken> tokens;
    const auto literal = [&tokens](char16_t c) {
        // A new token starts only at the beginning or after a field; otherwise the character joins
        // the literal before it.
        if (tokens.empty() || tokens.back().letter) tokens.push_back({0, 0, {}});
        tokens.back().text += c;
    };
    for (const char16_t* p = picture; *p;) {
        if (*p == u'\'') {
            ++p;
            if (*p == u'\'') {  // '' outside quotes is one quote
                literal(*p++);
                continue;
            }
            while (*p) {
                // Inside quotes a doubled quote is one quote character, so 'o''clock' yields
                // o'clock. The pair has to be tested before the closing quote, or the text would
                // end at its first half. An unclosed quote runs to the end of the picture.
                if (*p == u'\'' && p[1] == u'\'') {
                    literal(u'\'');
                    p += 2;
                } else if (*p == u'\'') {
                    ++p;
                    break;
                } else {
                    literal(*p++);
                }
            }
            continue;
        }
        if (letters.find(*p) != std::u16string_view::npos) {
            const char16_t c = *p;
            int n = 0;
            while (*p == c) ++p, ++n;
            tokens.push_back({c, n, {}});
            continue;
        }
        literal(*p++);
    }
    return tokens;
}

// Removes fields, each with the separator that ties it to its neighbour.
void DropFields(std::vector<PictureToken>& tokens, std::u16string_view drop)
{
    // Dropping s from "h:mm:ss tt" removes ss and the ":" before it, leaving "h:mm tt". A field at
    // the very start has nothing before it, so the literal after it goes instead: "tt h:mm"
    // without t becomes "h:mm".
    for (std::size_t i = 0; i < tokens.size();) {
        if (!tokens[i].letter || drop.find(tokens[i].letter) == std::u16string_view::npos) {
            ++i;
            continue;
        }
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i));
        if (i > 0 && !tokens[i - 1].letter) {
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i - 1));
            // Two tokens are gone, so the next unexamined one now sits one place lower; without
            // this step it would be skipped.
            --i;
        } else if (i < tokens.size() && !tokens[i].letter) {
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// The width is a minimum: 5 at width 2 gives "05", while 12 at width 1 stays "12".
std::u16string Padded(int value, int width)
{
    std::u16string s = Decimal(value);
    while (static_cast<int>(s.size()) < width) s.insert(s.begin(), u'0');
    return s;
}

bool HasField(const std::vector<PictureToken>& tokens, char16_t letter)
{
    for (const auto& t : tokens)
        if (t.letter == letter) return true;
    return false;
}

// Trusts wDayOfWeek to match the date; GetDateFormat recomputes it before calling. One or two d's
// print the day number, three the short weekday name and four or more the full one.
std::u16string FormatDate(const LocaleFacts& facts, const char16_t* picture, const SYSTEMTIME& st)
{
    const auto tokens = Tokenize(picture, u"dMyg");
    // Month names take their form for a date with a day in it (genitive in
    // some languages) and the stand-alone form otherwise.
    const bool withDay = HasField(tokens, u'd');
    std::u16string out;
    for (const auto& t : tokens) {
        switch (t.letter) {
        case 0: out += t.text; break;
        // SYSTEMTIME counts Sunday as 0 and the name arrays start at 1, hence the + 1. The
        // remainder keeps the index inside the array.
        case u'd':
            if (t.count <= 2) out += Padded(st.wDay, t.count);
            else out += (t.count == 3 ? facts.shortWeekdays : facts.weekdays)[st.wDayOfWeek % 7 + 1];
            break;
        case u'M':
            if (t.count <= 2) {
                out += Padded(st.wMonth, t.count);
            } else {
                const bool shortName = t.count == 3;
                const std::u16string* names = withDay ? (shortName ? facts.shortMonths : facts.months)
                                                      : (shortName ? facts.standaloneShortMonths : facts.standaloneMonths);
                // January, 1, maps to index 0 and December, 12, to 11. A month of 0 also lands on
                // 11 instead of in front of the array.
                out += names[(st.wMonth + 11) % 12];
            }
            break;
        case u'y':
            // For 2005, y gives "5", yy gives "05" and longer runs give "2005".
            if (t.count == 1) out += Decimal(st.wYear % 100);
            else if (t.count == 2) out += Padded(st.wYear % 100, 2);
            else out += Decimal(st.wYear);
            break;
        case u'g': out += facts.era; break;
        }
    }
    return out;
}

std::u16string FormatTime(const LocaleFacts& facts, const char16_t* picture, const SYSTEMTIME& st, DWORD flags)
{
    auto tokens = Tokenize(picture, u"hHmst");
    std::u16string drop;
    // Hiding the minutes hides the seconds too, since an hour followed by seconds would mislead. A
    // letter added twice to `drop` does no harm.
    if (flags & TIME_NOMINUTESORSECONDS) drop += u"ms";
    if (flags & TIME_NOSECONDS) drop += u"s";
    if (flags & (TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT)) drop += u"t";
    // Runs on a caller's own picture as well, so the flags apply to custom formats too.
    DropFields(tokens, drop);
    const std::u16string& marker = facts.amPm[st.wHour < 12 ? 0 : 1];
    std::u16string out;
    for (const auto& t : tokens) {
        // Runs longer than two print like two, so "hhh" equals "hh".
        const int width = t.count >= 2 ? 2 : 1;
        switch (t.letter) {
        case 0: out += t.text; break;
        // On the 12-hour clock 0 and 12 both print as 12 and 13 prints as 1. When 24 hours are
        // forced, h prints the plain hour and the marker is already gone, so "h:mm tt" at 15:05
        // gives "15:05".
        case u'h':
            if (flags & TIME_FORCE24HOURFORMAT) out += Padded(st.wHour, width);
            else out += Padded(st.wHour % 12 == 0 ? 12 : st.wHour % 12, width);
            break;
        case u'H': out += Padded(st.wHour, width); break;
        case u'm': out += Padded(st.wMinute, width); break;
        case u's': out += Padded(st.wSecond, width); break;
        case u't': out += t.count == 1 ? marker.substr(0, 1) : marker; break;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Collation: one collator per locale and thread (a collator's attributes
// change per call).
class CollatorCache {
public:
    ~CollatorCache()
    {
        for (auto& [name, coll] : collators_)
            if (coll) ucol_close(coll);
    }
    // The cache owns the collator and closes it when the thread ends, so callers must not. A
    // locale that fails to open is remembered as null and not tried again.
    UCollator* Get(const std::string& locale)
    {
        auto it = collators_.find(locale);
        if (it != collators_.end()) return it->second;
        UErrorCode status = U_ZERO_ERROR;
        UCollator* coll = ucol_open(locale.c_str(), &status);
        if (U_FAILURE(status)) coll = nullptr;
        collators_.emplace(locale, coll);
        return coll;
    }

private:
    std::map<std::string, UCollator*> collators_;
};

} // namespace

int GetLocaleInfo(LCID locale, LCTYPE type, LPWSTR data, int cchData)
{
    // A null buffer is accepted only with size 0, the query for the needed length.
    if (cchData < 0 || (!data && cchData)) return FailWith(ERROR_INVALID_PARAMETER, 0);
    std::string loc;
    if (!IcuLocaleFor(locale, false, loc)) return FailWith(ERROR_INVALID_PARAMETER, 0);
    const bool asNumber = (type & LOCALE_RETURN_NUMBER) != 0;
    // The modifier bits have to go before LocaleItem compares the type, or a known item would look
    // unknown.
    const LCTYPE item = type & ~(LOCALE_NOUSEROVERRIDE | LOCALE_RETURN_NUMBER);
    if (asNumber && !IsNumericType(item)) return FailWith(ERROR_INVALID_FLAGS, 0);
    std::u16string value;
    DWORD number = 0;
    if (!LocaleItem(loc, item, value, number)) return FailWith(ERROR_INVALID_FLAGS, 0);
    if (!asNumber) return CopyOut(value, data, cchData);
    // Counted in characters: a 4-byte DWORD takes two 2-byte WCHARs, and no terminator follows. It
    // is copied bytewise because a character buffer need not be aligned for a DWORD.
    constexpr int kUnits = sizeof(DWORD) / sizeof(WCHAR);
    if (cchData == 0) return kUnits;
    if (cchData < kUnits) return FailWith(ERROR_INSUFFICIENT_BUFFER, 0);
    std::memcpy(data, &number, sizeof number);
    return kUnits;
}

// Worked out anew on each call, so a later setlocale shows up at once. The system and thread
// variants below lead back to this value.
LCID GetUserDefaultLCID() { return LcidOf(UserLocale()); }
LCID GetSystemDefaultLCID() { return GetUserDefaultLCID(); }
LCID GetThreadLocale() { return GetUserDefaultLCID(); }
LANGID GetUserDefaultLangID() { return LANGIDFROMLCID(GetUserDefaultLCID()); }
LANGID GetSystemDefaultLangID() { return GetUserDefaultLangID(); }

BOOL EnumCalendarInfo(CALINFO_ENUMPROC proc, LCID locale, CALID calendar, CALTYPE type)
{
    if (!proc) return FailWith(ERROR_INVALID_PARAMETER, FALSE);
    std::string loc;
    if (!IcuLocaleFor(locale, false, loc)) return FailWith(ERROR_INVALID_PARAMETER, FALSE);
    // The upper bits carry modifiers, not the item.
    const CALTYPE item = type & 0xFFFF;
    LCTYPE lc;
    // The offset within the calendar range is carried over to the locale range, so CAL_SDAYNAME3
    // becomes LOCALE_SDAYNAME3. This relies on both sets of constants being consecutive and in the
    // same order.
    if (item >= CAL_SDAYNAME1 && item <= CAL_SDAYNAME7) lc = LOCALE_SDAYNAME1 + (item - CAL_SDAYNAME1);
    else if (item >= CAL_SABBREVDAYNAME1 && item <= CAL_SABBREVDAYNAME7) lc = LOCALE_SABBREVDAYNAME1 + (item - CAL_SABBREVDAYNAME1);
    else if (item >= CAL_SMONTHNAME1 && item <= CAL_SMONTHNAME12) lc = LOCALE_SMONTHNAME1 + (item - CAL_SMONTHNAME1);
    else if (item >= CAL_SABBREVMONTHNAME1 && item <= CAL_SABBREVMONTHNAME12) lc = LOCALE_SABBREVMONTHNAME1 + (item - CAL_SABBREVMONTHNAME1);
    else if (item == CAL_SSHORTDATE) lc = LOCALE_SSHORTDATE;
    else if (item == CAL_SLONGDATE) lc = LOCALE_SLONGDATE;
    else return FailWith(ERROR_INVALID_FLAGS, FALSE);
    // Only the Gregorian calendar is offered; asking for another lists nothing.
    if (calendar != CAL_GREGORIAN && calendar != ENUM_ALL_CALENDARS) return TRUE;
    std::u16string value;
    DWORD number = 0;
    // The result needs no check: each type chosen above is one LocaleItem handles.
    LocaleItem(loc, lc, value, number);
    // The text lives only until this function returns, so a callback that wants to keep it must
    // copy it. With a single value to report, its answer to go on or stop makes no difference.
    proc(value.data());
    return TRUE;
}

int GetDateFormat(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out, int cchOut)
{
    if (cchOut < 0 || (!out && cchOut)) return FailWith(ERROR_INVALID_PARAMETER, 0);
    constexpr DWORD kKinds = DATE_SHORTDATE | DATE_LONGDATE | DATE_YEARMONTH;
    constexpr DWORD kAllowed = kKinds | DATE_USE_ALT_CALENDAR | LOCALE_NOUSEROVERRIDE | 0x10 | 0x20 | 0x40 | 0x80;
    const DWORD kind = flags & kKinds;
    // kind & (kind - 1) is non-zero when more than one kind bit is set: short and long together
    // are 3, and 3 & 2 is 2. A caller's own picture rules out any kind.
    if ((flags & ~kAllowed) || (format && kind) || (kind & (kind - 1))) return FailWith(ERROR_INVALID_FLAGS, 0);
    std::string loc;
    if (!IcuLocaleFor(locale, false, loc)) return FailWith(ERROR_INVALID_PARAMETER, 0);

    SYSTEMTIME st;
    if (date) {
        // Only the date counts; the day of the week is worked out here.
        SYSTEMTIME day{};
        day.wYear = date->wYear;
        day.wMonth = date->wMonth;
        day.wDay = date->wDay;
        FILETIME ft;
        // The round trip through FILETIME rejects impossible dates such as April 31 and fills in
        // the weekday. The time fields stay 0, so a bad hour from the caller cannot make a valid
        // date fail.
        if (!SystemTimeToFileTime(&day, &ft)) return FailWith(ERROR_INVALID_PARAMETER, 0);
        FileTimeToSystemTime(&ft, &st);
    } else {
        GetLocalTime(&st);
    }
    LocaleFacts& facts = Facts(loc);
    const char16_t* picture = format;
    if (!picture && kind == DATE_YEARMONTH) {
        if (!facts.haveYearMonth) {
            facts.yearMonth = YearMonthPicture(loc);
            facts.haveYearMonth = true;
        }
        picture = facts.yearMonth.c_str();
    } else if (!picture) {
        // No kind at all means the short date. The pointer stays good because the cached facts
        // outlive this call.
        picture = kind == DATE_LONGDATE ? facts.longDate.c_str() : facts.shortDate.c_str();
    }
    return CopyOut(FormatDate(facts, picture, st), out, cchOut);
}

int GetTimeFormat(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int cchOut)
{
    if (cchOut < 0 || (!out && cchOut)) return FailWith(ERROR_INVALID_PARAMETER, 0);
    constexpr DWORD kAllowed =
        TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT | LOCALE_NOUSEROVERRIDE;
    if (flags & ~kAllowed) return FailWith(ERROR_INVALID_FLAGS, 0);
    std::string loc;
    if (!IcuLocaleFor(locale, false, loc)) return FailWith(ERROR_INVALID_PARAMETER, 0);
    SYSTEMTIME st;
    if (time) {
        // Only the time of day is checked, so the date fields may hold anything.
        if (time->wHour > 23 || time->wMinute > 59 || time->wSecond > 59 || time->wMilliseconds > 999)
            return FailWith(ERROR_INVALID_PARAMETER, 0);
        st = *time;
    } else {
        GetLocalTime(&st);
    }
    const LocaleFacts& facts = Facts(loc);
    return CopyOut(FormatTime(facts, format ? format : facts.time.c_str(), st, flags), out, cchOut);
}

int CompareString(LCID locale, DWORD flags, LPCWSTR a, int cchA, LPCWSTR b, int cchB)
{
    // A length of -1 means a NUL-terminated string. ICU uses the same convention, so the lengths
    // go to it unchanged.
    if (!a || !b || cchA < -1 || cchB < -1) return FailWith(ERROR_INVALID_PARAMETER, 0);
    constexpr DWORD kAllowed = NORM_IGNORECASE | NORM_IGNORENONSPACE | NORM_IGNORESYMBOLS | SORT_DIGITSASNUMBERS
                               | LINGUISTIC_IGNORECASE | LINGUISTIC_IGNOREDIACRITIC | SORT_STRINGSORT
                               | NORM_IGNOREKANATYPE | NORM_IGNOREWIDTH | NORM_LINGUISTIC_CASING;
    if (flags & ~kAllowed) return FailWith(ERROR_INVALID_FLAGS, 0);
    std::string loc;
    if (!IcuLocaleFor(locale, true, loc)) return FailWith(ERROR_INVALID_PARAMETER, 0);
    thread_local CollatorCache cache;
    UCollator* coll = cache.Get(loc);
    if (!coll) return FailWith(ERROR_INVALID_PARAMETER, 0);

    const bool ignoreCase = (flags & (NORM_IGNORECASE | LINGUISTIC_IGNORECASE)) != 0;
    const bool ignoreMarks = (flags & (NORM_IGNORENONSPACE | LINGUISTIC_IGNOREDIACRITIC)) != 0;
    UErrorCode status = U_ZERO_ERROR;
    // Primary strength compares base letters only, secondary adds accents and tertiary adds case.
    // "A" equals "a" at secondary, and "résumé" equals "resume" at primary. This and the three
    // attributes below are set on every call because the cached collator still has the previous
    // call's settings.
    ucol_setStrength(coll, ignoreMarks ? UCOL_PRIMARY : ignoreCase ? UCOL_SECONDARY : UCOL_TERTIARY);
    // Primary strength drops case along with accents. When only accents are to be ignored, the
    // case level brings case back: "é" equals "e", but "E" does not.
    ucol_setAttribute(coll, UCOL_CASE_LEVEL, ignoreMarks && !ignoreCase ? UCOL_ON : UCOL_OFF, &status);
    // Shifted handling makes spaces and punctuation ignorable at these strengths, so "co-op"
    // equals "coop".
    ucol_setAttribute(coll, UCOL_ALTERNATE_HANDLING, (flags & NORM_IGNORESYMBOLS) ? UCOL_SHIFTED : UCOL_NON_IGNORABLE,
                      &status);
    // Compares runs of digits by value, which puts "file2" before "file10".
    ucol_setAttribute(coll, UCOL_NUMERIC_COLLATION, (flags & SORT_DIGITSASNUMBERS) ? UCOL_ON : UCOL_OFF, &status);
    // The Windows results are 1, 2 and 3, which leaves 0 free to mean failure.
    switch (ucol_strcoll(coll, a, cchA, b, cchB)) {
    case UCOL_LESS: return CSTR_LESS_THAN;
    case UCOL_EQUAL: return CSTR_EQUAL;
    default: return CSTR_GREATER_THAN;
    }
}
