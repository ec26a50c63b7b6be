/*
 * Turns the text of an FTP listing into FtpListEntry values. Parse cuts the text into lines and
 * hands each one to the MLSD reader or to the LIST reader, where the first character picks the DOS
 * or the Unix form. Lines are read on their own, with no state kept between them, so one that
 * cannot be understood yields nullopt and is skipped. The dates of all three formats go through
 * Utc, which takes them as UTC. Matches stands apart: it filters names that have already been
 * parsed.
 */
#include "platform/net/FtpListingParser.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

std::string Lower(std::string_view s)
{
    std::string out(s);
    // tolower is undefined for negative values, and the bytes of a UTF-8 name can be negative as
    // plain char, hence the cast.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool AllDigits(std::string_view s)
{
    // Empty text is no number; ParseNumber leans on this and has no empty check of its own.
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Leaves value untouched on failure, so a caller's default survives a bad field.
bool ParseNumber(std::string_view s, uint64_t& value)
{
    // Nineteen digits reach at most 9999999999999999999, below the 64-bit limit of
    // 18446744073709551615, so the sum below cannot overflow.
    if (!AllDigits(s) || s.size() > 19) return false;
    value = 0;
    for (char c : s) value = value * 10 + uint64_t(c - '0');
    return true;
}

// Gives the month counted from 0, as tm_mon wants it: "Dec" in any case gives 11, and anything but
// the twelve English short names gives -1.
int Month(std::string_view s)
{
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    if (s.size() != 3) return -1;
    const std::string low = Lower(s);
    for (int i = 0; i < 12; ++i)
        if (low == kMonths[i]) return i;
    return -1;
}

// Takes the full year and a month counted from 0. timegm ignores the local time zone, which mktime
// would apply, and carries days past the month's end over: 31 February 2023 becomes 3 March.
std::time_t Utc(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return timegm(&t);
}

// "rwxr-xr-x" (the nine characters after the type) as permission bits.
int ModeBits(std::string_view perms)
{
    // Longer text is fine, as only nine characters are read: the "+" some servers append to the
    // mode is ignored.
    if (perms.size() < 9) return -1;
    int mode = 0;
    for (int i = 0; i < 9; ++i) {
        const char c = perms[size_t(i)];
        // The first character is bit 0400 and the ninth bit 1, so "rwxr-xr-x" gives 0755.
        const int bit = 1 << (8 - i);
        // Small s and t include the execute bit, capital S and T stand for the special bit without
        // it: "rwsr-xr-x" gives 04755, "rwSr-xr-x" gives 04655.
        if (c == 'r' || c == 'w' || c == 'x' || c == 's' || c == 't') mode |= bit;
        else if (c != '-' && c != 'S' && c != 'T') return -1;
    }
    if (perms[2] == 's' || perms[2] == 'S') mode |= 04000;
    if (perms[5] == 's' || perms[5] == 'S') mode |= 02000;
    if (perms[8] == 't' || perms[8] == 'T') mode |= 01000;
    return mode;
}

// The text is a view into the line given to Tokens, so that line must outlive the token.
struct Token {
    std::string_view text;
    size_t end; // offset just past the token in the line
};

// Splits at blanks and stops after limit tokens. Callers take the file name from the line itself
// by a token's end, because rebuilding it from tokens would lose runs of blanks.
std::vector<Token> Tokens(std::string_view line, size_t limit)
{
    std::vector<Token> out;
    size_t pos = 0;
    while (pos < line.size() && out.size() < limit) {
        while (pos < line.size() && line[pos] == ' ') ++pos;
        // Without this, blanks at the end of the line would add an empty token.
        if (pos >= line.size()) break;
        const size_t start = pos;
        while (pos < line.size() && line[pos] != ' ') ++pos;
        out.push_back({line.substr(start, pos - start), pos});
    }
    return out;
}

// The line must not be empty; ParseListLine sees to that. In "-rw-r--r-- 1 joe staff 1024 Jan 5
// 12:30 a b.txt" the month is token 5, so token 4 is the size, tokens 6 and 7 are the date, and
// the rest is "a b.txt".
std::optional<FtpListEntry> ParseUnix(std::string_view line, std::time_t now)
{
    const char type = line[0];
    // Turns away the "total 12" line, since 't' is no file type here.
    if (std::strchr("-dlbcps", type) == nullptr) return std::nullopt;
    const std::vector<Token> tokens = Tokens(line, 12);
    // The date is the first "Mon DD time-or-year" run after the mode; the
    // size stands right before it. Owner and group may be absent or hold
    // blanks, so the fields between are not counted.
    for (size_t i = 2; i + 2 < tokens.size(); ++i) {
        const int month = Month(tokens[i].text);
        uint64_t size = 0, day = 0;
        // Numbers must stand on both sides of the month, so an owner called "may" in "1 may staff
        // 10 Jan 5" is passed over: "staff" is no day.
        if (month < 0 || !ParseNumber(tokens[i - 1].text, size) || !ParseNumber(tokens[i + 1].text, day) || day < 1 ||
            day > 31)
            continue;
        const std::string_view when = tokens[i + 2].text;
        // Hour and minute stay 0 when the line gives a year in place of a time.
        int year = 0, hour = 0, minute = 0;
        uint64_t y = 0;
        if (when.size() == 5 && when[2] == ':' && AllDigits(when.substr(0, 2)) && AllDigits(when.substr(3))) {
            hour = std::atoi(std::string(when.substr(0, 2)).c_str());
            minute = std::atoi(std::string(when.substr(3)).c_str());
            std::tm nowTm{};
            // The current year is taken in UTC to compare with Utc below. With now at 10 January
            // 2025, "Dec 30 08:00" is first placed in December 2025, lies more than 86400 seconds
            // ahead, and so becomes 2024.
            gmtime_r(&now, &nowTm);
            year = nowTm.tm_year + 1900;
            // A date without a year lies within the last year: one that
            // would be more than a day ahead is last year's.
            if (Utc(year, month, int(day), hour, minute, 0) > now + 86400) --year;
        } else if (ParseNumber(when, y) && when.size() == 4) {
            year = int(y);
        } else {
            continue;
        }
        // Just one blank is skipped, so a name that begins with blanks keeps the others.
        size_t nameStart = tokens[i + 2].end;
        if (nameStart < line.size()) ++nameStart; // the one blank before the name
        std::string name(line.substr(nameStart));
        if (type == 'l') {
            // "cur -> v2" is stored as "cur"; a link shown without an arrow keeps its whole text.
            const size_t arrow = name.find(" -> ");
            if (arrow != std::string::npos) name.resize(arrow);
        }
        if (name.empty()) return std::nullopt;
        FtpListEntry entry;
        entry.name = std::move(name);
        entry.directory = type == 'd';
        entry.link = type == 'l';
        entry.size = size;
        entry.modified = Utc(year, month, int(day), hour, minute, 0);
        // The type character is dropped first; a mode ModeBits cannot read leaves -1 but does not
        // reject the entry.
        entry.unixMode = ModeBits(tokens[0].text.substr(1));
        return entry;
    }
    return std::nullopt;
}

// "12-16-26  01:42PM       <DIR>          sub" and the same with a size.
std::optional<FtpListEntry> ParseDos(std::string_view line)
{
    // Three tokens cover date, time and size; the name is then cut from the line, blanks included.
    const std::vector<Token> tokens = Tokens(line, 3);
    if (tokens.size() < 3) return std::nullopt;
    const std::string_view date = tokens[0].text;
    const std::string_view time = tokens[1].text;
    // The length is tested first because positions 2 and 5 are read right after it.
    if (date.size() < 8 || (date[2] != '-' && date[2] != '/') || (date[5] != '-' && date[5] != '/')) return std::nullopt;
    if (!AllDigits(date.substr(0, 2)) || !AllDigits(date.substr(3, 2)) || !AllDigits(date.substr(6))) return std::nullopt;
    int month = std::atoi(std::string(date.substr(0, 2)).c_str()) - 1;
    int day = std::atoi(std::string(date.substr(3, 2)).c_str());
    int year = std::atoi(std::string(date.substr(6)).c_str());
    // Two-digit years turn at 70: 26 becomes 2026, 69 becomes 2069 and 70 becomes 1970. A date
    // with a four-digit year is longer and stays as it is.
    if (date.size() == 8) year += year < 70 ? 2000 : 1900;
    if (month < 0 || month > 11 || day < 1 || day > 31) return std::nullopt;
    if (time.size() < 5 || time[2] != ':') return std::nullopt;
    int hour = std::atoi(std::string(time.substr(0, 2)).c_str());
    const int minute = std::atoi(std::string(time.substr(3, 2)).c_str());
    const std::string suffix = Lower(time.substr(5));
    // 01:42PM becomes 13:42, 12:05PM stays at 12 and 12:05AM becomes 0:05. Without a suffix the
    // hour is taken as it stands.
    if (suffix == "pm" && hour < 12) hour += 12;
    if (suffix == "am" && hour == 12) hour = 0;
    FtpListEntry entry;
    const std::string_view what = tokens[2].text;
    if (what == "<DIR>") {
        entry.directory = true;
    } else if (!ParseNumber(what, entry.size)) {
        return std::nullopt;
    }
    size_t pos = tokens[2].end;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    entry.name = std::string(line.substr(pos));
    if (entry.name.empty()) return std::nullopt;
    entry.modified = Utc(year, month, day, hour, minute, 0);
    return entry;
}

} // namespace

// The first blank ends the facts, so the name may itself hold blanks and semicolons:
// "type=file;size=12; a b.txt" names "a b.txt".
std::optional<FtpListEntry> FtpListingParser::ParseMlsdLine(std::string_view line)
{
    const size_t space = line.find(' ');
    if (space == std::string_view::npos || space + 1 >= line.size()) return std::nullopt;
    FtpListEntry entry;
    entry.name = std::string(line.substr(space + 1));
    std::string_view facts = line.substr(0, space);
    bool typed = false;
    while (!facts.empty()) {
        const size_t semi = facts.find(';');
        const std::string_view fact = facts.substr(0, semi);
        facts = semi == std::string_view::npos ? std::string_view() : facts.substr(semi + 1);
        // The first '=' splits the fact, so a value such as "OS.unix=slink:/x" keeps its own.
        const size_t eq = fact.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string key = Lower(fact.substr(0, eq));
        const std::string_view value = fact.substr(eq + 1);
        if (key == "type") {
            const std::string type = Lower(value);
            typed = true;
            // These two describe the listed folder itself and its parent, not something inside it.
            if (type == "cdir" || type == "pdir") return std::nullopt;
            entry.directory = type == "dir";
            // "OS.unix=slink:target" and the like: a link.
            entry.link = type.rfind("os.unix=slink", 0) == 0 || type.rfind("os.unix=symlink", 0) == 0;
        } else if (key == "size") {
            // A size that is no number leaves 0.
            ParseNumber(value, entry.size);
        } else if (key == "modify" && value.size() >= 14 && AllDigits(value.substr(0, 14))) {
            // Fourteen digits run from the year to the second; a fraction after them is dropped.
            const std::string v(value.substr(0, 14));
            entry.modified = Utc(std::atoi(v.substr(0, 4).c_str()), std::atoi(v.substr(4, 2).c_str()) - 1,
                                 std::atoi(v.substr(6, 2).c_str()), std::atoi(v.substr(8, 2).c_str()),
                                 std::atoi(v.substr(10, 2).c_str()), std::atoi(v.substr(12, 2).c_str()));
        } else if (key == "unix.mode" && !value.empty() && value.size() <= 6) {
            char* end = nullptr;
            const std::string v(value);
            // The mode is octal text: "0644" gives 420. Text with other characters stops before
            // the end and leaves -1.
            const long mode = std::strtol(v.c_str(), &end, 8);
            if (end && *end == 0) entry.unixMode = int(mode & 07777);
        }
    }
    // A line without a type fact is no entry, which keeps stray text out of the result.
    if (!typed || entry.name == "." || entry.name == "..") return std::nullopt;
    return entry;
}

// DOS lines open with the digits of a date, Unix lines with a type character, so one look at the
// first character is enough.
std::optional<FtpListEntry> FtpListingParser::ParseListLine(std::string_view line, std::time_t now)
{
    if (line.empty()) return std::nullopt;
    if (std::isdigit(static_cast<unsigned char>(line[0]))) return ParseDos(line);
    return ParseUnix(line, now);
}

std::vector<FtpListEntry> FtpListingParser::Parse(std::string_view listing, bool mlsd, std::time_t now)
{
    std::vector<FtpListEntry> entries;
    size_t pos = 0;
    while (pos < listing.size()) {
        size_t end = listing.find('\n', pos);
        if (end == std::string_view::npos) end = listing.size();
        std::string_view line = listing.substr(pos, end - pos);
        // After a last line without LF this lies past the end and stops the loop.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto entry = mlsd ? ParseMlsdLine(line) : ParseListLine(line, now);
        // ParseListLine lets "." and ".." through, so they are dropped here for both formats.
        if (entry && entry->name != "." && entry->name != "..") entries.push_back(std::move(*entry));
    }
    return entries;
}

// The whole name must match, byte by byte, so '?' stands for one byte, not for one UTF-8
// character.
bool FtpListingParser::Matches(std::string_view pattern, std::string_view name)
{
    // Iterative wildcard match with one backtrack point for the last '*'.
    size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star first takes nothing; mark remembers where in the name it began.
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // On a mismatch the star takes one more byte and the rest of the pattern starts again.
            // For "*.txt" and "a.b.txt" the ".b" attempt fails at 'b', and the star grows until it
            // holds "a.b".
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}
