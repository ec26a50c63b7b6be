/*
 * Converts text between UTF-16 and narrow code pages, and answers questions about those pages and
 * about whether a buffer looks like UTF-16. A public call turns the page number into a row of one
 * constant table and checks that the page can be converted. Decode or Encode then picks a
 * converter by the row's kind: a lookup table, the UTF-8 helpers or iconv. Converters write into a
 * sink that keeps counting past the end of the buffer, so size queries and short buffers share one
 * path. Page state is process-wide and built once; iconv descriptors belong to one thread.
 */
#include "platform/base/codepage.h"

#include "platform/base/utf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <clocale>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>
#include <langinfo.h>
#include <locale.h>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

// iconv is asked for UTF-16LE and reads and writes char16_t arrays directly, with no byte swap; on
// a big-endian machine every unit would come out reversed.
static_assert(std::endian::native == std::endian::little, "UTF-16LE is the in-memory form of WCHAR text");

namespace vesk {
namespace {

// Selects the converter: Sbcs goes through lookup tables, Dbcs and Utf7 through iconv, Utf8
// through utf.h. Utf16 pages can be described but both conversion calls refuse them.
enum class Kind { Sbcs, Dbcs, Utf7, Utf8, Utf16 };

// One row of kPages. A row's position there is also the index of its PageState, so pass rows by
// reference or pointer and never copy one.
struct PageDef {
    UINT cp;
    const char* charset;  // iconv name; null for pages converted without iconv
    Kind kind;
    const char* description;
    std::array<BYTE, 4> lead;  // lead-byte ranges as pairs, 0 ends the list
    char16_t unicodeDefault;   // what an undecodable byte becomes
    bool c1Controls;           // undefined bytes 0x80-0x9F decode to U+0080-U+009F
    bool listed;               // offered by EnumSystemCodePages
};

// Sorted by number: EnumSystemCodePages reports them in this order.
const PageDef kPages[] = {
    {437, "IBM437", Kind::Sbcs, "OEM - United States", {}, u'?', false, true},
    {850, "IBM850", Kind::Sbcs, "OEM - Multilingual Latin I", {}, u'?', false, true},
    {874, "CP874", Kind::Sbcs, "ANSI/OEM - Thai", {}, u'?', true, true},
    {932, "CP932", Kind::Dbcs, "ANSI/OEM - Japanese Shift-JIS", {0x81, 0x9F, 0xE0, 0xFC}, 0x30FB, false, true},
    {936, "CP936", Kind::Dbcs, "ANSI/OEM - Simplified Chinese GBK", {0x81, 0xFE}, u'?', false, true},
    {949, "CP949", Kind::Dbcs, "ANSI/OEM - Korean", {0x81, 0xFE}, u'?', false, true},
    {950, "CP950", Kind::Dbcs, "ANSI/OEM - Traditional Chinese Big5", {0x81, 0xFE}, u'?', false, true},
    {1200, nullptr, Kind::Utf16, "Unicode", {}, 0xFFFD, false, false},
    {1201, nullptr, Kind::Utf16, "Unicode - Big-Endian", {}, 0xFFFD, false, false},
    {1250, "CP1250", Kind::Sbcs, "ANSI - Central Europe", {}, u'?', true, true},
    {1251, "CP1251", Kind::Sbcs, "ANSI - Cyrillic", {}, u'?', true, true},
    {1252, "CP1252", Kind::Sbcs, "ANSI - Latin I", {}, u'?', true, true},
    {1253, "CP1253", Kind::Sbcs, "ANSI - Greek", {}, u'?', true, true},
    {1254, "CP1254", Kind::Sbcs, "ANSI - Turkish", {}, u'?', true, true},
    {1255, "CP1255", Kind::Sbcs, "ANSI - Hebrew", {}, u'?', true, true},
    {1256, "CP1256", Kind::Sbcs, "ANSI - Arabic", {}, u'?', true, true},
    {1257, "CP1257", Kind::Sbcs, "ANSI - Baltic", {}, u'?', true, true},
    {1258, "CP1258", Kind::Sbcs, "ANSI/OEM - Viet Nam", {}, u'?', true, true},
    {20127, "US-ASCII", Kind::Sbcs, "US-ASCII", {}, u'?', false, true},
    {28591, "ISO-8859-1", Kind::Sbcs, "ISO 8859-1 Latin I", {}, u'?', false, true},
    {28592, "ISO-8859-2", Kind::Sbcs, "ISO 8859-2 Central Europe", {}, u'?', false, true},
    {28593, "ISO-8859-3", Kind::Sbcs, "ISO 8859-3 Latin 3", {}, u'?', false, true},
    {28594, "ISO-8859-4", Kind::Sbcs, "ISO 8859-4 Baltic", {}, u'?', false, true},
    {28595, "ISO-8859-5", Kind::Sbcs, "ISO 8859-5 Cyrillic", {}, u'?', false, true},
    {28596, "ISO-8859-6", Kind::Sbcs, "ISO 8859-6 Arabic", {}, u'?', false, true},
    {28597, "ISO-8859-7", Kind::Sbcs, "ISO 8859-7 Greek", {}, u'?', false, true},
    {28598, "ISO-8859-8", Kind::Sbcs, "ISO 8859-8 Hebrew: Visual Ordering", {}, u'?', false, true},
    {28599, "ISO-8859-9", Kind::Sbcs, "ISO 8859-9 Latin 5", {}, u'?', false, true},
    {28603, "ISO-8859-13", Kind::Sbcs, "ISO 8859-13 Latin 7", {}, u'?', false, true},
    {28605, "ISO-8859-15", Kind::Sbcs, "ISO 8859-15 Latin 9", {}, u'?', false, true},
    {65000, "UTF-7", Kind::Utf7, "UTF-7", {}, 0xFFFD, false, true},
    {65001, nullptr, Kind::Utf8, "UTF-8", {}, 0xFFFD, false, true},
};
constexpr std::size_t kPageCount = sizeof(kPages) / sizeof(kPages[0]);

constexpr char kDefaultByte = '?';

// ---------------------------------------------------------------------------
// Which code page the process locale uses.

// The charset of the environment's locale, for a process still running in
// the "C" locale (it never called setlocale).
UINT EnvironmentCodePage()
{
    // Worked out once per process, so later changes to the environment are not seen. The first
    // variable that is set and not empty decides, even when its charset turns out to be unknown
    // (0). For example "de_DE.ISO-8859-15@euro" loses "@euro", and the part after the dot gives
    // 28605.
    static const UINT cp = [] {
        const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
        for (const char* n : names) {
            const char* v = std::getenv(n);
            if (!v || !*v) continue;
            std::string value(v);
            const auto at = value.find('@');
            // The modifier has to go before the charset is cut out, or it would become part of the
            // charset's name.
            if (at != std::string::npos) value.resize(at);
            const auto dot = value.find('.');
            if (dot != std::string::npos) return CodePageFromCharset(value.c_str() + dot + 1);
            // No charset in the name, as in "de_DE": the C library is asked through a temporary
            // locale object, which leaves the process locale alone. It gets the full value,
            // because a modifier can change the charset.
            if (locale_t loc = newlocale(LC_CTYPE_MASK, v, locale_t(0))) {
                const UINT r = CodePageFromCharset(nl_langinfo_l(CODESET, loc));
                freelocale(loc);
                return r;
            }
            // The locale is not installed. Variables of lower rank are not tried, since this one
            // overrides them.
            return 0u;
        }
        return 0u;
    }();
    return cp;
}

// Evaluated anew on each call, so the answer follows a later setlocale; only the environment's
// part is remembered.
UINT ProcessCodePage()
{
    // A null locale name only asks for the current setting and changes nothing.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    UINT cp = 0;
    if (current && std::strcmp(current, "C") != 0 && std::strcmp(current, "POSIX") != 0)
        cp = CodePageFromCharset(nl_langinfo(CODESET));
    else
        cp = EnvironmentCodePage();
    // A plain ASCII locale (or one we cannot name) reads and writes UTF-8,
    // the only narrow encoding that loses nothing.
    return cp && cp != 20127 ? cp : CP_UTF8;
}

// Resolves the pseudo numbers, then does a lower-bound search, which needs kPages sorted by
// number. For 1252 it probes rows 16, 8, 12, 10 and 11 and ends at row 11. Null when no row has
// the number.
const PageDef* FindPage(UINT cp)
{
    if (cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP) cp = ProcessCodePage();
    std::size_t lo = 0, hi = kPageCount;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (kPages[mid].cp < cp) lo = mid + 1;
        else hi = mid;
    }
    // The search ends at the first row not below `cp`: 1259 lands on 20127 and fails the
    // comparison, and a number above 65001 ends one past the last row.
    return lo < kPageCount && kPages[lo].cp == cp ? &kPages[lo] : nullptr;
}

// Valid only for a reference into kPages itself; the address of a copy would give a meaningless
// index.
std::size_t PageIndex(const PageDef& p) { return static_cast<std::size_t>(&p - kPages); }

// ---------------------------------------------------------------------------
// iconv descriptors, one set per thread: a descriptor carries conversion state
// and must not be used by two threads at once.
class IconvCache {
public:
    // Runs when the owning thread ends. Entries whose open failed hold -1, which must not reach
    // iconv_close.
    ~IconvCache()
    {
        for (auto& e : entries_)
            if (e.cd != iconv_t(-1)) iconv_close(e.cd);
    }

