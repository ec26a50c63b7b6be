/*
 * Formats UTF-16 text in three ways: printf-style conversions, numbered message inserts and
 * strftime-style time fields. For the first two, a conversion is parsed into a Conversion record,
 * its argument is fetched through a reader, and an Emit function appends the padded result to a
 * string. The reader is a template parameter, so the same emitting code serves a va_list and a
 * single pointer-sized slot. Time expansion walks its own format but borrows the integer emitter
 * for its numbers. The C entry points at the end build the whole text first and then copy it into
 * the caller's buffer, each with its own rule for text that does not fit.
 */
#include "platform/base/format.h"

#include "platform/base/utf.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vesk {
namespace {

// Size modifiers as the Windows runtime reads them.
enum class Size { None, Char, Short, Long32, Long64, Pointer, LongDouble, Wide };

// Filled by ParseConversion, or by hand for bare inserts and time fields, and then read by the
// Emit functions.
struct Conversion {
    bool left = false;   // '-'
    bool plus = false;   // '+'
    bool space = false;  // ' '
    bool alt = false;    // '#'
    bool zero = false;   // '0'
    // Not negative once parsed: a negative '*' width is turned into the left flag and its
    // magnitude.
    int width = 0;
    int precision = -1;  // -1: none given
    Size size = Size::None;
    char16_t type = 0;
};

// Argument sources: the va_list of a printf call, or the one pointer-sized
// slot of a message insert.
class VaReader {
public:
    // Works on a copy, so the caller's va_list is not advanced. The copy has to be ended exactly
    // once, which is why the class cannot be copied.
    explicit VaReader(va_list args) { va_copy(ap_, args); }
    ~VaReader() { va_end(ap_); }
    VaReader(const VaReader&) = delete;
    VaReader& operator=(const VaReader&) = delete;

