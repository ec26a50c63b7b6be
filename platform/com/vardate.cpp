// Automation dates: days since 1899-12-30 with the time of day as the
// fraction (for days before the epoch the fraction still counts forward from
// midnight, so -1.25 is 1899-12-29 06:00). Text in and out follows the
// locale's short date and time pictures, for years 100 to 9999.
#include "platform/base/locale.h"
#include "platform/base/wintime.h"
#include "platform/com/comutil.h"
#include "platform/com/oleauto.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

// Translates between day-count doubles, calendar fields in a SYSTEMTIME, and locale text. Calendar
// arithmetic runs on days from 1970-01-01, and kEpoch shifts those to automation days. For
// parsing, Tokenize splits the text, ParseDate sorts tokens into time, month name and date
// numbers, and TryDate tests the possible readings before Compose adds the time. For output,
// VariantTimeToSystemTime recovers the fields and FormatPicture writes them with the locale's
// pictures. MakeDate and Compose are shared by both ways into a double, so validity and the sign
// rule for early dates are decided there.
constexpr double kMinDate = -657434.0;          // 0100-01-01
constexpr double kMaxDateExclusive = 2958466.0;  // 10000-01-01

// Counts days from 1970-01-01 in the Gregorian calendar. Years are taken to start in March, which
// puts the leap day last and gives month lengths one linear formula. For 1899-12-30 the 400-year
// era is 4, the year within it 299 and the day of that year 304, which gives -25569.
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to obtain the floor.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March is month 0 and February month 11; the expression (153 * month + 2) / 5 gives the days
    // before that month.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Inverse of DaysFromCivil. Day 0 becomes 719468, which is era 4, year 369 of the era and day 306
// of a year starting in March, and so 1970-01-01.
void CivilFromDays(long long z, int& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days that have accumulated within the era, so that dividing by 365 cannot
    // run into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so one is added for them.
    y = static_cast<int>(yy + (m <= 2));
}

// Equals -25569. Subtracting it turns days from 1970 into automation days, and adding it goes
// back.
const long long kEpoch = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The month indexes the table directly and must be 1 to 12. MakeDate checks the month before it
// calls this.
unsigned DaysInMonth(int y, unsigned m)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Joins a whole day and a fraction from 0 up to 1. Day -1 at 06:00 must give -1.25, so the
// fraction is subtracted for negative days; adding it would give -0.75, which reads as day 0 at
// 18:00.
double Compose(long long day, double dayFraction)
{
    return day >= 0 ? static_cast<double>(day) + dayFraction : static_cast<double>(day) - dayFraction;
}

bool MakeDate(int y, unsigned m, unsigned d, double* out)
{
    // The month test has to precede DaysInMonth, which would otherwise read outside its table. On
    // failure *out is not written, and ParseDate depends on that when it tries several readings.
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
    *out = static_cast<double>(DaysFromCivil(y, m, d) - kEpoch);
    return true;
}

// Returns the reference it gets from CachedLocaleInfo, so the names and pictures are not copied on
// each lookup.
const std::u16string& LocaleString(LCID lcid, LCTYPE type) { return vesk::com::CachedLocaleInfo(lcid, type); }

// ---------------------------------------------------------------------------
// Formatting with a Windows picture (d dd ddd dddd M MM MMM MMMM y yy yyyy,
// h hh H HH m mm s ss t tt, 'quoted').
std::u16string Pad(int v, int width)
{
    // Pads on the left with zeros and does not cut: Pad(5, 2) is "05", while Pad(2024, 2) stays
    // "2024".
    std::u16string s;
    const std::string d = std::to_string(v);
    for (int i = static_cast<int>(d.size()); i < width; ++i) s += u'0';
    s.append(d.begin(), d.end());
    return s;
}