    // A reset descriptor, or (iconv_t)-1 when iconv lacks the page.
    iconv_t Get(const PageDef& p, bool toWide)
    {
        // Each page and direction has its own entry. A failed open is remembered as well, so this
        // thread does not try that page again.
        for (auto& e : entries_) {
            if (e.cp == p.cp && e.toWide == toWide) {
                // Drops whatever state the last conversion left, for instance an open base64 run
                // of UTF-7 text whose decoding stopped early.
                if (e.cd != iconv_t(-1)) iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
                return e.cd;
            }
        }
        // iconv_open takes the target first. Naming the byte order explicitly keeps iconv from
        // putting a byte order mark before the text.
        const iconv_t cd = toWide ? iconv_open("UTF-16LE", p.charset) : iconv_open(p.charset, "UTF-16LE");
        entries_.push_back({p.cp, toWide, cd});
        return cd;
    }

private:
    struct Entry { UINT cp; bool toWide; iconv_t cd; };
    std::vector<Entry> entries_;
};

IconvCache& ThreadIconv()
{
    thread_local IconvCache cache;
    return cache;
}

// ---------------------------------------------------------------------------
// Single-byte pages: a table each way, built on first use.
struct SbcsTable {
    // An undefined byte holds the page's default character here, so lenient decoding can look up
    // any byte without testing `defined`.
    char16_t toWide[256];
    bool defined[256];
    // The stored values run from 1 to 256, one more than a byte can hold, hence the 16-bit
    // entries.
    std::unique_ptr<std::uint16_t[]> fromWide;  // byte + 1 per BMP unit; 0 = no byte
};

// Whether iconv knows a page is settled once; a single-byte page's tables
// are built when it first converts (128 KB each, so not for every page that
// EnumSystemCodePages merely lists).
struct PageState {
    // The two flags are separate so that asking whether a page exists does not build its tables.
    std::once_flag once;
    bool available = false;
    std::once_flag tableOnce;
    std::unique_ptr<SbcsTable> sbcs;
};

// Entry i belongs to kPages[i].
PageState g_states[kPageCount];

// Decodes each of the 256 bytes on its own through iconv and then inverts the result. When the
// open fails `sbcs` stays null, and because the call runs once, Table answers null from then on.
void BuildSbcs(const PageDef& p, PageState& st)
{
    const iconv_t cd = iconv_open("UTF-16LE", p.charset);
    if (cd == iconv_t(-1)) return;
    auto t = std::make_unique<SbcsTable>();
    // make_unique zeroes the array, which marks each unit as having no byte until the last loop
    // fills in those that do.
    t->fromWide = std::make_unique<std::uint16_t[]>(0x10000);
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char16_t out[4];
        char* ip = &in;
        size_t il = 1;
        char* op = reinterpret_cast<char*>(out);
        size_t ol = sizeof out;
        // Each byte starts from a clean state, so a letter held back for the previous byte cannot
        // show up in this one's result.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const size_t r = iconv(cd, &ip, &il, &op, &ol);
        // Passing no input but an output buffer flushes what iconv holds. Without it a base letter
        // waiting for a possible accent would yield no unit and count as undefined.
        if (r != size_t(-1)) iconv(cd, nullptr, nullptr, &op, &ol);  // pages that hold back a base letter
        const size_t units = (sizeof out - ol) / 2;
        // Only a byte that gives exactly one unit fits the table; DecodeSbcs relies on one unit
        // per byte.
        if (r != size_t(-1) && units == 1) {
            t->toWide[b] = out[0];
            t->defined[b] = true;
        } else if (p.c1Controls && b >= 0x80 && b <= 0x9F) {
            // If iconv has no character for byte 0x81 of page 1252, it becomes U+0081 and counts
            // as defined: strict decoding accepts it, and encoding U+0081 gives the byte back.
            t->toWide[b] = static_cast<char16_t>(b);
            t->defined[b] = true;
        } else {
            // Stays out of the reverse table, so encoding the default character never produces
            // this undefined byte.
            t->toWide[b] = p.unicodeDefault;
            t->defined[b] = false;
        }
    }
    iconv_close(cd);
    // Lower bytes first win when two bytes decode to the same character.
    for (int b = 255; b >= 0; --b)
        if (t->defined[b]) t->fromWide[t->toWide[b]] = static_cast<std::uint16_t>(b + 1);
    st.sbcs = std::move(t);
}