    // Each read moves on to the next argument, so reads must happen in format order. Arguments of
    // type char and short arrive promoted to int and are fetched here too.
    int Int() { return va_arg(ap_, int); }
    std::int64_t Int64() { return va_arg(ap_, long long); }
    std::intptr_t Pointer() { return va_arg(ap_, std::intptr_t); }
    const void* Address() { return va_arg(ap_, const void*); }
    // `long double` is `double` in the Windows model, so %Lf reads a double.
    double Real() { return va_arg(ap_, double); }

private:
    va_list ap_;
};

// Offers the same methods as VaReader, so the Emit templates accept either. Nothing advances here:
// every read looks at the same slot.
class SlotReader {
public:
    explicit SlotReader(DWORD_PTR slot) : slot_(slot) {}
    // Keeps the low 32 bits and reinterprets them as signed, so a slot holding 0xFFFFFFFF reads as
    // -1.
    int Int() { return static_cast<int>(static_cast<std::uint32_t>(slot_)); }
    std::int64_t Int64() { return static_cast<std::int64_t>(slot_); }
    std::intptr_t Pointer() { return static_cast<std::intptr_t>(slot_); }
    const void* Address() { return reinterpret_cast<const void*>(slot_); }
    // Message inserts carry no floating-point values.
    double Real() { return 0; }

private:
    DWORD_PTR slot_;
};

void Pad(std::u16string& out, int count, char16_t fill)
{
    // A negative count would become a huge size_t in the cast, so it is filtered out together with
    // zero.
    if (count > 0) out.append(static_cast<std::size_t>(count), fill);
}

// Places `body` (with its sign or prefix) in the field width.
void EmitField(std::u16string& out, const Conversion& conv, std::u16string_view prefix,
               std::u16string_view body, bool zeroPadAllowed)
{
    // The prefix counts towards the width. With width 6, prefix "-" and body "42", len is 3 and
    // pad is 3, giving "   -42", "-42   " when left-aligned or "-00042" when zero-padded.
    const int len = static_cast<int>(prefix.size() + body.size());
    const int pad = conv.width > len ? conv.width - len : 0;
    // Tested first, so '-' overrides '0' when both flags are given.
    if (conv.left) {
        out.append(prefix);
        out.append(body);
        Pad(out, pad, u' ');
    } else if (conv.zero && zeroPadAllowed) {
        // The sign or "0x" must come before the zeros; otherwise -42 would come out as "000-42".
        out.append(prefix);
        Pad(out, pad, u'0');
        out.append(body);
    } else {
        Pad(out, pad, u' ');
        out.append(prefix);
        out.append(body);
    }
}

// Takes the sign apart from the magnitude, so that the most negative 64-bit value can be shown as
// well. Digits are produced lowest first into a buffer and then appended in reverse.
void EmitInteger(std::u16string& out, const Conversion& conv, std::uint64_t magnitude, bool negative,
                 bool isSigned)
{
    unsigned base = 10;
    const char* digitsOf = "0123456789abcdef";
    switch (conv.type) {
    case u'o': base = 8; break;
    case u'x': base = 16; break;
    case u'X': base = 16; digitsOf = "0123456789ABCDEF"; break;
    case u'p': base = 16; digitsOf = "0123456789ABCDEF"; break;
    default: break;
    }
    // Large enough for any base used here: a 64-bit value needs at most 22 octal digits.
    char16_t buf[72];
    int n = 0;
    for (std::uint64_t v = magnitude; v != 0; v /= base) buf[n++] = static_cast<char16_t>(digitsOf[v % base]);
    std::u16string digits;
    // The loop above yields no digits for zero. The default minimum of 1 then gives "0", while an
    // explicit precision of 0 leaves the digits empty.
    const int minDigits = conv.precision >= 0 ? conv.precision : 1;
    // Precision is a minimum digit count: 42 with precision 5 has n = 2, so three zeros go first,
    // giving "00042".
    if (n < minDigits) digits.append(static_cast<std::size_t>(minDigits - n), u'0');
    while (n > 0) digits.push_back(buf[--n]);
    // Runs after the precision zeros, so a number that already starts with 0 gets no second one.
    // The value 8 becomes "010", and zero with precision 0 becomes "0".
    if (conv.alt && base == 8 && (digits.empty() || digits[0] != u'0')) digits.insert(digits.begin(), u'0');

    std::u16string prefix;
    if (isSigned) {
        if (negative) prefix = u"-";
        else if (conv.plus) prefix = u"+";
        else if (conv.space) prefix = u" ";
    }
    // Zero gets no "0x", so "%#x" of 0 prints plain "0".
    if (conv.alt && magnitude != 0 && (conv.type == u'x' || conv.type == u'X'))
        prefix += conv.type == u'x' ? u"0x" : u"0X";
    // A precision turns off zero padding, as in C.
    EmitField(out, conv, prefix, digits, conv.precision < 0);
}

void EmitText(std::u16string& out, const Conversion& conv, std::u16string_view text)
{
    // For text, precision is a maximum length in UTF-16 units; the width is applied to what
    // remains after the cut.
    if (conv.precision >= 0 && text.size() > static_cast<std::size_t>(conv.precision))
        text = text.substr(0, static_cast<std::size_t>(conv.precision));
    // The Windows runtime honours '0' for strings and characters too.
    EmitField(out, conv, {}, text, true);
}

// Rebuilds an equivalent narrow format and leaves the digits to snprintf. Width and precision are
// passed as '*' arguments, so the format stays at most ten characters plus the NUL whatever their
// values.
void EmitReal(std::u16string& out, const Conversion& conv, double value)
{
    char fmt[32];
    int n = 0;
    fmt[n++] = '%';
    if (conv.left) fmt[n++] = '-';
    if (conv.plus) fmt[n++] = '+';
    if (conv.space) fmt[n++] = ' ';
    if (conv.alt) fmt[n++] = '#';
    if (conv.zero) fmt[n++] = '0';
    fmt[n++] = '*';
    fmt[n++] = '.';
    fmt[n++] = '*';
    fmt[n++] = static_cast<char>(conv.type);
    fmt[n] = 0;
    // The rebuilt format contains ".*" in every case, so a missing precision has to be replaced by
    // a number.
    const int precision = conv.precision >= 0 ? conv.precision : 6;
    char small[128];
    int len = std::snprintf(small, sizeof small, fmt, conv.width, precision, value);
    if (len < 0) return;
    // The returned length leaves out the NUL, so a result of exactly 128 characters does not fit
    // and takes the second path.
    if (static_cast<std::size_t>(len) < sizeof small) {
        out.append(small, small + len);
        return;
    }
    // Wide fields or large values can exceed the stack buffer. The first call has already reported
    // the exact length, so one retry with room for the NUL is enough.
    std::vector<char> big(static_cast<std::size_t>(len) + 1);
    std::snprintf(big.data(), big.size(), fmt, conv.width, precision, value);
    out.append(big.data(), big.data() + len);
}

// Converts a narrow argument to UTF-16. The returned view points into `storage`, which the caller
// must keep alive while using it.
std::u16string_view NarrowArgument(const char* s, const Conversion& conv, std::u16string& storage)
{
    std::size_t n = 0;
    // Only as many bytes as could be shown are read: the argument need not
    // be terminated when a precision limits it.
    const std::size_t limit = conv.precision >= 0 ? static_cast<std::size_t>(conv.precision) : SIZE_MAX;
    while (n < limit && s[n]) ++n;
    // The precision has limited the bytes read here; EmitText applies it again to the converted
    // UTF-16 units.
    storage = AnsiToWide(std::string_view(s, n));
    return storage;
}

template <typename Reader>
void EmitString(std::u16string& out, const Conversion& conv, bool wide, Reader& reader)
{
    const void* p = reader.Address();
    // A null pointer prints as text instead of being read. The precision still applies, so "%.3s"
    // gives "(nu".
    if (!p) {
        EmitText(out, conv, u"(null)");
        return;
    }
    if (wide) {
        // Wide text is viewed in place without a copy. As with narrow text, no unit past the
        // precision is read, so a limited argument needs no terminator.
        const char16_t* s = static_cast<const char16_t*>(p);
        std::size_t n = 0;
        const std::size_t limit = conv.precision >= 0 ? static_cast<std::size_t>(conv.precision) : SIZE_MAX;
        while (n < limit && s[n]) ++n;
        EmitText(out, conv, std::u16string_view(s, n));
    } else {
        std::u16string storage;
        EmitText(out, conv, NarrowArgument(static_cast<const char*>(p), conv, storage));
    }
}

template <typename Reader>
void EmitChar(std::u16string& out, const Conversion& conv, bool wide, Reader& reader)
{
    const int value = reader.Int();
    Conversion plain = conv;
    // A precision would cut the character in EmitText: "%.0c" would print nothing.
    plain.precision = -1;
    if (wide) {
        const char16_t c = static_cast<char16_t>(value);
        // The explicit length of 1 lets a zero character through as a real unit in the output.
        EmitText(out, plain, std::u16string_view(&c, 1));
    } else {
        const char c = static_cast<char>(value);
        EmitText(out, plain, AnsiToWide(std::string_view(&c, 1)));
    }
}

// Reads one integer argument of the conv's size and emits it.
template <typename Reader>
void EmitIntegerArgument(std::u16string& out, const Conversion& conv, Reader& reader)
{
    // Both s and u are set from the one argument read. The conversion type then decides which is
    // used, since the same bits mean different numbers: 255 with 'hh' is -1 as signed and 255 as
    // unsigned.
    const bool isSigned = conv.type == u'd' || conv.type == u'i';
    std::int64_t s = 0;
    std::uint64_t u = 0;
    switch (conv.size) {
    case Size::Long64:
        s = reader.Int64();
        u = static_cast<std::uint64_t>(s);
        break;
    case Size::Pointer:
        s = reader.Pointer();
        u = static_cast<std::uintptr_t>(s);
        break;
    // The value arrives as an int and is cut to its low byte, with or without sign extension.
    case Size::Char: {
        const int v = reader.Int();
        s = static_cast<signed char>(v);
        u = static_cast<unsigned char>(v);
        break;
    }
    case Size::Short: {
        const int v = reader.Int();
        s = static_cast<short>(v);
        u = static_cast<unsigned short>(v);
        break;
    }
    // Covers no modifier, 'l', 'I32' and 'w', all read as 32 bits because long has 32 bits on
    // Windows.
    default: {
        const int v = reader.Int();
        s = v;
        // Going through unsigned int stops sign extension: -1 with "%x" gives "ffffffff", not
        // sixteen f's.
        u = static_cast<unsigned int>(v);
        break;
    }
    }
    if (isSigned) {
        const bool negative = s < 0;
        // Negating in unsigned arithmetic is defined even for INT64_MIN, whose magnitude 2^63 does
        // not fit in a signed 64-bit integer.
        const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(s) : static_cast<std::uint64_t>(s);
        EmitInteger(out, conv, magnitude, negative, true);
    } else {
        EmitInteger(out, conv, u, false, false);
    }
}

// Parses flags, width, precision and size after '%'. `p` is left on the
// conversion character. Width and precision given as '*' come from `star`.
template <typename StarSource>
const char16_t* ParseConversion(const char16_t* p, Conversion& conv, StarSource&& star)
{
    // Flags may come in any order and repeat. A leading '0' is taken here as a flag, so "%08d"
    // yields zero padding and width 8.
    for (;; ++p) {
        if (*p == u'-') conv.left = true;
        else if (*p == u'+') conv.plus = true;
        else if (*p == u' ') conv.space = true;
        else if (*p == u'#') conv.alt = true;
        else if (*p == u'0') conv.zero = true;
        else break;
    }
    if (*p == u'*') {
        int w = star();
        if (w < 0) {
            conv.left = true;
            // Negating INT32_MIN would overflow int, so it is replaced by the largest width.
            w = w == INT32_MIN ? INT32_MAX : -w;
        }
        conv.width = w;
        ++p;
    } else {
        while (*p >= u'0' && *p <= u'9') {
            // Growth stops once the width reaches 100000000, so the largest possible result is
            // 999999999, which fits an int. Further digits are still consumed, so they are not
            // mistaken for the conversion character.
            if (conv.width < 100000000) conv.width = conv.width * 10 + (*p - u'0');
            ++p;
        }
    }
    if (*p == u'.') {
        ++p;
        // A lone '.' means precision 0, which differs from the -1 of a missing precision.
        conv.precision = 0;
        if (*p == u'*') {
            const int prec = star();
            // A negative '*' precision counts as not given, so defaults and zero padding apply
            // again.
            conv.precision = prec < 0 ? -1 : prec;
            ++p;
        } else {
            while (*p >= u'0' && *p <= u'9') {
                if (conv.precision < 100000000) conv.precision = conv.precision * 10 + (*p - u'0');
                ++p;
            }
        }
    }
    switch (*p) {
    case u'h':
        ++p;
        if (*p == u'h') { conv.size = Size::Char; ++p; }
        else conv.size = Size::Short;
        break;
    // A single 'l' stays 32 bits wide for integers, while 'll' means 64. For 'C' and 'S' it
    // selects wide text.
    case u'l':
        ++p;
        if (*p == u'l') { conv.size = Size::Long64; ++p; }
        else conv.size = Size::Long32;
        break;
    case u'q':
    case u'L':
        // L is long double for reals and 64 bits for integers.
        conv.size = *p == u'L' ? Size::LongDouble : Size::Long64;
        ++p;
        break;
    case u'w':
        conv.size = Size::Wide;
        ++p;
        break;
    case u'z':
    case u't':
    case u'j':
        conv.size = Size::Pointer;
        ++p;
        break;
    case u'I':
        // p[2] is looked at only when p[1] matched, so a format ending right after 'I' is not read
        // past its NUL.
        if (p[1] == u'6' && p[2] == u'4') { conv.size = Size::Long64; p += 3; }
        else if (p[1] == u'3' && p[2] == u'2') { conv.size = Size::Long32; p += 3; }
        else { conv.size = Size::Pointer; ++p; }
        break;
    default:
        break;
    }
    // This may be the NUL when the format ends early; FormatWith tests for that before emitting.
    conv.type = *p;
    return p;
}

// Emits one conversion whose conv is parsed. Returns false for %n.
template <typename Reader>
bool EmitConversion(std::u16string& out, Conversion& conv, Reader& reader)
{
    switch (conv.type) {
    case u'd':
    case u'i':
    case u'u':
    case u'o':
    case u'x':
    case u'X':
        // 'L' was parsed before the type was known. For integers it means 64 bits, so it is
        // settled here before the argument is read.
        if (conv.size == Size::LongDouble) conv.size = Size::Long64;
        EmitIntegerArgument(out, conv, reader);
        return true;
    case u'p': {
        Conversion pointer = conv;
        // The precision forces all digits, 16 with 64-bit pointers, so 0x1A2B prints as
        // "0000000000001A2B".
        pointer.precision = 2 * static_cast<int>(sizeof(void*));
        pointer.alt = false;
        EmitInteger(out, pointer, static_cast<std::uintptr_t>(reader.Pointer()), false, false);
        return true;
    }
    case u'c':
    case u'C': {
        // In these wide formats 'c' is wide unless 'h' is given, and 'C' is narrow unless 'l' or
        // 'w' is given. Strings below follow the same rule.
        const bool wide = conv.type == u'c' ? conv.size != Size::Short
                                            : (conv.size == Size::Long32 || conv.size == Size::Wide);
        EmitChar(out, conv, wide, reader);
        return true;
    }
    case u's':
    case u'S': {
        const bool wide = conv.type == u's' ? conv.size != Size::Short
                                            : (conv.size == Size::Long32 || conv.size == Size::Wide);
        EmitString(out, conv, wide, reader);
        return true;
    }
    case u'e':
    case u'E':
    case u'f':
    case u'F':
    case u'g':
    case u'G':
    case u'a':
    case u'A':
        EmitReal(out, conv, reader.Real());
        return true;
    // Refused before any argument is read, so nothing is written through a caller's pointer; the
    // printf functions then fail as a whole.
    case u'n':
        return false;
    default:
        // An unknown conversion character is copied as it stands.
        out.push_back(conv.type);
        return true;
    }
}

// Each branch leaves p on the last character it used, and the loop's ++p steps past it. Returns
// false only when a conversion is refused.
bool FormatWith(std::u16string& out, const char16_t* format, VaReader& reader)
{
    for (const char16_t* p = format; *p; ++p) {
        if (*p != u'%') {
            // Plain text is appended one run at a time. For "ab%d", p stops on 'b' and two units
            // are copied.
            const char16_t* run = p;
            while (p[1] && p[1] != u'%') ++p;
            out.append(run, static_cast<std::size_t>(p - run + 1));
            continue;
        }
        ++p;
        // A '%' at the very end is dropped without an error. Leaving the loop here matters,
        // because its ++p would otherwise step past the NUL.
        if (*p == 0) break;
        if (*p == u'%') {
            out.push_back(u'%');
            continue;
        }
        Conversion conv;
        p = ParseConversion(p, conv, [&reader] { return reader.Int(); });
        // An unfinished conversion such as "%5" also ends the text quietly, keeping what was
        // written so far.
        if (*p == 0) break;
        if (!EmitConversion(out, conv, reader)) return false;
    }
    return true;
}

} // namespace