std::u16string FormatPicture(const std::u16string& picture, const SYSTEMTIME& st, LCID lcid)
{
    std::u16string out;
    for (std::size_t i = 0; i < picture.size();) {
        const char16_t c = picture[i];
        if (c == u'\'') {
            // Quoted text is copied as it stands, so letters inside it are not read as fields. An
            // unclosed quote runs to the end of the picture.
            std::size_t j = i + 1;
            while (j < picture.size() && picture[j] != u'\'') out += picture[j++];
            i = j + 1;
            continue;
        }
        // The length of a run of equal letters selects the format, so the whole run is consumed as
        // one field.
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        switch (c) {
        case u'd':
            if (run <= 2) out += Pad(st.wDay, static_cast<int>(run));
            else {
                // LOCALE_SDAYNAME1 is Monday; wDayOfWeek 0 is Sunday.
                const int index = (st.wDayOfWeek + 6) % 7;
                out += LocaleString(lcid, (run == 3 ? LOCALE_SABBREVDAYNAME1 : LOCALE_SDAYNAME1) + index);
            }
            break;
        case u'M':
            if (run <= 2) out += Pad(st.wMonth, static_cast<int>(run));
            else out += LocaleString(lcid, (run == 3 ? LOCALE_SABBREVMONTHNAME1 : LOCALE_SMONTHNAME1) + st.wMonth - 1);
            break;
        case u'y':
            // For 2005, "y" writes 5 and "yy" writes 05.
            if (run <= 2) out += Pad(st.wYear % 100, run == 1 ? 1 : 2);
            else out += Pad(st.wYear, 4);
            break;
        // Hours 0 and 12 are both written as 12 on the 12-hour clock.
        case u'h': out += Pad(st.wHour % 12 == 0 ? 12 : st.wHour % 12, run >= 2 ? 2 : 1); break;
        case u'H': out += Pad(st.wHour, run >= 2 ? 2 : 1); break;
        case u'm': out += Pad(st.wMinute, run >= 2 ? 2 : 1); break;
        case u's': out += Pad(st.wSecond, run >= 2 ? 2 : 1); break;
        case u't': {
            const std::u16string marker = LocaleString(lcid, st.wHour < 12 ? LOCALE_S1159 : LOCALE_S2359);
            // A single t shows the first character of the marker, such as "A" for "AM".
            out += run == 1 ? marker.substr(0, 1) : marker;
            break;
        }
        default: out.append(run, c); break;
        }
        i += run;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Parsing
struct Token {
    enum Kind { Number, Word, Sep } kind = Number;
    long value = 0;
    int digits = 0;
    std::u16string text;
    char16_t sep = 0;
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Setting bit 0x20 folds capitals onto small letters, so one range covers both.
bool IsLetter(char16_t c) { return (c | 0x20) >= u'a' && (c | 0x20) <= u'z'; }

// Splits text into numbers, words and separators. Blanks, including the no-break space, separate
// tokens and are dropped. Any other character clears ok, and the caller must then discard the
// tokens returned so far.
std::vector<Token> Tokenize(std::u16string_view s, bool& ok)
{
    std::vector<Token> tokens;
    ok = true;
    for (std::size_t i = 0; i < s.size();) {
        const char16_t c = s[i];
        if (c == u' ' || c == u'\t' || c == 0xA0) {
            ++i;
        } else if (IsDigit(c)) {
            Token t;
            t.kind = Token::Number;
            while (i < s.size() && IsDigit(s[i])) {
                // Just the first nine digits add to the value, so it cannot overflow a 32-bit
                // long; digits keeps counting the rest.
                if (t.digits < 9) t.value = t.value * 10 + (s[i] - u'0');
                ++t.digits;
                ++i;
            }
            tokens.push_back(t);
        } else if (IsLetter(c) || c > 0x7F) {
            Token t;
            t.kind = Token::Word;
            // The no-break space lies above 0x7F and would be taken for a letter without the last
            // test.
            while (i < s.size() && (IsLetter(s[i]) || s[i] > 0x7F || s[i] == u'.') && s[i] != 0xA0) {
                if (s[i] == u'.') {  // "Sept." and "a.m." keep their dots out
                    ++i;
                    continue;
                }
                t.text += s[i++];
            }
            tokens.push_back(t);
        } else if (c == u'/' || c == u'-' || c == u'.' || c == u',' || c == u':') {
            Token t;
            t.kind = Token::Sep;
            t.sep = c;
            tokens.push_back(t);
            ++i;
        } else {
            ok = false;
            return tokens;
        }
    }
    return tokens;
}

enum class Order { MDY, DMY, YMD };

// The first of M, d or y in the short date picture decides. "dd/MM/yyyy" gives DMY, and a picture
// with none of them counts as MDY.
Order DateOrder(LCID lcid)
{
    for (char16_t c : LocaleString(lcid, LOCALE_SSHORTDATE)) {
        if (c == u'M') return Order::MDY;
        if (c == u'd') return Order::DMY;
        if (c == u'y') return Order::YMD;
    }
    return Order::MDY;
}

// Returns 1 to 12, or 0 if the word is no month. Locale names are tried beside the English ones,
// so English month names are understood in any locale.
int MonthFromWord(const std::u16string& w, LCID lcid)
{
    static const char16_t* const english[] = {u"january", u"february", u"march", u"april", u"may", u"june",
                                              u"july", u"august", u"september", u"october", u"november", u"december"};
    using vesk::com::NamesEqualNoCase;
    for (int m = 0; m < 12; ++m) {
        if (NamesEqualNoCase(w, LocaleString(lcid, LOCALE_SMONTHNAME1 + m))) return m + 1;
        if (NamesEqualNoCase(w, LocaleString(lcid, LOCALE_SABBREVMONTHNAME1 + m))) return m + 1;
        const std::u16string_view name = english[m];
        // A leading part of the English name from three letters ("Sep", "Sept").
        if (w.size() >= 3 && w.size() <= name.size() && NamesEqualNoCase(w, name.substr(0, w.size()))) return m + 1;
    }
    return 0;
}

// Day names are recognized so that ParseDate can skip them; whether the name fits the date is not
// checked.
bool IsDayName(const std::u16string& w, LCID lcid)
{
    static const char16_t* const english[] = {u"monday", u"tuesday", u"wednesday", u"thursday",
                                              u"friday", u"saturday", u"sunday"};
    using vesk::com::NamesEqualNoCase;
    for (int d = 0; d < 7; ++d) {
        if (NamesEqualNoCase(w, LocaleString(lcid, LOCALE_SDAYNAME1 + d))) return true;
        if (NamesEqualNoCase(w, LocaleString(lcid, LOCALE_SABBREVDAYNAME1 + d))) return true;
        const std::u16string_view name = english[d];
        if (w.size() >= 3 && w.size() <= name.size() && NamesEqualNoCase(w, name.substr(0, w.size()))) return true;
    }
    return false;
}

// 1 for a morning marker, 2 for an afternoon one, 0 otherwise.
int Meridiem(const std::u16string& w, LCID lcid)
{
    using vesk::com::NamesEqualNoCase;
    // The dots are already gone, so "a.m." arrives here as "am".
    if (NamesEqualNoCase(w, u"am") || NamesEqualNoCase(w, u"a") || NamesEqualNoCase(w, LocaleString(lcid, LOCALE_S1159)))
        return 1;
    if (NamesEqualNoCase(w, u"pm") || NamesEqualNoCase(w, u"p") || NamesEqualNoCase(w, LocaleString(lcid, LOCALE_S2359)))
        return 2;
    return 0;
}

// Two-digit years pivot at 30: 29 is 2029 and 30 is 1930. Longer numbers are taken literally, so
// "029" is year 29, which MakeDate refuses.
int FullYear(const Token& t)
{
    if (t.digits <= 2) return t.value < 30 ? 2000 + static_cast<int>(t.value) : 1900 + static_cast<int>(t.value);
    return static_cast<int>(t.value);
}

int CurrentYear()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now.wYear;
}

// The limits are tested on the long values before they are narrowed to unsigned. Returns false
// without touching *out if there is no such date.
bool TryDate(int y, long m, long d, double* out)
{
    return m >= 1 && m <= 12 && d >= 1 && d <= 31 && MakeDate(y, static_cast<unsigned>(m), static_cast<unsigned>(d), out);
}

// Works in three steps: sort the tokens, find a day from the month name and the leftover numbers,
// then add the time. *out is written only when everything has been accepted.
bool ParseDate(std::u16string_view text, LCID lcid, double* out)
{
    bool ok;
    const std::vector<Token> tokens = Tokenize(text, ok);
    if (!ok || tokens.empty()) return false;

    std::vector<Token> dateNumbers;
    int month = 0;
    bool haveTime = false;
    long hour = 0, minute = 0, second = 0;
    int meridiem = 0;

    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        // Separators other than the colon and the fraction dot after a time carry no meaning, so
        // "1/2/2020" and "1-2-2020" read the same.
        if (t.kind == Token::Sep) continue;
        if (t.kind == Token::Word) {
            // Tested ahead of month and day names; a second marker is an error.
            if (int mer = Meridiem(t.text, lcid)) {
                if (meridiem) return false;
                meridiem = mer;
                continue;
            }
            if (int m = MonthFromWord(t.text, lcid)) {
                if (month) return false;
                month = m;
                continue;
            }
            if (IsDayName(t.text, lcid)) continue;
            if ((t.text == u"T" || t.text == u"t") && !haveTime) continue;  // ISO date-time joint
            return false;
        }
        // A number followed by ':' starts the time; one followed by AM/PM is an hour.
        const bool colonNext = i + 1 < tokens.size() && tokens[i + 1].kind == Token::Sep && tokens[i + 1].sep == u':';
        // Covers a bare hour such as "5 PM". The marker itself is left for the next round of the
        // loop.
        const bool meridiemNext = i + 1 < tokens.size() && tokens[i + 1].kind == Token::Word && Meridiem(tokens[i + 1].text, lcid);
        if (colonNext) {
            if (haveTime) return false;
            haveTime = true;
            hour = t.value;
            std::size_t j = i + 2;
            if (j >= tokens.size() || tokens[j].kind != Token::Number) return false;
            minute = tokens[j].value;
            // Seconds are optional. The index j moves past each part accepted, so the time's
            // numbers do not end up among the date numbers.
            if (j + 2 < tokens.size() && tokens[j + 1].kind == Token::Sep && tokens[j + 1].sep == u':' &&
                tokens[j + 2].kind == Token::Number) {
                j += 2;
                second = tokens[j].value;
                // Fractions of a second are dropped.
                if (j + 2 < tokens.size() && tokens[j + 1].kind == Token::Sep && tokens[j + 1].sep == u'.' &&
                    tokens[j + 2].kind == Token::Number)
                    j += 2;
            }
            i = j;
            continue;
        }
        if (meridiemNext && !haveTime) {
            haveTime = true;
            hour = t.value;
            continue;
        }
        dateNumbers.push_back(t);
    }
    // A marker without an hour, as in "1/2/2020 PM", is rejected.
    if (meridiem && !haveTime) return false;

    double day = 0;
    const std::size_t n = dateNumbers.size();
    if (month) {
        if (n == 1) {
            const Token& a = dateNumbers[0];
            // With a month name, one number is a year if it has three digits or exceeds 31: "May
            // 2020" is 1 May 2020, and "May 5" is in the current year.
            if (a.digits >= 3 || a.value > 31) {
                if (!TryDate(FullYear(a), month, 1, &day)) return false;
            } else if (!TryDate(CurrentYear(), month, a.value, &day)) {
                return false;
            }
        } else if (n == 2) {
            const Token &a = dateNumbers[0], &b = dateNumbers[1];
            // A number that can be a day is taken as the day, so "5 May 20" is 5 May 2020, while
            // "2020 May 5" is recognized by its long first number.
            const bool yearFirst = a.digits >= 3 || a.value > 31;
            if (!(yearFirst ? TryDate(FullYear(a), month, b.value, &day) : TryDate(FullYear(b), month, a.value, &day)))
                return false;
        } else {
            return false;
        }
    } else if (n == 2) {
        const Token &a = dateNumbers[0], &b = dateNumbers[1];
        const int year = CurrentYear();
        const bool dayFirst = DateOrder(lcid) == Order::DMY;
        if (b.digits >= 3 || b.value > 31) {
            if (!TryDate(FullYear(b), a.value, 1, &day)) return false;  // month and year
        } else if (!(dayFirst ? (TryDate(year, b.value, a.value, &day) || TryDate(year, a.value, b.value, &day))
                              : (TryDate(year, a.value, b.value, &day) || TryDate(year, b.value, a.value, &day)))) {
            return false;
        }
    } else if (n == 3) {
        const Token &a = dateNumbers[0], &b = dateNumbers[1], &c = dateNumbers[2];
        bool found;
        // A first number that cannot be a day must be the year. Month before day is then tried
        // first, whatever the locale.
        if (a.digits >= 3 || a.value > 31) {
            found = TryDate(FullYear(a), b.value, c.value, &day) || TryDate(FullYear(a), c.value, b.value, &day);
        } else {
            const Order order = DateOrder(lcid);
            // Both readings with the year last are worked out up front. The month-first one goes
            // to day and the other to alt, and each locale order then picks the one it prefers.
            const bool mdy = TryDate(FullYear(c), a.value, b.value, &day);
            double alt = 0;
            const bool dmy = TryDate(FullYear(c), b.value, a.value, &alt);
            if (order == Order::DMY) {
                found = dmy || mdy;
                if (dmy) day = alt;
            } else if (order == Order::YMD) {
                found = TryDate(FullYear(a), b.value, c.value, &day) || mdy || dmy;
                if (!found) return false;
                // Year-first is preferred for such locales, so "01/02/03" is 2001-02-03. When that
                // is no date, the month-first reading is used, then the day-first one.
                if (!TryDate(FullYear(a), b.value, c.value, &day)) {
                    if (mdy) TryDate(FullYear(c), a.value, b.value, &day);
                    else day = alt;
                }
            } else {
                found = mdy || dmy;
                if (!mdy && dmy) day = alt;
            }
        }
        if (!found) return false;
    } else if (n != 0 || !haveTime) {
        return false;
    }

    double time = 0;
    if (haveTime) {
        if (meridiem) {
            if (hour < 1 || hour > 12) return false;
            // 12 AM becomes hour 0 and 12 PM becomes hour 12, since 12 % 12 is 0 before the
            // afternoon offset is added.
            hour = hour % 12 + (meridiem == 2 ? 12 : 0);
        }
        // Checked after the 12-hour adjustment, so one test serves both clocks.
        if (hour > 23 || minute > 59 || second > 59) return false;
        time = (hour * 3600 + minute * 60 + second) / 86400.0;
    }
    *out = Compose(static_cast<long long>(day), time);
    return true;
}

}  // namespace