// Settles once per process whether the page can be converted. The UTF-8 and UTF-16 rows have no
// iconv name and are available as they are; the others are tested by opening a descriptor and
// closing it again.
PageState& State(const PageDef& p)
{
    PageState& st = g_states[PageIndex(p)];
    std::call_once(st.once, [&] {
        switch (p.kind) {
        case Kind::Utf8:
        case Kind::Utf16: st.available = true; break;
        case Kind::Sbcs:
        case Kind::Dbcs:
        case Kind::Utf7: {
            const iconv_t cd = iconv_open("UTF-16LE", p.charset);
            if (cd != iconv_t(-1)) {
                iconv_close(cd);
                st.available = true;
            }
            break;
        }
        }
    });
    return st;
}

// The tables of a single-byte page; null when iconv could not be opened.
const SbcsTable* Table(const PageDef& p)
{
    // call_once makes concurrent first users wait for one build. The table is not changed
    // afterwards, so readers need no lock.
    PageState& st = g_states[PageIndex(p)];
    std::call_once(st.tableOnce, [&] { BuildSbcs(p, st); });
    return st.sbcs.get();
}

// A usable page for `cp` (resolving CP_ACP and friends), or null.
const PageDef* UsablePage(UINT cp)
{
    // Null covers both a number missing from kPages and a page that iconv does not offer; callers
    // report the two alike.
    const PageDef* p = FindPage(cp);
    return p && State(*p).available ? p : nullptr;
}