// Narrow text is taken as UTF-8 throughout, whatever the system code page.
std::u16string AnsiToWide(std::string_view narrow)
{
    return Utf8ToUtf16(narrow);
}

// On failure `out` is empty and errno is EINVAL, so callers do not see half-formatted text.
bool TryFormatV(std::u16string& out, const char16_t* format, va_list args)
{
    out.clear();
    if (!format) {
        errno = EINVAL;
        return false;
    }
    VaReader reader(args);
    if (!FormatWith(out, format, reader)) {
        out.clear();
        errno = EINVAL;
        return false;
    }
    return true;
}

// Failure returns an empty string, which the result alone cannot tell from text that is really
// empty. Use TryFormatV where that matters.
std::u16string FormatV(const char16_t* format, va_list args)
{
    std::u16string out;
    TryFormatV(out, format, args);
    return out;
}


// ---------------------------------------------------------------------------
// Message inserts

namespace {

// Reads an insert number (1..99) at p; 0 when there is none.
int InsertNumber(const char16_t*& p)
{
    // On success p is left after the digits, and on 0 it does not move. At most two digits are
    // taken, so "%123" is insert 12 followed by the text "3".
    if (*p < u'1' || *p > u'9') return 0;
    int n = *p++ - u'0';
    if (*p >= u'0' && *p <= u'9') n = n * 10 + (*p++ - u'0');
    return n;
}

// The highest insert number a format refers to.
int HighestInsert(const char16_t* format)
{
    // Tells FormatMessageInsertsV how many arguments to fetch. For "%1 %3" it returns 3, because
    // insert 2 has to be read to get to insert 3.
    int highest = 0;
    for (const char16_t* p = format; *p; ++p) {
        if (*p != u'%') continue;
        ++p;
        if (*p == 0) break;
        // "%0" ends the message, so inserts after it do not count.
        if (*p == u'0') break;
        // For "%%1" p is on the second '%', so no number is found and the loop moves on to '1' as
        // plain text.
        const int n = InsertNumber(p);
        if (n == 0) continue; // an escaped character: skip it
        if (n > highest) highest = n;
        // Back to the last digit, since the loop's ++p would otherwise skip the character after
        // the number.
        --p;
    }
    return highest;
}

} // namespace