// Fails without writing *vtime if a field is out of range. The milliseconds and the day of the
// week are not used.
INT SystemTimeToVariantTime(const SYSTEMTIME* st, DOUBLE* vtime)
{
    if (!st || !vtime) return FALSE;
    double day;
    if (!MakeDate(st->wYear, st->wMonth, st->wDay, &day)) return FALSE;
    if (st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59) return FALSE;
    *vtime = Compose(static_cast<long long>(day), (st->wHour * 3600 + st->wMinute * 60 + st->wSecond) / 86400.0);
    return TRUE;
}

INT VariantTimeToSystemTime(DOUBLE vtime, LPSYSTEMTIME st)
{
    // The negated range test also refuses NaN, which must not reach the integer cast below.
    if (!st || !(vtime >= kMinDate && vtime < kMaxDateExclusive)) return FALSE;
    long long day = static_cast<long long>(vtime);  // toward zero
    // The absolute value makes the fraction count forward from midnight on either side of day 0.
    // Rounding to whole seconds absorbs the error of a binary fraction, so 0.25 gives exactly
    // 21600.
    long long seconds = std::llround(std::fabs(vtime - static_cast<double>(day)) * 86400.0);
    if (seconds >= 86400) {
        seconds = 0;
        day += vtime < 0 ? -1 : 1;
    }
    int y;
    unsigned m, d;
    CivilFromDays(day + kEpoch, y, m, d);
    // Rounding can carry the last moment of 9999 into year 10000, which the range test on vtime
    // does not catch.
    if (y < 100 || y > 9999) return FALSE;
    st->wYear = static_cast<WORD>(y);
    st->wMonth = static_cast<WORD>(m);
    st->wDay = static_cast<WORD>(d);
    // The remainder may be negative for days before 1970. Adding 7 makes it positive, and 4 moves
    // day 0 to Thursday.
    st->wDayOfWeek = static_cast<WORD>(((day + kEpoch) % 7 + 7 + 4) % 7);  // 1970-01-01 was a Thursday
    st->wHour = static_cast<WORD>(seconds / 3600);
    st->wMinute = static_cast<WORD>(seconds / 60 % 60);
    st->wSecond = static_cast<WORD>(seconds % 60);
    st->wMilliseconds = 0;
    return TRUE;
}