bool IsLead(const PageDef& p, BYTE b)
{
    // Walks the range pairs until a zero or the end of the array. For page 932, 0xE3 misses
    // 0x81-0x9F and matches 0xE0-0xFC, while 0xA5 falls between them and is no lead byte.
    for (std::size_t k = 0; k + 1 < p.lead.size() && p.lead[k]; k += 2)
        if (b >= p.lead[k] && b <= p.lead[k + 1]) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Output sinks: write what fits, count everything. Conversion may stop once
// a caller-given buffer has overflowed, because the call fails anyway.
template <class Unit>
struct Sink {
    // Null for a size query: nothing is written, `cap` has no effect and only `n` grows.
    Unit* buf;
    std::size_t cap;
    // Units produced so far, not units stored; it may pass `cap`, and that is how an overflow is
    // noticed.
    std::size_t n = 0;

    void Put(const Unit* s, std::size_t k)
    {
        // With cap 4 and n 3, putting 3 units copies one and raises n to 6. The n < cap test also
        // keeps cap - n from wrapping around.
        if (buf && n < cap) std::memcpy(buf + n, s, std::min(k, cap - n) * sizeof(Unit));
        n += k;
    }
    void Put(Unit u) { Put(&u, 1); }
    // Never true for a size query, so such a call runs through the whole input and gets the full
    // count.
    bool Overflowed() const { return buf && n > cap; }
};
using WideSink = Sink<char16_t>;
using NarrowSink = Sink<char>;

// ---------------------------------------------------------------------------
// Decoding. Each returns false only when `strict` and the input is invalid.

bool DecodeSbcs(const SbcsTable& t, const unsigned char* in, std::size_t n, WideSink& out, bool strict)
{
    // The whole input is checked before anything is written, so a strict failure leaves the buffer
    // untouched.
    if (strict)
        for (std::size_t i = 0; i < n; ++i)
            if (!t.defined[in[i]]) return false;
    // Each byte gives exactly one unit, so a size query needs no lookups.
    if (!out.buf) {
        out.n += n;
        return true;
    }
    const std::size_t room = out.n < out.cap ? out.cap - out.n : 0;
    const std::size_t k = std::min(n, room);
    char16_t* d = out.buf + out.n;
    for (std::size_t i = 0; i < k; ++i) d[i] = t.toWide[in[i]];
    // Counts the units that did not fit too; the caller sees the overflow from this.
    out.n += n;
    return true;
}

// UTF-8 both ways: ASCII runs copy unit by unit (they are most of any source
// file); the runs between go through utf.h. A non-ASCII run holds whole
// sequences, as an ASCII unit always ends one, valid or not, so converting
// runs apart changes nothing.
template <class In, class Out, class Valid, class Convert>
bool ConvertUtf8Runs(const In* in, std::size_t n, Sink<Out>& out, bool strict, Valid valid, Convert convert)
{
    // Where char is signed, a byte such as 0xC3 is negative and would pass as ASCII without the
    // conversion to unsigned.
    const auto ascii = [](In u) { return static_cast<std::make_unsigned_t<In>>(u) < 0x80; };
    std::size_t i = 0;
    // Each round takes one ASCII run and the non-ASCII run after it; either may be empty, but not
    // both, so the loop moves on. The UTF-8 bytes 61 C3 A9 count one unit for the first run and
    // one for the second.
    while (i < n && !out.Overflowed()) {
        std::size_t j = i;
        while (j < n && ascii(in[j])) ++j;
        if (j > i) {
            if (out.buf) {
                const std::size_t room = out.n < out.cap ? out.cap - out.n : 0;
                const std::size_t k = std::min(j - i, room);
                Out* d = out.buf + out.n;
                for (std::size_t x = 0; x < k; ++x) d[x] = static_cast<Out>(in[i + x]);
            }
            out.n += j - i;
            i = j;
        }
        while (j < n && !ascii(in[j])) ++j;
        if (j > i) {
            const std::basic_string_view<In> run(in + i, j - i);
            // Without `strict`, malformed text goes straight to the converter. A strict failure
            // can come after earlier runs were already written.
            if (strict && !valid(run)) return false;
            const auto converted = convert(run);
            out.Put(converted.data(), converted.size());
            i = j;
        }
    }
    return true;
}

bool DecodeUtf8(const char* in, std::size_t n, WideSink& out, bool strict)
{
    return ConvertUtf8Runs(in, n, out, strict, [](std::string_view r) { return IsValidUtf8(r); },
                           [](std::string_view r) { return Utf8ToUtf16(r); });
}

// Converts in chunks of up to 1024 units through a local buffer, so that the sink can count output
// that does not fit. iconv itself advances `ip` and lowers `il`. The descriptor must arrive
// freshly reset, as IconvCache::Get hands it out.
bool DecodeIconv(const PageDef& p, iconv_t cd, const char* in, std::size_t n, WideSink& out, bool strict)
{
    char16_t buf[1024];
    char* ip = const_cast<char*>(in);
    size_t il = n;
    while (il > 0 && !out.Overflowed()) {
        char* op = reinterpret_cast<char*>(buf);
        size_t ol = sizeof buf;
        const size_t r = iconv(cd, &ip, &il, &op, &ol);
        // Saved at once, before another call can change errno.
        const int err = errno;
        // Also needed after a failure: the buffer then holds what was converted ahead of the bad
        // byte.
        out.Put(buf, (sizeof buf - ol) / 2);
        // E2BIG only means that the local buffer is full; it has just been emptied into the sink,
        // so conversion goes on where it stopped.
        if (r != size_t(-1) || err == E2BIG) continue;
        // An invalid or truncated sequence becomes the page's default
        // character. A lead byte with a byte of the trail range after it is
        // one unassigned character; otherwise one byte goes and decoding
        // resumes at the next.
        if (strict) return false;
        out.Put(p.unicodeDefault);
        // On page 932, 0x81 0x20 drops only the 0x81 and the space is decoded next, as 0x20 is
        // below the trail range. A lead byte at the very end sees trail 0 and also drops one byte,
        // so the skip never runs past the input.
        std::size_t skip = 1;
        const auto trail = il >= 2 ? static_cast<unsigned char>(ip[1]) : 0;
        if (p.kind == Kind::Dbcs && IsLead(p, static_cast<unsigned char>(ip[0])) && trail >= 0x40 && trail != 0x7F)
            skip = 2;
        ip += skip;
        il -= skip;
        // Decoding resumes from the initial state, without remains of the broken sequence.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Input is used up, but iconv may still hold a character back; this flush brings it out.
    char* op = reinterpret_cast<char*>(buf);
    size_t ol = sizeof buf;
    iconv(cd, nullptr, nullptr, &op, &ol);
    out.Put(buf, (sizeof buf - ol) / 2);
    return true;
}

// 0, or the error the conversion fails with.
DWORD Decode(const PageDef& p, const char* in, std::size_t n, WideSink& out, bool strict)
{
    // Runs the converter for the page's kind. Converters report only valid or invalid, which
    // becomes ERROR_NO_UNICODE_TRANSLATION; a missing table or descriptor has its own error.
    bool valid = false;
    switch (p.kind) {
    case Kind::Sbcs: {
        const SbcsTable* table = Table(p);
        if (!table) return ERROR_NOT_ENOUGH_MEMORY;
        valid = DecodeSbcs(*table, reinterpret_cast<const unsigned char*>(in), n, out, strict);
        break;
    }
    case Kind::Utf8: valid = DecodeUtf8(in, n, out, strict); break;
    case Kind::Dbcs:
    case Kind::Utf7: {
        const iconv_t cd = ThreadIconv().Get(p, true);
        if (cd == iconv_t(-1)) return ERROR_NOT_ENOUGH_MEMORY;  // out of descriptors
        valid = DecodeIconv(p, cd, in, n, out, strict);
        break;
    }
    case Kind::Utf16: return ERROR_INVALID_PARAMETER;
    }
    return valid ? 0 : ERROR_NO_UNICODE_TRANSLATION;
}

// ---------------------------------------------------------------------------
// Encoding. `fallback` replaces what the page cannot hold; `used` records it.

struct Fallback {
    char bytes[2];
    // The bytes in use, 1 or 2; there is no terminating zero.
    std::size_t size;
    bool bestFit;  // try the plain letter under an accent or a compatibility form first
};

// The "best fit" of a character a page lacks: its compatibility
// decomposition's first character when all that follows it are accents
// ('Ā' -> 'A', fullwidth 'A' -> 'A'); 0 when there is none.
char16_t BestFitBase(char16_t c)
{
    // ASCII has nothing to strip, and a surrogate half is not a character by itself.
    if (c < 0x80 || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    UErrorCode status = U_ZERO_ERROR;
    // Fetched once. If ICU cannot supply it, every later call answers 0 and callers fall back to
    // the default character.
    static const UNormalizer2* nfkd = unorm2_getNFKDInstance(&status);
    if (!nfkd) return 0;
    UChar buf[32];
    // ICU functions do nothing when handed a status that already holds an error, so it is cleared
    // before the call.
    status = U_ZERO_ERROR;
    const int32_t n = unorm2_getDecomposition(nfkd, c, buf, 32, &status);
    // A negative count means no decomposition, and one longer than the buffer sets an error
    // status, so the loop below stays inside `buf`. The base must be a single unit to fit the
    // return type.
    if (U_FAILURE(status) || n <= 0 || U16_IS_SURROGATE(buf[0])) return 0;
    for (int32_t i = 1; i < n;) {
        UChar32 mark;
        // U16_NEXT advances `i` itself, by two for a surrogate pair. U+01D5 gives U and two
        // accents, so 'U' is returned; the ligature U+FB01 gives "fi", and the 'i' is no accent,
        // so the answer is 0.
        U16_NEXT(buf, i, n, mark);
        if (!(U_GET_GC_MASK(mark) & U_GC_MN_MASK)) return 0;
    }
    return buf[0];
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Tries the page's own byte, then the best fit, then the default character. Page 1252 has no
// U+0100, so it comes out as 'A' while best fit is on and as the default character otherwise.
void EncodeSbcs(const SbcsTable& t, const char16_t* in, std::size_t n, NarrowSink& out, const Fallback& fb,
                bool& used)
{
    for (std::size_t i = 0; i < n && !out.Overflowed(); ++i) {
        // Entries are byte + 1, so 0 means the page lacks the unit and byte 0 is still found, as
        // 1.
        const std::uint16_t b = t.fromWide[in[i]];
        if (b) {
            out.Put(static_cast<char>(b - 1));
            continue;
        }
        if (fb.bestFit) {
            if (const char16_t base = BestFitBase(in[i]); base && t.fromWide[base]) {
                // A best fit does not count as use of the default character, so `used` stays as it
                // was.
                out.Put(static_cast<char>(t.fromWide[base] - 1));
                continue;
            }
        }
        // A surrogate pair is one character and gets one default character.
        if (IsHighSurrogate(in[i]) && i + 1 < n && IsLowSurrogate(in[i + 1])) ++i;
        out.Put(fb.bytes, fb.size);
        used = true;
    }
}

bool EncodeUtf8(const char16_t* in, std::size_t n, NarrowSink& out, bool strict)
{
    return ConvertUtf8Runs(in, n, out, strict, [](std::u16string_view r) { return IsValidUtf16(r); },
                           [](std::u16string_view r) { return Utf16ToUtf8(r); });
}

// The counterpart of DecodeIconv for whole UTF-16 units: a chunk at a time, and on a unit the page
// lacks a best fit or the default character is written before going on behind it.
void EncodeIconv(iconv_t cd, const char16_t* in, std::size_t n, NarrowSink& out, const Fallback& fb, bool& used)
{
    char buf[2048];
    char* ip = reinterpret_cast<char*>(const_cast<char16_t*>(in));
    // iconv counts bytes, two for each unit.
    size_t il = n * 2;
    while (il > 0 && !out.Overflowed()) {
        char* op = buf;
        size_t ol = sizeof buf;
        const size_t r = iconv(cd, &ip, &il, &op, &ol);
        const int err = errno;
        out.Put(buf, sizeof buf - ol);
        if (r != size_t(-1) || err == E2BIG) continue;
        const char16_t* at = reinterpret_cast<const char16_t*>(ip);
        const std::size_t left = il / 2;
        std::size_t skip = 1;
        // iconv stops with `ip` at the character it could not convert; a pair is stepped over
        // whole, so it gets one replacement rather than two.
        if (left >= 2 && IsHighSurrogate(at[0]) && IsLowSurrogate(at[1])) skip = 2;
        if (il < 2) skip = 0;  // half a unit: cannot happen with whole units, but never loop
        // Only a single unit can have a best fit, and the base found must still prove to be in the
        // page, which the trial conversion below tests.
        char16_t base = fb.bestFit && skip == 1 ? BestFitBase(at[0]) : 0;
        char fitted[8];
        std::size_t fittedSize = 0;
        if (base) {
            char* bp = reinterpret_cast<char*>(&base);
            size_t bl = 2;
            char* fp = fitted;
            size_t fl = sizeof fitted;
            if (iconv(cd, &bp, &bl, &fp, &fl) != size_t(-1)) fittedSize = sizeof fitted - fl;
            // The trial used the descriptor of the main conversion, so it is reset before that
            // continues.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        if (fittedSize) {
            out.Put(fitted, fittedSize);
        } else {
            out.Put(fb.bytes, fb.size);
            used = true;
        }
        ip += skip * 2;
        // A skip of 0 clears `il`, which ends the loop.
        il -= skip ? skip * 2 : il;
    }
    char* op = buf;
    size_t ol = sizeof buf;
    // UTF-7 writes the last bits of an open base64 run only when flushed; without this the text
    // could end too early.
    iconv(cd, nullptr, nullptr, &op, &ol);
    out.Put(buf, sizeof buf - ol);
}

// Without a caller's character this is a single '?'. A second byte is taken only on a double-byte
// page whose lead ranges contain the first: on page 932 the bytes 0x81 0x48 are used together,
// while "#x" gives just '#'.
Fallback PageFallback(const PageDef& p, LPCSTR defaultChar)
{
    Fallback fb{{kDefaultByte, 0}, 1, true};
    if (!defaultChar) return fb;
    fb.bytes[0] = defaultChar[0];
    fb.size = 1;
    const auto b0 = static_cast<BYTE>(defaultChar[0]);
    if (p.kind == Kind::Dbcs && defaultChar[1]) {
        for (std::size_t k = 0; k + 1 < p.lead.size() && p.lead[k]; k += 2) {
            if (b0 >= p.lead[k] && b0 <= p.lead[k + 1]) {
                fb.bytes[1] = defaultChar[1];
                fb.size = 2;
            }
        }
    }
    return fb;
}

// UTF-7 cannot carry an unpaired surrogate; it travels as U+FFFD.
std::u16string WithoutLoneSurrogates(const char16_t* in, std::size_t n)
{
    // Works on a copy, as the caller's text is const, and keeps its length. D83D 0041 becomes FFFD
    // 0041, while the pair D83D DE00 stays.
    std::u16string s(in, n);
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The extra step passes the low half, which would otherwise be taken for a lone surrogate
        // in the next round.
        if (IsHighSurrogate(s[i]) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) ++i;
        else if (IsHighSurrogate(s[i]) || IsLowSurrogate(s[i])) s[i] = 0xFFFD;
    }
    return s;
}

// 0, or the error the conversion fails with.
DWORD Encode(const PageDef& p, const char16_t* in, std::size_t n, NarrowSink& out, const Fallback& fb, bool& used,
             bool strict)
{
    // `strict` matters only for UTF-8; WideCharToMultiByte refuses the flag behind it for other
    // kinds. `fb` and `used` have no part in the UTF-8 branch.
    switch (p.kind) {
    case Kind::Sbcs: {
        const SbcsTable* table = Table(p);
        if (!table) return ERROR_NOT_ENOUGH_MEMORY;
        EncodeSbcs(*table, in, n, out, fb, used);
        return 0;
    }
    case Kind::Utf8: return EncodeUtf8(in, n, out, strict) ? 0 : ERROR_NO_UNICODE_TRANSLATION;
    case Kind::Dbcs:
    case Kind::Utf7: {
        const iconv_t cd = ThreadIconv().Get(p, false);
        if (cd == iconv_t(-1)) return ERROR_NOT_ENOUGH_MEMORY;  // out of descriptors
        if (p.kind == Kind::Dbcs) {
            EncodeIconv(cd, in, n, out, fb, used);
        } else {
            // EncodeIconv reads this copy through a raw pointer, so it has to live until the call
            // returns.
            const std::u16string clean = WithoutLoneSurrogates(in, n);
            EncodeIconv(cd, clean.data(), clean.size(), out, fb, used);
        }
        return 0;
    }
    case Kind::Utf16: break;
    }
    return ERROR_INVALID_PARAMETER;
}


// The 0 serves both as the failed count of the conversions and as FALSE for the BOOL functions.
int Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

// Drops '-', '_' and spaces and raises a-z by hand, so the result does not depend on the locale.
// "Shift_JIS" becomes "SHIFTJIS" and "ANSI_X3.4-1968" becomes "ANSIX3.41968"; the names in the
// alias table must be written in this form.
std::string NormalisedCharset(const char* charset)
{
    std::string s;
    for (const char* c = charset; *c; ++c) {
        if (*c == '-' || *c == '_' || *c == ' ') continue;
        s += static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 32 : *c);
    }
    return s;
}

} // namespace

// Tries the fixed names first, then the numbered Windows and ISO families. 0 means the charset is
// unknown, and callers must check for it.
UINT CodePageFromCharset(const char* charset)
{
    if (!charset) return 0;
    const std::string s = NormalisedCharset(charset);
    struct Alias { const char* name; UINT cp; };
    static const Alias kAliases[] = {
        {"UTF8", 65001}, {"UTF7", 65000},
        {"ANSIX3.41968", 20127}, {"ASCII", 20127}, {"USASCII", 20127},
        {"SHIFTJIS", 932}, {"SJIS", 932}, {"CP932", 932}, {"WINDOWS31J", 932}, {"MS932", 932},
        {"GBK", 936}, {"GB2312", 936}, {"EUCCN", 936}, {"CP936", 936}, {"GB18030", 936},
        {"EUCKR", 949}, {"UHC", 949}, {"CP949", 949},
        {"BIG5", 950}, {"BIG5HKSCS", 950}, {"CP950", 950},
        {"TIS620", 874}, {"CP874", 874}, {"IBM437", 437}, {"CP437", 437}, {"IBM850", 850}, {"CP850", 850},
        {"ISO885913", 28603}, {"ISO885915", 28605},
    };
    for (const auto& a : kAliases)
        if (s == a.name) return a.cp;
    unsigned n = 0;
    // Catches anything after the number: sscanf returns 1 only if the name ends there, so
    // "CP1252X" returns 2 and is refused.
    char tail = 0;
    if ((std::sscanf(s.c_str(), "CP%u%c", &n, &tail) == 1 || std::sscanf(s.c_str(), "WINDOWS%u%c", &n, &tail) == 1)
        && n >= 1250 && n <= 1258)
        return n;
    // "ISO88595" gives 5 and so 28595. Parts 13 and 15 were matched as aliases above; "ISO885910"
    // reads as 10 and is refused.
    if (std::sscanf(s.c_str(), "ISO8859%u%c", &n, &tail) == 1 && n >= 1 && n <= 9) return 28590 + n;
    return 0;
}

} // namespace vesk