// Insert %1 uses args[0]. Inserts may appear in any order and more than once. On failure `out` is
// emptied and the last error is set.
bool FormatMessageInserts(std::u16string& out, const char16_t* format, const DWORD_PTR* args,
                          std::size_t count)
{
    out.clear();
    if (!format) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    for (const char16_t* p = format; *p; ++p) {
        if (*p != u'%') {
            out.push_back(*p);
            continue;
        }
        ++p;
        switch (*p) {
        case 0:
            return true;
        // Ends the message successfully at once; the rest of the format is dropped.
        case u'0':
            return true;
        case u'n':
            out += u"\r\n";
            continue;
        case u'r':
            out.push_back(u'\r');
            continue;
        case u't':
            out.push_back(u'\t');
            continue;
        default:
            break;
        }
        const int n = InsertNumber(p);
        if (n == 0) {
            // "% ", "%.", "%!", "%%" and anything else: the character itself.
            out.push_back(*p);
            continue;
        }
        // Checked before args[n - 1] is read, so an insert without an argument fails the whole
        // message.
        if (static_cast<std::size_t>(n) > count || !args) {
            out.clear();
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        Conversion conv;
        if (*p == u'!') {
            const char16_t* end = p + 1;
            while (*end && *end != u'!') ++end;
            if (*end == 0) {
                out.clear();
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
            // Width and precision from further inserts ('*') are not read:
            // a '*' counts as no width.
            const char16_t* type = ParseConversion(p + 1, conv, [] { return 0; });
            // The conversion character must sit right before the closing '!'. "%1!04d!" passes,
            // while "%1!!" and "%1!dx!" fail. Refusing 'n' here means EmitConversion below cannot
            // return false.
            if (type != end - 1 || conv.type == u'n') {
                out.clear();
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
            p = end;
        } else {
            // A bare insert such as "%1" is a wide string. p already stands after the number, so
            // it goes back one for the loop's ++p.
            conv.type = u's';
            --p;
        }
        SlotReader reader(args[n - 1]);
        EmitConversion(out, conv, reader);
    }
    return true;
}

// Fetches every argument up front, because inserts can refer to them out of order while a va_list
// reads forwards only. The caller must pass a pointer-sized argument for each number up to the
// highest insert.
bool FormatMessageInsertsV(std::u16string& out, const char16_t* format, va_list args)
{
    // Must come before HighestInsert, which reads the format.
    if (!format) {
        out.clear();
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::vector<DWORD_PTR> slots(static_cast<std::size_t>(HighestInsert(format)));
    va_list ap;
    va_copy(ap, args);
    for (auto& slot : slots) slot = va_arg(ap, DWORD_PTR);
    va_end(ap);
    return FormatMessageInserts(out, format, slots.data(), slots.size());
}

// ---------------------------------------------------------------------------
// Time

namespace {

// Indexed by tm_wday, where Sunday is 0; the month table is indexed by tm_mon, where January is 0.
const char16_t* const kDayNames[] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday",
                                     u"Thursday", u"Friday", u"Saturday"};
const char16_t* const kMonthNames[] = {u"January", u"February", u"March", u"April",
                                       u"May", u"June", u"July", u"August",
                                       u"September", u"October", u"November", u"December"};

// `digits` is a minimum, not a limit: 7 with 2 digits gives "07", or "7" without leading zeros,
// and 123 stays "123". A minus sign takes up one place of the width.
void AppendNumber(std::u16string& out, long long value, int digits, bool noLeadingZeros)
{
    Conversion conv;
    conv.type = u'd';
    if (!noLeadingZeros) {
        conv.zero = true;
        conv.width = digits;
    }
    const bool negative = value < 0;
    EmitInteger(out, conv, negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value),
                negative, true);
}

// Needs a name of at least three characters, which the shortest entry, "May", just meets.
std::u16string_view Abbrev(const char16_t* name) { return std::u16string_view(name, 3); }

// ISO 8601 week-based year and week of `tm`.
void IsoWeek(const std::tm& tm, int& isoYear, int& week)
{
    // A week belongs to the year that holds its Thursday. Friday 1 January 2021 has wday 4 and
    // yday 0, so thursday is -1. Adding the 366 days of 2020 gives 365, and 365 / 7 + 1 is week 53
    // of 2020.
    const int wday = (tm.tm_wday + 6) % 7; // Monday = 0
    int year = tm.tm_year + 1900;
    int yday = tm.tm_yday;
    auto isLeap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    // Day of the year of this week's Thursday.
    int thursday = yday - wday + 3;
    if (thursday < 0) {
        --year;
        thursday += isLeap(year) ? 366 : 365;
    } else {
        const int days = isLeap(year) ? 366 : 365;
        // The last days of December can fall in week 1 of the next year. Tuesday 31 December 2024
        // gives 365 - 1 + 3 = 367, less 366 days is 1, so it is week 1 of 2025.
        if (thursday >= days) {
            thursday -= days;
            ++year;
        }
    }
    isoYear = year;
    week = thursday / 7 + 1;
}

bool ExpandTime(std::u16string& out, const char16_t* format, const std::tm& tm, int depth);

// Appends one time field, where `alt` is the '#' flag: it drops leading zeros or picks the long
// form of 'c' and 'x'. Composite fields call back into ExpandTime with a format of simpler fields.
// Returns false for an unknown letter.
bool ExpandConversion(std::u16string& out, char16_t c, bool alt, const std::tm& tm, int depth)
{
    // Out-of-range values fall back to the first entry, so the name tables are not indexed outside
    // their bounds.
    const int wday = tm.tm_wday >= 0 && tm.tm_wday < 7 ? tm.tm_wday : 0;
    const int mon = tm.tm_mon >= 0 && tm.tm_mon < 12 ? tm.tm_mon : 0;
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    switch (c) {
    case u'a': out += Abbrev(kDayNames[wday]); return true;
    case u'A': out += kDayNames[wday]; return true;
    case u'b':
    case u'h': out += Abbrev(kMonthNames[mon]); return true;
    case u'B': out += kMonthNames[mon]; return true;
    case u'c':
        return ExpandTime(out, alt ? u"%A, %B %d, %Y %H:%M:%S" : u"%m/%d/%y %H:%M:%S", tm, depth);
    case u'x':
        return ExpandTime(out, alt ? u"%A, %B %d, %Y" : u"%m/%d/%y", tm, depth);
    case u'X':
    case u'T': return ExpandTime(out, u"%H:%M:%S", tm, depth);
    case u'D': return ExpandTime(out, u"%m/%d/%y", tm, depth);
    case u'F': return ExpandTime(out, u"%Y-%m-%d", tm, depth);
    case u'R': return ExpandTime(out, u"%H:%M", tm, depth);
    case u'r': return ExpandTime(out, u"%I:%M:%S %p", tm, depth);
    case u'C': AppendNumber(out, (tm.tm_year + 1900) / 100, 2, alt); return true;
    case u'd': AppendNumber(out, tm.tm_mday, 2, alt); return true;
    case u'e':
        if (alt) AppendNumber(out, tm.tm_mday, 2, true);
        else {
            // Pads with a space rather than a zero: day 5 gives " 5".
            if (tm.tm_mday < 10) out.push_back(u' ');
            AppendNumber(out, tm.tm_mday, 1, true);
        }
        return true;
    case u'H': AppendNumber(out, tm.tm_hour, 2, alt); return true;
    case u'I': AppendNumber(out, hour12, 2, alt); return true;
    case u'j': AppendNumber(out, tm.tm_yday + 1, 3, alt); return true;
    case u'm': AppendNumber(out, tm.tm_mon + 1, 2, alt); return true;
    case u'M': AppendNumber(out, tm.tm_min, 2, alt); return true;
    case u'S': AppendNumber(out, tm.tm_sec, 2, alt); return true;
    case u'p': out += tm.tm_hour < 12 ? u"AM" : u"PM"; return true;
    case u'u': AppendNumber(out, wday == 0 ? 7 : wday, 1, true); return true;
    case u'w': AppendNumber(out, wday, 1, true); return true;
    // Weeks start on Sunday, and days before the first Sunday are week 0. If 1 January is a
    // Saturday, (0 + 7 - 6) / 7 is 0; if it is a Sunday, 7 / 7 is 1.
    case u'U': AppendNumber(out, (tm.tm_yday + 7 - wday) / 7, 2, alt); return true;
    // The same count with Monday as the first day, so wday is shifted to make Monday 0.
    case u'W': AppendNumber(out, (tm.tm_yday + 7 - (wday + 6) % 7) / 7, 2, alt); return true;
    case u'g':
    case u'G':
    case u'V': {
        // The ISO year can differ from the calendar year: for 1 January 2021 'G' gives 2020 and
        // 'Y' gives 2021.
        int isoYear = 0, week = 0;
        IsoWeek(tm, isoYear, week);
        if (c == u'V') AppendNumber(out, week, 2, alt);
        else if (c == u'G') AppendNumber(out, isoYear, 4, alt);
        else AppendNumber(out, isoYear % 100, 2, alt);
        return true;
    }
    case u'y': AppendNumber(out, (tm.tm_year + 1900) % 100, 2, alt); return true;
    case u'Y': AppendNumber(out, tm.tm_year + 1900, 4, alt); return true;
    case u'z': {
        // The offset is in seconds. For 19800 this gives 330 minutes, then 330 / 60 * 100 + 330 %
        // 60 = 530, shown as "+0530". The sign is written separately so that it does not use up
        // one of the four digits.
        long off = tm.tm_gmtoff / 60;
        out.push_back(off < 0 ? u'-' : u'+');
        if (off < 0) off = -off;
        AppendNumber(out, off / 60 * 100 + off % 60, 4, false);
        return true;
    }
    case u'Z':
        if (tm.tm_zone) out += AnsiToWide(tm.tm_zone);
        return true;
    case u'n': out.push_back(u'\n'); return true;
    case u't': out.push_back(u'\t'); return true;
    case u'%': out.push_back(u'%'); return true;
    default: return false;
    }
}

bool ExpandTime(std::u16string& out, const char16_t* format, const std::tm& tm, int depth)
{
    // Bounds the recursion with ExpandConversion. The built-in composite formats nest one level
    // deep, so they stay under the limit.
    if (depth > 2) return false;
    for (const char16_t* p = format; *p; ++p) {
        if (*p != u'%') {
            out.push_back(*p);
            continue;
        }
        ++p;
        bool alt = false;
        if (*p == u'#') {
            alt = true;
            ++p;
        }
        // Unlike the printf parser, a '%' at the end of a time format is an error. The NUL test
        // comes first, so the terminator is not treated as a field letter.
        if (*p == 0 || !ExpandConversion(out, *p, alt, tm, depth + 1)) return false;
    }
    return true;
}

} // namespace

// A bad field discards what was already expanded and sets errno, so the output is either complete
// or empty.
bool FormatTime(std::u16string& out, const char16_t* format, const std::tm& tm)
{
    out.clear();
    if (!format || !ExpandTime(out, format, tm, 0)) {
        out.clear();
        errno = EINVAL;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The C entry points

namespace detail {

std::u16string FormatArgs(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::u16string out = FormatV(format, args);
    va_end(args);
    return out;
}

namespace {
// Cuts the text to fit, terminates it and returns the count without the NUL. `room` must be at
// least 1, because room - 1 would wrap around at zero.
int CopyOut(LPWSTR buffer, std::size_t room, const std::u16string& text)
{
    const std::size_t n = text.size() < room - 1 ? text.size() : room - 1;
    std::memcpy(buffer, text.data(), n * sizeof(char16_t));
    buffer[n] = 0;
    return static_cast<int>(n);
}
} // namespace

int wsprintfArgs(LPWSTR buffer, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = wvsprintf(buffer, format, args);
    va_end(args);
    return n;
}

int swprintfArgs(LPWSTR buffer, std::size_t count, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = vswprintf(buffer, count, format, args);
    va_end(args);
    return n;
}

int snwprintfArgs(LPWSTR buffer, std::size_t count, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = _vsnwprintf(buffer, count, format, args);
    va_end(args);
    return n;
}

} // namespace detail
} // namespace vesk

// The buffer's real size is not known here, so the caller must provide up to 1024 characters.
// Longer text is cut to 1023 and that count is returned, not an error.
int wvsprintf(LPWSTR buffer, LPCWSTR format, va_list args)
{
    constexpr std::size_t kLimit = 1024; // characters, the NUL included
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    std::u16string text;
    if (!vesk::TryFormatV(text, format, args)) {
        buffer[0] = 0;
        return -1;
    }
    return vesk::detail::CopyOut(buffer, kLimit, text);
}

// Text that does not fit is still stored cut and terminated, but the result is -1. With count 4,
// "hello" leaves "hel" in the buffer.
int vswprintf(LPWSTR buffer, std::size_t count, LPCWSTR format, va_list args)
{
    if (!buffer || count == 0) {
        errno = EINVAL;
        return -1;
    }
    std::u16string text;
    if (!vesk::TryFormatV(text, format, args)) {
        buffer[0] = 0;
        return -1;
    }
    const int n = vesk::detail::CopyOut(buffer, count, text);
    return static_cast<std::size_t>(n) == text.size() ? n : -1;
}

// Formats before looking at the buffer, because a null buffer with count 0 asks for the length
// needed.
int _vsnwprintf(LPWSTR buffer, std::size_t count, LPCWSTR format, va_list args)
{
    std::u16string text;
    if (!vesk::TryFormatV(text, format, args)) {
        if (buffer && count > 0) buffer[0] = 0;
        return -1;
    }
    if (!buffer) {
        if (count == 0) return static_cast<int>(text.size());
        errno = EINVAL;
        return -1;
    }
    // An exact fit gets no NUL: "hello" with count 5 fills the buffer and returns 5. Callers must
    // not assume that a non-negative result means terminated text.
    if (text.size() <= count) {
        std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
        if (text.size() < count) buffer[text.size()] = 0;
        return static_cast<int>(text.size());
    }
    // Text that is too long fills all `count` characters, again without a NUL, and only the -1
    // tells the caller it was cut.
    std::memcpy(buffer, text.data(), count * sizeof(char16_t));
    return -1;
}