// A date the parser cannot read is DISP_E_TYPEMISMATCH, and *out keeps its value. If both flags
// are set, the time-only one wins.
HRESULT VarDateFromStr(LPCOLESTR text, LCID lcid, ULONG flags, DATE* out)
{
    if (!text || !out) return E_INVALIDARG;
    double value;
    if (!ParseDate(vesk::com::StrView(text), lcid, &value)) return DISP_E_TYPEMISMATCH;
    // The cast truncates toward zero, so -1.25 gives 0.25 here and -1 in the date-only branch.
    if (flags & VAR_TIMEVALUEONLY) value = std::fabs(value - static_cast<double>(static_cast<long long>(value)));
    else if (flags & VAR_DATEVALUEONLY) value = static_cast<double>(static_cast<long long>(value));
    *out = value;
    return S_OK;
}

// Shows the parts that carry information: 2.0 prints as a date, 0.25 as a time and 2.25 as both.
// The flags force one part; with both set neither is shown and the string is empty.
HRESULT VarBstrFromDate(DATE value, LCID lcid, ULONG flags, BSTR* out)
{
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    SYSTEMTIME st;
    if (!VariantTimeToSystemTime(value, &st)) return E_INVALIDARG;
    const bool dayZero = st.wYear == 1899 && st.wMonth == 12 && st.wDay == 30;
    const bool midnight = st.wHour == 0 && st.wMinute == 0 && st.wSecond == 0;
    // Day 0 marks a value that is a time alone, so its date is left out unless the caller asked
    // for dates only.
    bool showDate = !(flags & VAR_TIMEVALUEONLY) && (!dayZero || midnight || (flags & VAR_DATEVALUEONLY));
    bool showTime = !(flags & VAR_DATEVALUEONLY) && (!midnight || dayZero || (flags & VAR_TIMEVALUEONLY));
    if (dayZero && midnight && !(flags & VAR_DATEVALUEONLY)) showDate = false;  // 0 reads as midnight
    std::u16string text;
    if (showDate) text = FormatPicture(LocaleString(lcid, LOCALE_SSHORTDATE), st, lcid);
    if (showTime) {
        // The space is added only between two parts, so a time on its own has no leading blank.
        if (!text.empty()) text += u' ';
        text += FormatPicture(LocaleString(lcid, LOCALE_STIMEFORMAT), st, lcid);
    }
    *out = vesk::com::AllocBstr(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}