using namespace vesk;

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wideChar,
                        int cchWideChar)
{
    // -1 is the only negative length accepted, and an empty input is an error. Input and output
    // may not start at the same address, since writing would destroy text not yet read.
    if (!multiByte || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 || (!wideChar && cchWideChar)
        || (wideChar && static_cast<const void*>(multiByte) == static_cast<const void*>(wideChar)))
        return Fail(ERROR_INVALID_PARAMETER);
    const PageDef* page = UsablePage(codePage);
    if (!page || page->kind == Kind::Utf16) return Fail(ERROR_INVALID_PARAMETER);
    // Flags are checked per kind. Of those accepted here, MB_ERR_INVALID_CHARS is the one that
    // steers the decoding, by making it strict.
    DWORD allowed = MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
    if (page->kind == Kind::Utf8) allowed = MB_ERR_INVALID_CHARS;
    if (page->kind == Kind::Utf7) allowed = 0;
    if ((flags & ~allowed) || (flags & (MB_PRECOMPOSED | MB_COMPOSITE)) == (MB_PRECOMPOSED | MB_COMPOSITE))
        return Fail(ERROR_INVALID_FLAGS);

    // With -1 the terminating zero is part of the input, so it is converted and counted: "abc"
    // gives 4.
    const std::size_t n = cbMultiByte == -1 ? std::strlen(multiByte) + 1 : static_cast<std::size_t>(cbMultiByte);
    WideSink out{wideChar, static_cast<std::size_t>(cchWideChar)};
    if (const DWORD error = Decode(*page, multiByte, n, out, (flags & MB_ERR_INVALID_CHARS) != 0)) return Fail(error);
    // The buffer may already be filled up to its end when this fails.
    if (out.Overflowed()) return Fail(ERROR_INSUFFICIENT_BUFFER);
    // Reached with a count this large only where nothing overflowed, as in a size query; the int
    // result could not hold it.
    if (out.n > static_cast<std::size_t>(INT_MAX)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<int>(out.n);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int cchWideChar, LPSTR multiByte,
                        int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar)
{
    if (!wideChar || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 || (!multiByte && cbMultiByte)
        || (multiByte && static_cast<const void*>(multiByte) == static_cast<const void*>(wideChar)))
        return Fail(ERROR_INVALID_PARAMETER);
    const PageDef* page = UsablePage(codePage);
    if (!page || page->kind == Kind::Utf16) return Fail(ERROR_INVALID_PARAMETER);
    DWORD allowed = WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS;
    if (page->kind == Kind::Utf8 || page->kind == Kind::Utf7) {
        // Neither encoding uses a default character, so asking for one or for its use is an error
        // rather than ignored.
        if (defaultChar || usedDefaultChar) return Fail(ERROR_INVALID_PARAMETER);
        allowed = page->kind == Kind::Utf8 ? WC_ERR_INVALID_CHARS : 0;
    }
    if (flags & ~allowed) return Fail(ERROR_INVALID_FLAGS);

    const std::size_t n = cchWideChar == -1 ? StrLen16(wideChar) + 1 : static_cast<std::size_t>(cchWideChar);
    NarrowSink out{multiByte, static_cast<std::size_t>(cbMultiByte)};
    Fallback fallback = PageFallback(*page, defaultChar);
    // Replaces the setting from PageFallback: best fit is on unless the caller turns it off.
    fallback.bestFit = (flags & WC_NO_BEST_FIT_CHARS) == 0;
    bool used = false;
    if (const DWORD error =
            Encode(*page, wideChar, n, out, fallback, used, (flags & WC_ERR_INVALID_CHARS) != 0))
        return Fail(error);
    // Set before the size checks, so a call that fails for a short buffer writes it too; it then
    // covers only the text reached before the conversion stopped.
    if (usedDefaultChar) *usedDefaultChar = used ? TRUE : FALSE;
    if (out.Overflowed()) return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (out.n > static_cast<std::size_t>(INT_MAX)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<int>(out.n);
}

// The ANSI and OEM pages are the same here; both follow the process locale.
UINT GetACP() { return ProcessCodePage(); }

UINT GetOEMCP() { return ProcessCodePage(); }

// A page in the table that iconv lacks is not valid. 1200 and 1201 are valid although the
// conversion calls refuse them.
BOOL IsValidCodePage(UINT codePage)
{
    // The pseudo numbers name no page of their own.
    if (codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP) return FALSE;
    return UsablePage(codePage) ? TRUE : FALSE;
}

BOOL GetCPInfo(UINT codePage, LPCPINFO info)
{
    if (!info) return Fail(ERROR_INVALID_PARAMETER);
    CPINFOEX ex;
    // GetCPInfoEx has already set the last error when it fails.
    if (!GetCPInfoEx(codePage, 0, &ex)) return FALSE;
    info->MaxCharSize = ex.MaxCharSize;
    std::memcpy(info->DefaultChar, ex.DefaultChar, sizeof info->DefaultChar);
    std::memcpy(info->LeadByte, ex.LeadByte, sizeof info->LeadByte);
    return TRUE;
}

BOOL GetCPInfoEx(UINT codePage, DWORD flags, LPCPINFOEX info)
{
    if (!info) return Fail(ERROR_INVALID_PARAMETER);
    if (flags) return Fail(ERROR_INVALID_FLAGS);
    const PageDef* page = UsablePage(codePage);
    if (!page) return Fail(ERROR_INVALID_PARAMETER);
    // The zeros end the lead-byte list and terminate CodePageName, which is copied below without
    // its terminator.
    std::memset(info, 0, sizeof *info);
    switch (page->kind) {
    case Kind::Sbcs: info->MaxCharSize = 1; break;
    case Kind::Dbcs:
    case Kind::Utf16: info->MaxCharSize = 2; break;
    case Kind::Utf7: info->MaxCharSize = 5; break;
    case Kind::Utf8: info->MaxCharSize = 4; break;
    }
    info->DefaultChar[0] = kDefaultByte;
    for (std::size_t k = 0; k < page->lead.size(); ++k) info->LeadByte[k] = page->lead[k];
    info->UnicodeDefaultChar = page->unicodeDefault;
    // The real number, also when the caller asked with a pseudo number such as CP_ACP.
    info->CodePage = page->cp;
    char name[MAX_PATH];
    // The number is padded to five places, so page 437 reads "437   (OEM - United States)".
    std::snprintf(name, sizeof name, "%-5u (%s)", page->cp, page->description);
    for (std::size_t k = 0; name[k]; ++k) info->CodePageName[k] = static_cast<unsigned char>(name[k]);
    return TRUE;
}

// Calls `proc` for each listed page that iconv offers, in ascending order. Both accepted flags
// give the same list, and a callback that stops the enumeration early still leaves the result
// TRUE.
BOOL EnumSystemCodePages(CODEPAGE_ENUMPROC proc, DWORD flags)
{
    if (!proc) return Fail(ERROR_INVALID_PARAMETER);
    if (flags != CP_INSTALLED && flags != CP_SUPPORTED) return Fail(ERROR_INVALID_FLAGS);
    for (const PageDef& p : kPages) {
        if (!p.listed || !State(p).available) continue;
        // Lives on the stack for one round; a callback that wants to keep the number must copy it.
        WCHAR number[16];
        char digits[16];
        std::snprintf(digits, sizeof digits, "%u", p.cp);
        std::size_t k = 0;
        for (; digits[k]; ++k) number[k] = static_cast<WCHAR>(digits[k]);
        number[k] = 0;
        if (!proc(number)) break;
    }
    return TRUE;
}

// FALSE means either no lead byte or an unusable page; only the second sets the last error.
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar)
{
    const PageDef* page = UsablePage(codePage);
    if (!page) return Fail(ERROR_INVALID_PARAMETER);
    return IsLead(*page, testChar) ? TRUE : FALSE;
}

BOOL IsDBCSLeadByte(BYTE testChar) { return IsDBCSLeadByteEx(CP_ACP, testChar); }

// On entry `result` names the tests to run, and on return those that held; a null `result` asks
// for all of them. The evidence is gathered in one pass over the units, and the verdict is drawn
// from the requested tests alone.
BOOL IsTextUnicode(const void* buffer, int size, LPINT result)
{
    const int all = IS_TEXT_UNICODE_UNICODE_MASK | IS_TEXT_UNICODE_REVERSE_MASK
                    | IS_TEXT_UNICODE_NOT_UNICODE_MASK | IS_TEXT_UNICODE_NOT_ASCII_MASK;
    const int tests = result ? *result : all;
    if (!buffer || size < 2) {
        if (result) *result = size == 1 ? (tests & IS_TEXT_UNICODE_ODD_LENGTH) : 0;
        return FALSE;
    }
    const auto* p = static_cast<const unsigned char*>(buffer);
    const std::size_t units = static_cast<std::size_t>(size) / 2;
    int found = 0;
    if (size & 1) found |= IS_TEXT_UNICODE_ODD_LENGTH;

    // Units are put together from single bytes, so the buffer need not be aligned.
    const auto unit = [p](std::size_t i) { return static_cast<unsigned>(p[2 * i] | (p[2 * i + 1] << 8)); };
    const auto swapped = [p](std::size_t i) { return static_cast<unsigned>(p[2 * i + 1] | (p[2 * i] << 8)); };
    if (unit(0) == 0xFEFF) found |= IS_TEXT_UNICODE_SIGNATURE;
    if (unit(0) == 0xFFFE) found |= IS_TEXT_UNICODE_REVERSE_SIGNATURE;

    // A byte order mark is left out of the tests on the units that follow, where it would distort
    // the statistics.
    const std::size_t first = (found & (IS_TEXT_UNICODE_SIGNATURE | IS_TEXT_UNICODE_REVERSE_SIGNATURE)) ? 1 : 0;
    // A buffer holding just the mark starts with both false, so that an empty text does not pass
    // as all ASCII.
    bool ascii16 = first < units, reverseAscii16 = first < units;
    std::uint64_t lowMoves = 0, highMoves = 0;
    bool lowSeen[256] = {}, highSeen[256] = {};
    int lowKinds = 0, highKinds = 0;
    for (std::size_t i = first; i < units; ++i) {
        if (!lowSeen[p[2 * i]]) { lowSeen[p[2 * i]] = true; ++lowKinds; }
        if (!highSeen[p[2 * i + 1]]) { highSeen[p[2 * i + 1]] = true; ++highKinds; }
        const unsigned u = unit(i), r = swapped(i);
        if (u == 0 || u > 0xFF) ascii16 = false;
        if (r == 0 || r > 0xFF) reverseAscii16 = false;
        if (u == 0x000D || u == 0x000A || u == 0x0009 || u == 0x0020 || u == 0x3000) found |= IS_TEXT_UNICODE_CONTROLS;
        if (r == 0x000D || r == 0x000A || r == 0x0009 || r == 0x0020 || r == 0x3000)
            found |= IS_TEXT_UNICODE_REVERSE_CONTROLS;
        // 0x0A0D is what the narrow bytes CR LF look like when read as one unit, a sign of narrow
        // text.
        if (u == 0 || u == 0xFFFF || u == 0x0A0D || (u == 0xFFFE && i > 0)) found |= IS_TEXT_UNICODE_ILLEGAL_CHARS;
        if (i > first) {
            // Sums how far each byte moves from the same half of the previous unit; the 64-bit
            // sums cannot overflow for an int-sized buffer.
            lowMoves += static_cast<unsigned>(std::abs(int(p[2 * i]) - int(p[2 * i - 2])));
            highMoves += static_cast<unsigned>(std::abs(int(p[2 * i + 1]) - int(p[2 * i - 1])));
        }
    }
    if (ascii16) found |= IS_TEXT_UNICODE_ASCII16;
    if (reverseAscii16) found |= IS_TEXT_UNICODE_REVERSE_ASCII16;
    // Text in UTF-16 keeps its high bytes within a script's block while the
    // low bytes move with every letter; narrow text moves both alike.
    if (units - first >= 2) {
        // "Hello" in UTF-16LE moves its low bytes by 29+7+0+3 = 39 and its high bytes by 0, with 4
        // kinds of low byte against 1 of high, so both conditions hold.
        if (highMoves * 3 < lowMoves && highKinds * 2 <= lowKinds) found |= IS_TEXT_UNICODE_STATISTICS;
        if (lowMoves * 3 < highMoves && lowKinds * 2 <= highKinds) found |= IS_TEXT_UNICODE_REVERSE_STATISTICS;
    }
    for (int i = 0; i < size; ++i) {
        if (p[i] == 0) found |= IS_TEXT_UNICODE_NULL_BYTES;
    }
    if (tests & IS_TEXT_UNICODE_DBCS_LEADBYTE) {
        // Only the lead-byte ranges are needed, so the page is looked up without asking whether
        // iconv has it.
        const PageDef* acp = FindPage(CP_ACP);
        if (acp && acp->kind == Kind::Dbcs)
            for (int i = 0; i < size; ++i)
                if (IsLead(*acp, p[i])) found |= IS_TEXT_UNICODE_DBCS_LEADBYTE;
    }

    // Done before the verdict, so evidence the caller did not ask for cannot sway the answer.
    found &= tests;
    if (result) *result = found;
    // The order decides: a byte order mark outweighs everything, then any sign against Unicode
    // says no, and only then does one positive sign suffice.
    if (found & (IS_TEXT_UNICODE_SIGNATURE | IS_TEXT_UNICODE_REVERSE_SIGNATURE)) return TRUE;
    if (found & IS_TEXT_UNICODE_NOT_UNICODE_MASK) return FALSE;
    return (found & (IS_TEXT_UNICODE_UNICODE_MASK | IS_TEXT_UNICODE_REVERSE_MASK | IS_TEXT_UNICODE_NOT_ASCII_MASK))
               ? TRUE
               : FALSE;
}
