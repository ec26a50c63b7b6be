// The built-in functions of VBScript.
#include "platform/com/ComPtr.h"
#include "platform/com/comutil.h"
#include "platform/com/objbase.h"
#include "platform/com/vararith.h"
#include "platform/base/wintime.h"
#include "platform/script/vbscript/VbsInterpreter.h"
#include "platform/script/vbscript/VbsParser.h"
#include "platform/script/vbscript/VbsRuntimeObjects.h"

#include "platform/base/wstring.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

namespace vbs {

namespace {

// The seed a negative argument of Rnd gives: the same number always gives the
// same sequence. A number whose thousandfold is past the seed's range (or is
// no number) is folded from its bits: converting it would be undefined.
unsigned RndSeedOf(double d)
{
    const double scaled = std::fabs(d) * 1000;
    // Rnd(-1.5) seeds with 1500. NaN and infinity fail this comparison and so take the path below.
    if (scaled < 4294967296.0) return static_cast<unsigned>(scaled);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    // Folding the high half in lets the sign, the exponent and the top digits change the seed,
    // which the low 32 bits alone would lose.
    return static_cast<unsigned>(bits ^ (bits >> 32));
}

using Vals = std::vector<Value>;
using Fn = Value (*)(Interpreter&, Vals&);

// CallBuiltin checks the argument count against both limits before it calls fn, so a function may
// read its first minArgs values without a size test. An omitted argument, as in f(1, , 3), is
// counted too.
struct Builtin {
    int minArgs;
    int maxArgs;
    Fn fn;
};

// True both for an argument past the end of the list and for one left out in the middle, which
// arrives as VT_ERROR with DISP_E_PARAMNOTFOUND. Optional arguments are tested with this before
// they are converted.
bool Missing(const Vals& a, std::size_t i)
{
    return i >= a.size() || (a[i].vt == VT_ERROR && a[i].scode == DISP_E_PARAMNOTFOUND);
}

// Looks at the type tag alone; an object is not asked for its value.
bool IsNullV(const Value& v) { return v.vt == VT_NULL; }

// Case mapping through the layer (ICU underneath); the script library sees
// another ICU's headers, so it does not call ICU itself.
std::u16string Upper(std::u16string s)
{
    // The buffer call works in place on a given length, so the text keeps its size and may contain
    // null characters.
    if (!s.empty()) CharUpperBuff(s.data(), static_cast<DWORD>(s.size()));
    return s;
}
std::u16string Lower(std::u16string s)
{
    if (!s.empty()) CharLowerBuff(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

// Converts a length argument. Since negative values raise error 5 and Raise does not return,
// callers can cast the result to an unsigned size.
long Count(Interpreter& in, const Value& v)
{
    const long n = in.ToLong(v);
    if (n < 0) in.Raise(5);
    return n;
}

// Shared by the conversion functions and by the date functions. Null and arrays are refused with
// their own errors, 94 and 13, before the conversion; a failed conversion is raised from its
// HRESULT.
Value Coerce(Interpreter& in, Value v, VARTYPE vt)
{
    v = in.Deref(std::move(v));
    if (v.vt == VT_NULL) in.Raise(94);
    if (v.vt & VT_ARRAY) in.Raise(13);
    Value r;
    // VARIANT_ALPHABOOL makes a Boolean convert to a word such as True instead of to -1 or 0.
    HRESULT hr = VariantChangeTypeEx(&r, &v, in.Hooks().lcid, VARIANT_ALPHABOOL, vt);
    if (FAILED(hr)) in.RaiseHr(hr);
    return r;
}

// Returns the array inside v without copying it, so it stays owned by v and must not be freed or
// used after v. A null array pointer counts as no array and raises error 13.
SAFEARRAY* ArrayArg(Interpreter& in, const Value& v)
{
    if (!(v.vt & VT_ARRAY)) in.Raise(13);
    SAFEARRAY* sa = (v.vt & VT_BYREF) ? *v.pparray : v.parray;
    if (!sa) in.Raise(13);
    return sa;
}

// Moves the items into a new zero-based array and leaves them empty in the vector. No items give
// an array with upper bound -1, which is what Split returns for an empty text.
Value MakeArray(std::vector<Value>& items)
{
    SAFEARRAY* sa = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(items.size()));
    auto* data = static_cast<VARIANT*>(sa->pvData);
    // Detach hands over the content without a copy, so the array is now the one that frees it.
    for (std::size_t i = 0; i < items.size(); ++i) data[i] = items[i].Detach();
    Value r;
    r.vt = VT_ARRAY | VT_VARIANT;
    r.parray = sa;
    return r;
}

// Returns -1, 0 or 1 by comparing UTF-16 units. "a" against "B" gives 1 in binary mode, as 0x61 is
// above 0x42, and -1 in text mode, where "a" meets "b".
int CompareText(std::u16string_view a, std::u16string_view b, bool text)
{
    if (text) {
        const std::u16string x = Lower(std::u16string(a)), y = Lower(std::u16string(b));
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return a < b ? -1 : a > b ? 1 : 0;
}

// Returns a zero-based offset or npos. Lowering changes no lengths, so an offset found in the
// lowered copy is valid in the original text; Replace and Split cut the original at it.
std::size_t Find(std::u16string_view hay, std::u16string_view needle, std::size_t from, bool text)
{
    if (!text) return hay.find(needle, from);
    const std::u16string h = Lower(std::u16string(hay)), n = Lower(std::u16string(needle));
    return h.find(n, from);
}

// Splits a value into calendar fields. Null raises 94 in Coerce, and a date outside the calendar's
// range raises 5.
SYSTEMTIME DateParts(Interpreter& in, const Value& v)
{
    Value d = Coerce(in, v, VT_DATE);
    SYSTEMTIME st{};
    if (!VariantTimeToSystemTime(d.date, &st)) in.Raise(5);
    return st;
}

Value FromParts(Interpreter& in, int y, int m, int d, double time)
{
    // Months and days out of range roll over, as DateSerial does.
    y += (m - 1) / 12;
    // Month 14 of 2023 becomes index 1 of 2024, February. Month 0 gives -1, which the next lines
    // turn into December of the year before.
    m = (m - 1) % 12;
    if (m < 0) {
        m += 12;
        --y;
    }
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m + 1);
    st.wDay = 1;
    double base = 0;
    // The test uses the int y, not wYear: a year such as 67560 would wrap to 2024 in the 16-bit
    // field and pass unnoticed.
    if (y < 100 || y > 9999 || !SystemTimeToVariantTime(&st, &base)) in.Raise(5);
    // Days are added to the first of the month, so day 0 is the last day of the month before.
    double r = base + (d - 1);
    // In an OLE date the fraction counts away from zero. Six o'clock on day -1 is therefore -1.25,
    // not -0.75.
    if (r >= 0) r += time;
    else r -= time;
    return Value::Date(r);
}

// The counterpart of the rule in FromParts: both 1.25 and -1.25 give 0.25, six in the morning.
double TimeOf(double date) { return std::fabs(date - std::trunc(date)); }

// Formats the magnitude first and adds the sign last, so neither grouping nor zero removal has to
// deal with a minus.
std::u16string FormatFixed(double v, int digits, bool group, bool leadingZero, bool negParens)
{
    // The largest double has 309 digits before the point; with the point and the 99 decimals
    // FormatNumber allows, that is 409 characters.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", digits, std::fabs(v));
    std::string s = buf;
    // Turns "0.50" into ".50". A plain "0" is kept, because the test wants a point behind it.
    if (!leadingZero && s.size() > 1 && s[0] == '0' && s[1] == '.') s.erase(0, 1);
    if (group) {
        std::size_t dot = s.find('.');
        if (dot == std::string::npos) dot = s.size();
        std::string grouped;
        for (std::size_t k = 0; k < dot; ++k) {
            // A comma goes in where the digits left before the point are a multiple of three:
            // "1234567.80" has them at k = 1 and k = 4 and becomes "1,234,567.80".
            if (k && (dot - k) % 3 == 0) grouped += ',';
            grouped += s[k];
        }
        grouped.append(s, dot, std::string::npos);
        s = std::move(grouped);
    }
    bool negative = v < 0;
    if (negative) {
        // A negative number that rounds to nothing loses its sign: -0.001 with two digits is
        // "0.00", not "-0.00".
        bool allZero = true;
        for (char c : s)
            if (c >= '1' && c <= '9') allZero = false;
        if (allZero) negative = false;
    }
    if (negative) s = negParens ? "(" + s + ")" : "-" + s;
    return std::u16string(s.begin(), s.end());
}

// Built once, on first use. The keys are lower case, so lookups need a folded name. The lambdas
// capture nothing, which lets them be stored as plain function pointers.
const std::unordered_map<std::u16string, Builtin>& Table()
{
    static const std::unordered_map<std::u16string, Builtin> table = {
        // ---- strings
        {u"len", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             // Many of the string functions pass Null through in this way instead of converting it
             // to text.
             if (IsNullV(a[0])) return Value::Null();
             return Value::I4(static_cast<LONG>(in.ToText(a[0]).size()));
         }}},
        {u"left", {2, 2, [](Interpreter& in, Vals& a) -> Value {
             if (IsNullV(a[0])) return Value::Null();
             const std::u16string s = in.ToText(a[0]);
             // substr stops at the end of the text, so a count larger than the length returns the
             // whole text.
             return Value::Str(s.substr(0, static_cast<std::size_t>(Count(in, a[1]))));
         }}},
        {u"right", {2, 2, [](Interpreter& in, Vals& a) -> Value {
             if (IsNullV(a[0])) return Value::Null();
             const std::u16string s = in.ToText(a[0]);
             // Without this limit the subtraction in the next line would wrap around for a count
             // larger than the text.
             const std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(Count(in, a[1])));
             return Value::Str(s.substr(s.size() - n));
         }}},
        {u"mid", {2, 3, [](Interpreter& in, Vals& a) -> Value {
             if (IsNullV(a[0])) return Value::Null();
             const std::u16string s = in.ToText(a[0]);
             const long start = in.ToLong(a[1]);
             if (start < 1) in.Raise(5);
             // Must come before substr, which throws for an offset past the end. Mid("abc", 9) is
             // an empty text, not an error.
             if (static_cast<std::size_t>(start) > s.size()) return Value::Str(u"");
             std::size_t n = std::u16string::npos;
             if (!Missing(a, 2)) n = static_cast<std::size_t>(Count(in, a[2]));
             // Script positions start at 1 and offsets at 0: Mid("abcdef", 2, 3) takes 3 units
             // from offset 1, "bcd".
             return Value::Str(s.substr(static_cast<std::size_t>(start - 1), n));
         }}},
        {u"instr", {2, 4, [](Interpreter& in, Vals& a) -> Value {
             // InStr([start,] s1, s2[, compare])
             std::size_t k = 0;
             long start = 1;
             // The optional start comes first, so the argument count decides the meaning: with two
             // arguments both are texts, with three or more the first is the start and k moves the
             // texts by one. A comparison mode therefore needs all four.
             if (a.size() >= 3) {
                 if (IsNullV(a[0])) in.Raise(94);
                 start = in.ToLong(a[0]);
                 if (start < 1) in.Raise(5);
                 k = 1;
             }
             if (IsNullV(a[k]) || IsNullV(a[k + 1])) return Value::Null();
             const bool text = a.size() == 4 && in.ToLong(a[3]) == 1;
             const std::u16string s = in.ToText(a[k]), t = in.ToText(a[k + 1]);
             // This test precedes the one for an empty search text, so InStr("", "") is 0, while
             // an empty search text in a text that reaches the start position gives the start.
             if (static_cast<std::size_t>(start) > s.size()) return Value::I4(0);
             if (t.empty()) return Value::I4(start);
             const std::size_t p = Find(s, t, static_cast<std::size_t>(start - 1), text);
             // InStr(3, "abcabc", "a") searches from offset 2, finds offset 3 and returns 4.
             return Value::I4(p == std::u16string::npos ? 0 : static_cast<LONG>(p + 1));
         }}},
        {u"instrrev", {2, 4, [](Interpreter& in, Vals& a) -> Value {
             if (IsNullV(a[0]) || IsNullV(a[1])) return Value::Null();
             std::u16string s = in.ToText(a[0]), t = in.ToText(a[1]);
             // -1 stands for the end of the text and is also the default; 0 and other negative
             // values raise error 5.
             long start = Missing(a, 2) ? -1 : in.ToLong(a[2]);
             if (start == 0 || start < -1) in.Raise(5);
             const bool text = a.size() == 4 && in.ToLong(a[3]) == 1;
             if (text) {
                 s = Lower(s);
                 t = Lower(t);
             }
             if (start == -1) start = static_cast<long>(s.size());
             if (static_cast<std::size_t>(start) > s.size()) return Value::I4(0);
             if (t.empty()) return Value::I4(start);
             // Keeps the unsigned subtraction below from wrapping.
             if (t.size() > static_cast<std::size_t>(start)) return Value::I4(0);
             // A match has to end at or before start. InStrRev("abcabc", "bc", 5) searches back
             // from offset 3 and returns 2; the match at offset 4 would end at 6.
             const std::size_t p = s.rfind(t, static_cast<std::size_t>(start) - t.size());
             return Value::I4(p == std::u16string::npos ? 0 : static_cast<LONG>(p + 1));
         }}},
        {u"replace", {3, 6, [](Interpreter& in, Vals& a) -> Value {
             if (IsNullV(a[0])) return Value::Null();
             const std::u16string s = in.ToText(a[0]), find = in.ToText(a[1]), with = in.ToText(a[2]);
             const long start = Missing(a, 3) ? 1 : in.ToLong(a[3]);
             const long count = Missing(a, 4) ? -1 : in.ToLong(a[4]);
             const bool text = !Missing(a, 5) && in.ToLong(a[5]) == 1;
             if (start < 1 || count < -1) in.Raise(5);
             if (static_cast<std::size_t>(start) > s.size()) return Value::Str(u"");
             std::u16string out;
             // The output begins at the start position and what lies before it is dropped:
             // Replace("abcabc", "b", "x", 3) gives "caxc".
             std::size_t pos = static_cast<std::size_t>(start - 1);
             long done = 0;
             // An empty search text would match at the same place without end, so the loop is
             // skipped and the text from start on comes back unchanged. A count of -1 means no
             // limit.
             while (!find.empty() && (count == -1 || done < count)) {
                 const std::size_t p = Find(s, find, pos, text);
                 if (p == std::u16string::npos) break;
                 out.append(s, pos, p - pos);
                 out += with;
                 // Checked after each replacement, so a long replacement text cannot grow the
                 // output far past the limit before error 14 is raised.
                 if (out.size() > kMaxTextLength) in.Raise(14);
                 // The search goes on behind the match in the source, so inserted text is not
                 // searched again: Replace("aa", "a", "aa") is "aaaa".
                 pos = p + find.size();
                 ++done;
             }
             out.append(s, pos, std::u16string::npos);
             return Value::Str(out);
         }}},
        {u"split", {1, 4, [](Interpreter& in, Vals& a) -> Value {
             const std::u16string s = IsNullV(a[0]) ? in.ToText(a[0]) : in.ToText(a[0]);
             const std::u16string delim = Missing(a, 1) ? u" " : in.ToText(a[1]);
             const long limit = Missing(a, 2) ? -1 : in.ToLong(a[2]);
             const bool text = !Missing(a, 3) && in.ToLong(a[3]) == 1;
             std::vector<Value> parts;
             // An empty text gives an array without elements rather than one empty element.
             if (!s.empty()) {
                 std::size_t pos = 0;
                 for (;;) {
                     // The last permitted part takes the whole remainder: Split("a,b,c", ",", 2)
                     // gives "a" and "b,c".
                     if (limit != -1 && static_cast<long>(parts.size()) == limit - 1) {
                         parts.push_back(Value::Str(s.substr(pos)));
                         break;
                     }
                     // An empty delimiter finds nothing, so the whole text becomes one part.
                     const std::size_t p = delim.empty() ? std::u16string::npos : Find(s, delim, pos, text);
                     if (p == std::u16string::npos) {
                         parts.push_back(Value::Str(s.substr(pos)));
                         break;
                     }
                     parts.push_back(Value::Str(s.substr(pos, p - pos)));
                     // Moves past the delimiter. Two delimiters in a row give an empty part
                     // between them, and one at the end gives an empty last part.
                     pos = p + delim.size();
                 }
             }
             return MakeArray(parts);
         }}},
        {u"join", {1, 2, [](Interpreter& in, Vals& a) -> Value {
             SAFEARRAY* sa = ArrayArg(in, a[0]);
             if (SafeArrayGetDim(sa) != 1) in.Raise(5);
             const std::u16string delim = Missing(a, 1) ? u" " : in.ToText(a[1]);
             std::u16string out;
             // These start values describe an empty range; an array without elements also has hi
             // below lo, so the loop does not run and the result is empty.
             LONG lo = 0, hi = -1;
             SafeArrayGetLBound(sa, 1, &lo);
             SafeArrayGetUBound(sa, 1, &hi);
             for (LONG i = lo; i <= hi; ++i) {
                 Value el;
                 SafeArrayGetElement(sa, &i, &el);
                 if (i > lo) out += delim;
                 // Null and Empty add no text but keep their delimiter, so Array("a", Null, "b")
                 // joined with "-" is "a--b".
                 if (el.vt != VT_NULL && el.vt != VT_EMPTY) out += in.ToText(el);
                 if (out.size() > kMaxTextLength) in.Raise(14);
             }
             return Value::Str(out);
         }}},
        {u"trim", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             if (IsNullV(a[0])) return Value::Null();
             std::u16string s = in.ToText(a[0]);
             const std::size_t b = s.find_first_not_of(u' ');
             // A text of nothing but spaces has no last character to keep either, so it must leave
             // before the length is worked out below.
             if (b == std::u16string::npos) return Value::Str(u"");
             // Only the space character is removed; tabs and line breaks stay. For "  ab " the
             // first kept offset is 2 and the last is 3, which makes a length of 2.
             return Value::Str(s.substr(b, s.find_last_not_of(u' ') - b + 1));
         }}},
        {u"ltrim", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             if (IsNullV(a[0])) return Value::Null();
             std::u16string s = in.ToText(a[0]);
             const std::size_t b = s.find_first_not_of(u' ');
             return Value::Str(b == std::u16string::npos ? u"" : s.substr(b));
         }}},
        {u"rtrim", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             if (IsNullV(a[0])) return Value::Null();
             std::u16string s = in.ToText(a[0]);
             const std::size_t e = s.find_last_not_of(u' ');
             // e is the offset of the last kept character, so the length is e + 1.
             return Value::Str(e == std::u16string::npos ? u"" : s.substr(0, e + 1));
         }}},
        {u"ucase", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             if (IsNullV(a[0])) return Value::Null();
             return Value::Str(Upper(in.ToText(a[0])));
         }}},
        {u"lcase", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             if (IsNullV(a[0])) return Value::Null();
             return Value::Str(Lower(in.ToText(a[0])));
         }}},
        {u"space", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             const long n = Count(in, a[0]);
             // Tested before the text is built, so a huge count raises error 14 instead of first
             // asking for the memory.
             if (static_cast<unsigned long>(n) > kMaxTextLength) in.Raise(14);
             return Value::Str(std::u16string(static_cast<std::size_t>(n), u' '));
         }}},
        {u"string", {2, 2, [](Interpreter& in, Vals& a) -> Value {
             const long n = Count(in, a[0]);
             if (static_cast<unsigned long>(n) > kMaxTextLength) in.Raise(14);
             if (IsNullV(a[1])) return Value::Null();
             Value c = in.Deref(a[1]);
             char16_t ch;
             // A text supplies its first character and must not be empty. Other types are taken as
             // a character code, of which the low byte counts: 321 & 0xFF is 65, so String(3, 321)
             // is "AAA".
             if (c.vt == VT_BSTR) {
                 if (c.Text().empty()) in.Raise(5);
                 ch = c.Text()[0];
             } else {
                 ch = static_cast<char16_t>(in.ToLong(c) & 0xFF);
             }
             return Value::Str(std::u16string(static_cast<std::size_t>(n), ch));
         }}},
        {u"strcomp", {2, 3, [](Interpreter& in, Vals& a) -> Value {
             if (IsNullV(a[0]) || IsNullV(a[1])) return Value::Null();
             const bool text = !Missing(a, 2) && in.ToLong(a[2]) == 1;
             return Value::I2(static_cast<SHORT>(CompareText(in.ToText(a[0]), in.ToText(a[1]), text)));
         }}},
        {u"strreverse", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             // Unlike the neighbouring functions this one raises error 94 for Null instead of
             // returning Null.
             if (IsNullV(a[0])) in.Raise(94);
             std::u16string s = in.ToText(a[0]);
             std::reverse(s.begin(), s.end());
             return Value::Str(s);
         }}},
        {u"asc", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             const std::u16string s = in.ToText(a[0]);
             if (s.empty()) in.Raise(5);
             // Characters outside ASCII are answered with the code of a question mark, 63; AscW
             // gives the real unit.
             return Value::I2(static_cast<SHORT>(s[0] < 0x80 ? s[0] : u'?'));
         }}},
        {u"ascw", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             const std::u16string s = in.ToText(a[0]);
             if (s.empty()) in.Raise(5);
             // The result is a signed 16-bit number, so units from 0x8000 up come out negative:
             // 0xFFFF is -1. ChrW accepts such values and restores the character.
             return Value::I2(static_cast<SHORT>(s[0]));
         }}},
        {u"chr", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             const long n = in.ToLong(a[0]);
             if (n < 0 || n > 255) in.Raise(5);
             // The number is used directly as a UTF-16 unit, so 128 to 255 are the Latin-1
             // characters whatever the locale.
             return Value::Str(std::u16string(1, static_cast<char16_t>(n)));
         }}},
        {u"chrw", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             const long n = in.ToLong(a[0]);
             // The range joins the signed and the unsigned view of 16 bits: -1 and 65535 both mean
             // the unit 0xFFFF after the mask below.
             if (n < -32768 || n > 65535) in.Raise(5);
             return Value::Str(std::u16string(1, static_cast<char16_t>(n & 0xFFFF)));
         }}},
        // ---- conversion
        {u"cint", {1, 1, [](Interpreter& in, Vals& a) -> Value { return Coerce(in, a[0], VT_I2); }}},
        {u"clng", {1, 1, [](Interpreter& in, Vals& a) -> Value { return Coerce(in, a[0], VT_I4); }}},
        {u"cdbl", {1, 1, [](Interpreter& in, Vals& a) -> Value { return Coerce(in, a[0], VT_R8); }}},
        {u"csng", {1, 1, [](Interpreter& in, Vals& a) -> Value { return Coerce(in, a[0], VT_R4); }}},
        {u"cstr", {1, 1, [](Interpreter& in, Vals& a) -> Value { return Coerce(in, a[0], VT_BSTR); }}},
        {u"cbool", {1, 1, [](Interpreter& in, Vals& a) -> Value { return Coerce(in, a[0], VT_BOOL); }}},
        {u"cdate", {1, 1, [](Interpreter& in, Vals& a) -> Value { return Coerce(in, a[0], VT_DATE); }}},
        {u"cbyte", {1, 1, [](Interpreter& in, Vals& a) -> Value { return Coerce(in, a[0], VT_UI1); }}},
        {u"ccur", {1, 1, [](Interpreter& in, Vals& a) -> Value { return Coerce(in, a[0], VT_CY); }}},
        {u"int", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             Value v = in.Deref(a[0]), r;
             // Int goes down to the next whole number and Fix, below, cuts towards zero: for -2.5
             // they give -3 and -2.
             const HRESULT hr = VarInt(&v, &r);
             if (FAILED(hr)) in.RaiseHr(hr);
             return r;
         }}},
        {u"fix", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             Value v = in.Deref(a[0]), r;
             const HRESULT hr = VarFix(&v, &r);
             if (FAILED(hr)) in.RaiseHr(hr);
             return r;
         }}},
        {u"abs", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             Value v = in.Deref(a[0]), r;
             const HRESULT hr = VarAbs(&v, &r);
             if (FAILED(hr)) in.RaiseHr(hr);
             return r;
         }}},
        {u"round", {1, 2, [](Interpreter& in, Vals& a) -> Value {
             Value v = in.Deref(a[0]), r;
             const long places = Missing(a, 1) ? 0 : in.ToLong(a[1]);
             // Refused here, before the number of places is narrowed to int and passed on.
             if (places < 0) in.Raise(5);
             const HRESULT hr = VarRound(&v, static_cast<int>(places), &r);
             if (FAILED(hr)) in.RaiseHr(hr);
             return r;
         }}},
        {u"sgn", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             if (IsNullV(a[0])) in.Raise(94);
             const double d = in.ToReal(a[0]);
             return Value::I2(static_cast<SHORT>(d > 0 ? 1 : d < 0 ? -1 : 0));
         }}},
        {u"sqr", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             const double d = in.ToReal(a[0]);
             if (d < 0) in.Raise(5);
             return Value::R8(std::sqrt(d));
         }}},
        {u"hex", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             if (IsNullV(a[0])) return Value::Null();
             Value v = in.Deref(a[0]);
             const long n = in.ToLong(v);
             char buf[16];
             // The width follows the argument's type: Hex(-1) is "FFFF" for an Integer and
             // "FFFFFFFF" for a Long. The cast through unsigned keeps it at 32 bits on platforms
             // where long has 64.
             const bool small = (v.vt == VT_I2 || v.vt == VT_UI1 || v.vt == VT_BOOL || v.vt == VT_EMPTY);
             std::snprintf(buf, sizeof buf, "%lX", small ? static_cast<unsigned long>(static_cast<unsigned short>(n))
                                                           : static_cast<unsigned long>(static_cast<unsigned>(n)));
             return Value::Str(std::u16string(buf, buf + std::strlen(buf)));
         }}},
        {u"oct", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             if (IsNullV(a[0])) return Value::Null();
             Value v = in.Deref(a[0]);
             const long n = in.ToLong(v);
             char buf[16];
             // The same widths as in Hex: Oct(-1) is "177777" for an Integer. A 32-bit value needs
             // at most 11 octal digits.
             const bool small = (v.vt == VT_I2 || v.vt == VT_UI1 || v.vt == VT_BOOL || v.vt == VT_EMPTY);
             std::snprintf(buf, sizeof buf, "%lo", small ? static_cast<unsigned long>(static_cast<unsigned short>(n))
                                                           : static_cast<unsigned long>(static_cast<unsigned>(n)));
             return Value::Str(std::u16string(buf, buf + std::strlen(buf)));
         }}},
        {u"rnd", {0, 1, [](Interpreter& in, Vals& a) -> Value {
             // The state belongs to the thread, not to an interpreter, so engines on one thread
             // share a sequence. The fixed seed makes that sequence the same in each thread until
             // Randomize or a negative argument changes it.
             static thread_local std::mt19937 gen(12345);
             static thread_local double last = 0;
             if (!Missing(a, 0)) {
                 const double d = in.ToReal(a[0]);
                 // Rnd(0) repeats the last number without advancing the generator; before the
                 // first draw that is 0.
                 if (d == 0) return Value(Value::R8(last));
                 // Seeds and then draws below, so the same negative argument returns the same
                 // number each time.
                 if (d < 0) gen.seed(RndSeedOf(d));
             }
             last = std::uniform_real_distribution<float>(0.0f, 1.0f)(gen);
             Value r;
             r.vt = VT_R4;
             r.fltVal = static_cast<float>(last);
             return r;
         }}},
        {u"randomize", {0, 1, [](Interpreter& in, Vals& a) -> Value {
             Vals seed;
             // Seeds by way of Rnd's negative argument: Randomize 5 becomes Rnd(-6) and so the
             // seed 6000. Taking off 1 keeps Randomize 0 from becoming Rnd(0), which would only
             // repeat the last number.
             Value n = Value::R8(-(Missing(a, 0) ? static_cast<double>(GetTickCount()) : in.ToReal(a[0])) - 1);
             seed.push_back(std::move(n));
             Table().at(u"rnd").fn(in, seed);
             return Value();
         }}},
        // ---- types
        {u"isarray", {1, 1, [](Interpreter&, Vals& a) -> Value { return Value::Bool((a[0].vt & VT_ARRAY) != 0); }}},
        {u"isempty", {1, 1, [](Interpreter&, Vals& a) -> Value { return Value::Bool(a[0].vt == VT_EMPTY); }}},
        {u"isnull", {1, 1, [](Interpreter&, Vals& a) -> Value { return Value::Bool(a[0].vt == VT_NULL); }}},
        {u"isobject", {1, 1, [](Interpreter&, Vals& a) -> Value {
             return Value::Bool(a[0].vt == VT_DISPATCH || a[0].vt == VT_UNKNOWN);
         }}},
        {u"isnumeric", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             Value v = a[0];
             // An object is judged by the value it yields. If asking for that value fails, the
             // answer is False rather than an error in the script.
             if (v.vt == VT_DISPATCH && v.pdispVal) {
                 try {
                     v = in.Deref(v);
                 } catch (const RunError&) {
                     return Value::Bool(false);
                 }
             }
             switch (v.vt) {
             // Empty and Booleans count as numeric; Null, dates and arrays reach the default and
             // do not.
             case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_UI1: case VT_BOOL: case VT_EMPTY:
             case VT_DECIMAL: case VT_I8:
                 return Value::Bool(true);
             case VT_BSTR: {
                 double d;
                 const std::u16string s(v.Text());
                 // A text is numeric if it converts under the engine's locale, so the accepted
                 // separators depend on the site.
                 return Value::Bool(SUCCEEDED(VarR8FromStr(s.c_str(), in.Hooks().lcid, 0, &d)));
             }
             default: return Value::Bool(false);
             }
         }}},
        {u"isdate", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             if (a[0].vt == VT_DATE) return Value::Bool(true);
             // Numbers are not dates here, even though CDate may convert them; a text counts if it
             // parses under the engine's locale.
             if (a[0].vt != VT_BSTR) return Value::Bool(false);
             DATE d;
             const std::u16string s(a[0].Text());
             return Value::Bool(SUCCEEDED(VarDateFromStr(s.c_str(), in.Hooks().lcid, 0, &d)));
         }}},
        {u"vartype", {1, 1, [](Interpreter&, Vals& a) -> Value {
             VARTYPE vt = a[0].vt;
             if (vt == VT_DISPATCH && !a[0].pdispVal) vt = VT_DISPATCH;
             // Arrays are reported alike whatever their element type: 8192 + 12 = 8204.
             if (vt & VT_ARRAY) vt = VT_ARRAY | VT_VARIANT;
             return Value::I2(static_cast<SHORT>(vt));
         }}},
        {u"typename", {1, 1, [](Interpreter&, Vals& a) -> Value {
             const Value& v = a[0];
             // Tested before the switch, because the array flag is part of vt and would match none
             // of the cases.
             if (v.vt & VT_ARRAY) return Value::Str(u"Variant()");
             switch (v.vt) {
             case VT_EMPTY: return Value::Str(u"Empty");
             case VT_NULL: return Value::Str(u"Null");
             case VT_I2: return Value::Str(u"Integer");
             case VT_I4: return Value::Str(u"Long");
             case VT_R4: return Value::Str(u"Single");
             case VT_R8: return Value::Str(u"Double");
             case VT_CY: return Value::Str(u"Currency");
             case VT_DATE: return Value::Str(u"Date");
             case VT_BSTR: return Value::Str(u"String");
             case VT_BOOL: return Value::Str(u"Boolean");
             case VT_UI1: return Value::Str(u"Byte");
             case VT_DECIMAL: return Value::Str(u"Decimal");
             case VT_ERROR: return Value::Str(u"Error");
             case VT_UNKNOWN: return Value::Str(u"Unknown");
             case VT_DISPATCH: {
                 if (!v.pdispVal) return Value::Str(u"Nothing");
                 ITypeInfo* ti = nullptr;
                 // MEMBERID_NIL asks for the name of the type itself. An object without type
                 // information, or with a type that has no name, is just "Object".
                 if (SUCCEEDED(v.pdispVal->GetTypeInfo(0, 0, &ti)) && ti) {
                     BSTR name = nullptr;
                     ti->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
                     ti->Release();
                     if (name) {
                         Value r = Value::Str(vesk::com::BstrView(name));
                         SysFreeString(name);
                         return r;
                     }
                 }
                 return Value::Str(u"Object");
             }
             default: return Value::Str(u"Unknown");
             }
         }}},
        {u"lbound", {1, 2, [](Interpreter& in, Vals& a) -> Value {
             SAFEARRAY* sa = ArrayArg(in, a[0]);
             const long d = Missing(a, 1) ? 1 : in.ToLong(a[1]);
             LONG lb = 0;
             // Dimensions count from 1. Testing d before the cast stops a negative number from
             // turning into a large unsigned one; a dimension the array lacks also raises error 9.
             if (d < 1 || FAILED(SafeArrayGetLBound(sa, static_cast<UINT>(d), &lb))) in.Raise(9);
             return Value::I4(lb);
         }}},
        {u"ubound", {1, 2, [](Interpreter& in, Vals& a) -> Value {
             SAFEARRAY* sa = ArrayArg(in, a[0]);
             const long d = Missing(a, 1) ? 1 : in.ToLong(a[1]);
             LONG ub = 0;
             if (d < 1 || FAILED(SafeArrayGetUBound(sa, static_cast<UINT>(d), &ub))) in.Raise(9);
             return Value::I4(ub);
         }}},
        {u"array", {0, 255, [](Interpreter&, Vals& a) -> Value { return MakeArray(a); }}},
        // ---- dates
        {u"now", {0, 0, [](Interpreter&, Vals&) -> Value {
             SYSTEMTIME st;
             GetLocalTime(&st);
             double d = 0;
             SystemTimeToVariantTime(&st, &d);
             return Value::Date(d);
         }}},
        {u"date", {0, 0, [](Interpreter&, Vals&) -> Value {
             SYSTEMTIME st;
             GetLocalTime(&st);
             double d = 0;
             SystemTimeToVariantTime(&st, &d);
             // The whole part of an OLE date is the day and the fraction is the time; Time below
             // keeps the other half.
             return Value::Date(std::floor(d));
         }}},
        {u"time", {0, 0, [](Interpreter&, Vals&) -> Value {
             SYSTEMTIME st;
             GetLocalTime(&st);
             double d = 0;
             SystemTimeToVariantTime(&st, &d);
             return Value::Date(d - std::floor(d));
         }}},
        {u"timer", {0, 0, [](Interpreter&, Vals&) -> Value {
             SYSTEMTIME st;
             GetLocalTime(&st);
             // Seconds since local midnight, so the value falls back to 0 each day: 01:02:03.500
             // is 3723.5.
             return Value::R8(st.wHour * 3600.0 + st.wMinute * 60.0 + st.wSecond + st.wMilliseconds / 1000.0);
         }}},
        {u"year", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             // The date part functions test for Null themselves, because Coerce inside DateParts
             // would raise error 94.
             if (IsNullV(a[0])) return Value::Null();
             return Value::I2(static_cast<SHORT>(DateParts(in, a[0]).wYear));
         }}},
        {u"month", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             if (IsNullV(a[0])) return Value::Null();
             return Value::I2(static_cast<SHORT>(DateParts(in, a[0]).wMonth));
         }}},
        {u"day", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             if (IsNullV(a[0])) return Value::Null();
             return Value::I2(static_cast<SHORT>(DateParts(in, a[0]).wDay));
         }}},
        {u"hour", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             if (IsNullV(a[0])) return Value::Null();
             return Value::I2(static_cast<SHORT>(DateParts(in, a[0]).wHour));
         }}},
        {u"minute", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             if (IsNullV(a[0])) return Value::Null();
             return Value::I2(static_cast<SHORT>(DateParts(in, a[0]).wMinute));
         }}},
        {u"second", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             if (IsNullV(a[0])) return Value::Null();
             return Value::I2(static_cast<SHORT>(DateParts(in, a[0]).wSecond));
         }}},
        {u"weekday", {1, 2, [](Interpreter& in, Vals& a) -> Value {
             if (IsNullV(a[0])) return Value::Null();
             const int first = Missing(a, 1) ? 1 : static_cast<int>(in.ToLong(a[1]));
             if (first < 0 || first > 7) in.Raise(5);
             const int dow = DateParts(in, a[0]).wDayOfWeek + 1;  // Sunday = 1
             // A first day of 0 is treated like 1, Sunday.
             const int f = first == 0 ? 1 : first;
             // Adding 7 keeps the left side of % from going negative. With Monday as first day
             // (2), Wednesday gives (4 - 2 + 7) % 7 + 1 = 3 and Sunday gives (1 - 2 + 7) % 7 + 1 =
             // 7.
             return Value::I2(static_cast<SHORT>((dow - f + 7) % 7 + 1));
         }}},
        {u"monthname", {1, 2, [](Interpreter& in, Vals& a) -> Value {
             static const char16_t* names[] = {u"January", u"February", u"March", u"April", u"May", u"June",
                                               u"July", u"August", u"September", u"October", u"November", u"December"};
             const long m = in.ToLong(a[0]);
             if (m < 1 || m > 12) in.Raise(5);
             std::u16string n = names[m - 1];
             // The names are English whatever the locale, so the short form is simply the first
             // three letters.
             if (!Missing(a, 1) && in.ToBool(a[1])) n = n.substr(0, 3);
             return Value::Str(n);
         }}},
        {u"weekdayname", {1, 3, [](Interpreter& in, Vals& a) -> Value {
             static const char16_t* names[] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
             const long d = in.ToLong(a[0]);
             if (d < 1 || d > 7) in.Raise(5);
             std::u16string n = names[d - 1];
             if (!Missing(a, 1) && in.ToBool(a[1])) n = n.substr(0, 3);
             return Value::Str(n);
         }}},
        {u"dateserial", {3, 3, [](Interpreter& in, Vals& a) -> Value {
             long y = in.ToLong(a[0]);
             // Two-digit years are placed in a century: 29 becomes 2029 and 30 becomes 1930.
             if (y >= 0 && y < 30) y += 2000;
             else if (y >= 30 && y < 100) y += 1900;
             // Months and days need no check here, since FromParts rolls them over:
             // DateSerial(2024, 3, 0) is 29 February 2024.
             return FromParts(in, static_cast<int>(y), static_cast<int>(in.ToLong(a[1])), static_cast<int>(in.ToLong(a[2])), 0);
         }}},
        {u"timeserial", {3, 3, [](Interpreter& in, Vals& a) -> Value {
             // The products are made in floating point, so large hours do not overflow. Parts may
             // exceed their usual range: TimeSerial(1, 90, 0) is 9000 seconds, half past two.
             const double secs = in.ToLong(a[0]) * 3600.0 + in.ToLong(a[1]) * 60.0 + in.ToLong(a[2]);
             return Value::Date(secs / 86400.0);
         }}},
        {u"datevalue", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             Value d = Coerce(in, a[0], VT_DATE);
             // trunc rather than floor, because the fraction of a negative date counts away from
             // zero: -1.25 lies on day -1.
             return Value::Date(std::trunc(d.date));
         }}},
        {u"timevalue", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             Value d = Coerce(in, a[0], VT_DATE);
             return Value::Date(TimeOf(d.date));
         }}},
        {u"dateadd", {3, 3, [](Interpreter& in, Vals& a) -> Value {
             const std::u16string unit = Lower(in.ToText(a[0]));
             // The fraction of the number is dropped, so adding 1.9 days adds one.
             const long n = static_cast<long>(in.ToReal(a[1]));
             Value d = Coerce(in, a[2], VT_DATE);
             if (unit == u"yyyy" || unit == u"q" || unit == u"m") {
                 SYSTEMTIME st = DateParts(in, d);
                 const long months = unit == u"yyyy" ? n * 12 : unit == u"q" ? n * 3 : n;
                 // Counts months from year 0, which makes the year carry come out of the division.
                 // 31 January 2024 plus one month is 24288 + 0 + 1 = 24289, that is year 2024 and
                 // month 2; the day is then cut to 29.
                 long total = st.wYear * 12L + (st.wMonth - 1) + months;
                 const int y = static_cast<int>(total / 12), m = static_cast<int>(total % 12) + 1;
                 // The day is clamped to the end of the month.
                 static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
                 int dim = days[m - 1];
                 // The Gregorian rule: 2000 had a 29 February and 1900 had none.
                 if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) dim = 29;
                 const int day = std::min<int>(st.wDay, dim);
                 // The time of day is taken from the original date and put back, so adding months
                 // leaves the clock time alone.
                 return FromParts(in, y, m, day, TimeOf(d.date));
             }
             double delta = 0;
             // These units have a fixed length and are added as days or fractions of a day. "m"
             // already means months, so minutes are "n"; "y", "d" and "w" all add single days.
             if (unit == u"y" || unit == u"d" || unit == u"w") delta = n;
             else if (unit == u"ww") delta = n * 7.0;
             else if (unit == u"h") delta = n / 24.0;
             else if (unit == u"n") delta = n / 1440.0;
             else if (unit == u"s") delta = n / 86400.0;
             else in.Raise(5);
             return Value::Date(d.date + delta);
         }}},
        {u"datediff", {3, 5, [](Interpreter& in, Vals& a) -> Value {
             const std::u16string unit = Lower(in.ToText(a[0]));
             Value d1 = Coerce(in, a[1], VT_DATE), d2 = Coerce(in, a[2], VT_DATE);
             SYSTEMTIME s1 = DateParts(in, d1), s2 = DateParts(in, d2);
             double r = 0;
             // Most units count the boundaries crossed, not full spans: 31 December to 1 January
             // is one year, one quarter and one month. "w" counts full spans of seven days, while
             // "ww" compares the Sundays that begin the two weeks, so Saturday to the next day is
             // 0 for "w" and 1 for "ww". Hours, minutes and seconds are first rounded to whole
             // seconds, because a time stored as a fraction of a day is rarely exact.
             if (unit == u"yyyy") r = s2.wYear - s1.wYear;
             else if (unit == u"q") r = (s2.wYear * 4 + (s2.wMonth - 1) / 3) - (s1.wYear * 4 + (s1.wMonth - 1) / 3);
             else if (unit == u"m") r = (s2.wYear * 12 + s2.wMonth) - (s1.wYear * 12 + s1.wMonth);
             else if (unit == u"d" || unit == u"y") r = std::floor(d2.date) - std::floor(d1.date);
             else if (unit == u"w") r = std::trunc((std::floor(d2.date) - std::floor(d1.date)) / 7);
             else if (unit == u"ww") r = std::floor((std::floor(d2.date) - s2.wDayOfWeek) / 7) - std::floor((std::floor(d1.date) - s1.wDayOfWeek) / 7);
             else if (unit == u"h") r = std::floor(std::round(d2.date * 86400) / 3600) - std::floor(std::round(d1.date * 86400) / 3600);
             else if (unit == u"n") r = std::floor(std::round(d2.date * 86400) / 60) - std::floor(std::round(d1.date * 86400) / 60);
             else if (unit == u"s") r = std::round(d2.date * 86400) - std::round(d1.date * 86400);
             else in.Raise(5);
             return Value::I4(static_cast<LONG>(r));
         }}},
        {u"datepart", {2, 4, [](Interpreter& in, Vals& a) -> Value {
             const std::u16string unit = Lower(in.ToText(a[0]));
             Value d = Coerce(in, a[1], VT_DATE);
             SYSTEMTIME st = DateParts(in, d);
             long r = 0;
             if (unit == u"yyyy") r = st.wYear;
             else if (unit == u"q") r = (st.wMonth - 1) / 3 + 1;
             else if (unit == u"m") r = st.wMonth;
             else if (unit == u"d") r = st.wDay;
             else if (unit == u"w") r = st.wDayOfWeek + 1;
             else if (unit == u"h") r = st.wHour;
             else if (unit == u"n") r = st.wMinute;
             else if (unit == u"s") r = st.wSecond;
             else if (unit == u"y" || unit == u"ww") {
                 Value jan1 = FromParts(in, st.wYear, 1, 1, 0);
                 // jan1 has no time part, so taking the floor of the date leaves whole days: 1
                 // February gives 31 + 1 = 32.
                 const long doy = static_cast<long>(std::floor(d.date) - jan1.date) + 1;
                 if (unit == u"y") r = doy;
                 else {
                     SYSTEMTIME j = DateParts(in, jan1);
                     // Week 1 holds 1 January and weeks begin on Sunday. In 2024 the year starts
                     // on a Monday (1), so 6 January gives (6 + 1 - 1) / 7 + 1 = 1 and Sunday the
                     // 7th gives 2.
                     r = (doy + j.wDayOfWeek - 1) / 7 + 1;
                 }
             } else in.Raise(5);
             return Value::I4(r);
         }}},
        {u"formatdatetime", {1, 2, [](Interpreter& in, Vals& a) -> Value {
             Value d = Coerce(in, a[0], VT_DATE);
             const long fmt = Missing(a, 1) ? 0 : in.ToLong(a[1]);
             SYSTEMTIME st = DateParts(in, d);
             char buf[64];
             // Formats 0, 2 and 3 follow the locale and return from inside their case, since their
             // BSTR must be freed. Formats 1 and 4 fill buf and share the return at the end.
             switch (fmt) {
             case 0: {
                 BSTR b = nullptr;
                 VarBstrFromDate(d.date, in.Hooks().lcid, 0, &b);
                 Value r = Value::Str(vesk::com::BstrView(b));
                 SysFreeString(b);
                 return r;
             }
             case 1: {
                 static const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
                 static const char* months[] = {"January", "February", "March", "April", "May", "June", "July",
                                                "August", "September", "October", "November", "December"};
                 // Gives a text such as "Monday, January 1, 2024", with English names in any
                 // locale.
                 std::snprintf(buf, sizeof buf, "%s, %s %d, %d", days[st.wDayOfWeek], months[st.wMonth - 1], st.wDay, st.wYear);
                 break;
             }
             case 2: {
                 BSTR b = nullptr;
                 VarBstrFromDate(std::trunc(d.date), in.Hooks().lcid, VAR_DATEVALUEONLY, &b);
                 Value r = Value::Str(vesk::com::BstrView(b));
                 SysFreeString(b);
                 return r;
             }
             case 3: {
                 BSTR b = nullptr;
                 VarBstrFromDate(d.date, in.Hooks().lcid, VAR_TIMEVALUEONLY, &b);
                 Value r = Value::Str(vesk::com::BstrView(b));
                 SysFreeString(b);
                 return r;
             }
             case 4: std::snprintf(buf, sizeof buf, "%02d:%02d", st.wHour, st.wMinute); break;
             default: in.Raise(5);
             }
             return Value::Str(std::u16string(buf, buf + std::strlen(buf)));
         }}},
        {u"formatnumber", {1, 5, [](Interpreter& in, Vals& a) -> Value {
             const double v = in.ToReal(a[0]);
             long digits = Missing(a, 1) ? 2 : in.ToLong(a[1]);
             if (digits == -1) digits = 2;
             // The upper limit is also what keeps the text within the fixed buffer of FormatFixed.
             if (digits < 0 || digits > 99) in.Raise(5);
             // vbUseDefault arrives as -2. For the leading zero and the grouping it counts as yes,
             // like an omitted argument; parentheses below need exactly -1, so there it counts as
             // no.
             const bool lead = Missing(a, 2) || in.ToLong(a[2]) != 0;
             const bool parens = !Missing(a, 3) && in.ToLong(a[3]) == -1;
             const bool group = Missing(a, 4) || in.ToLong(a[4]) != 0;
             // Round half away from zero on the decimal digits, as formatting does.
             const double scale = std::pow(10.0, static_cast<double>(digits));
             // 0.125 with two digits becomes 12.5, then 13, then 0.13; printing it directly may
             // settle the tie the other way and give 0.12.
             const double rounded = std::round(v * scale) / scale;
             return Value::Str(FormatFixed(rounded, static_cast<int>(digits), group, lead, parens));
         }}},
        // ---- objects and scripts
        {u"createobject", {1, 2, [](Interpreter& in, Vals& a) -> Value {
             const std::u16string progId = in.ToText(a[0]);
             // These two names are matched without regard to case and served by the engine's own
             // classes, so they need no COM registration. Other names go through the class lookup.
             const std::u16string folded = vesk::com::FoldName(progId);
             if (folded == u"scripting.dictionary") return Value::Object(in.NewDictionary());
             if (folded == u"vbscript.regexp") return Value::Object(CreateVbsRegExp());
             CLSID clsid;
             if (FAILED(CLSIDFromProgID(progId.c_str(), &clsid))) in.Raise(429);
             IDispatch* disp = nullptr;
             const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&disp));
             // Failures of the lookup and of the creation both reach the script as error 429,
             // without the underlying HRESULT.
             if (FAILED(hr) || !disp) in.Raise(429);
             return Value::Object(disp);
         }}},
        {u"getobject", {0, 2, [](Interpreter& in, Vals& a) -> Value {
             // Attaches to an object that is already running and is named by its class. A call
             // without a class, or with a non-empty first argument, ends in error 429.
             if (Missing(a, 1)) in.Raise(429);
             const std::u16string progId = in.ToText(a[1]);
             CLSID clsid;
             if (FAILED(CLSIDFromProgID(progId.c_str(), &clsid))) in.Raise(429);
             IUnknown* unk = nullptr;
             if (Missing(a, 0) || in.ToText(a[0]).empty()) {
                 if (FAILED(GetActiveObject(clsid, nullptr, &unk)) || !unk) in.Raise(429);
             } else {
                 in.Raise(429);
             }
             IDispatch* disp = nullptr;
             const HRESULT hr = unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp));
             // Released before the result is tested, so the raise below does not leak it.
             unk->Release();
             if (FAILED(hr)) in.Raise(429);
             return Value::Object(disp);
         }}},
        {u"eval", {1, 1, [](Interpreter& in, Vals& a) -> Value { return in.EvalText(in.ToText(a[0])); }}},
        {u"execute", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             // The flag is the whole difference between the two statements: false for Execute,
             // true for ExecuteGlobal.
             in.ExecuteText(in.ToText(a[0]), false);
             return Value();
         }}},
        {u"executeglobal", {1, 1, [](Interpreter& in, Vals& a) -> Value {
             in.ExecuteText(in.ToText(a[0]), true);
             return Value();
         }}},
        {u"msgbox", {1, 5, [](Interpreter& in, Vals& a) -> Value {
             const std::u16string prompt = in.ToText(a[0]);
             const int buttons = Missing(a, 1) ? 0 : static_cast<int>(in.ToLong(a[1]));
             const std::u16string title = Missing(a, 2) ? std::u16string(u"VBScript") : in.ToText(a[2]);
             // A host of the interpreter may leave the hook empty, which raises error 5.
             // VBScriptEngine sets it and answers 1 itself when no handler is installed.
             if (!in.Hooks().msgBox) in.Raise(5);
             return Value::I4(in.Hooks().msgBox(prompt, buttons, title));
         }}},
        {u"inputbox", {1, 7, [](Interpreter& in, Vals& a) -> Value {
             const std::u16string prompt = in.ToText(a[0]);
             const std::u16string title = Missing(a, 1) ? std::u16string(u"VBScript") : in.ToText(a[1]);
             const std::u16string def = Missing(a, 2) ? std::u16string() : in.ToText(a[2]);
             if (!in.Hooks().inputBox) in.Raise(5);
             std::u16string answer;
             // A cancelled dialog gives an empty text, so a script cannot tell it from an empty
             // answer.
             if (!in.Hooks().inputBox(prompt, title, def, answer)) return Value::Str(u"");
             return Value::Str(answer);
         }}},
        {u"scriptengine", {0, 0, [](Interpreter&, Vals&) -> Value { return Value::Str(u"VBScript"); }}},
        {u"getref", {1, 1, [](Interpreter& in, Vals&) -> Value { in.Raise(5); }}},
        {u"err", {0, 0, [](Interpreter& in, Vals&) -> Value {
             // The interpreter goes on using its Err object, so the returned value needs a
             // reference of its own.
             in.Err()->AddRef();
             return Value::Object(static_cast<IDispatch*>(static_cast<IDispatchEx*>(in.Err())));
         }}},
    };
    return table;
}

// Named constants of the language.
bool Constant(const std::u16string& name, Value& out)
{
    // Small negative entries are codes that the switch below turns into texts, truth values or -2;
    // other entries are the constants' own values. A new constant whose real value equals a code,
    // such as -2, needs a code of its own. vbObjectError is negative too but matches no code.
    static const std::unordered_map<std::u16string, LONG> constants = {
        {u"vbcr", -1}, {u"vblf", -2}, {u"vbcrlf", -3}, {u"vbnewline", -3}, {u"vbtab", -4}, {u"vbnullstring", -5},
        {u"vbnullchar", -6}, {u"vbback", -7}, {u"vbformfeed", -8}, {u"vbverticaltab", -9},
        {u"vbtrue", -100}, {u"vbfalse", -101}, {u"vbusedefault", -2000},
        {u"vbbinarycompare", 0}, {u"vbtextcompare", 1}, {u"vbobjecterror", static_cast<LONG>(0x80040000)},
        {u"vbempty", 0}, {u"vbnull", 1}, {u"vbinteger", 2}, {u"vblong", 3}, {u"vbsingle", 4}, {u"vbdouble", 5},
        {u"vbcurrency", 6}, {u"vbdate", 7}, {u"vbstring", 8}, {u"vbobject", 9}, {u"vberror", 10},
        {u"vbboolean", 11}, {u"vbvariant", 12}, {u"vbdataobject", 13}, {u"vbdecimal", 14}, {u"vbbyte", 17},
        {u"vbarray", 8192}, {u"vbokonly", 0}, {u"vbokcancel", 1}, {u"vbabortretryignore", 2},
        {u"vbyesnocancel", 3}, {u"vbyesno", 4}, {u"vbretrycancel", 5}, {u"vbcritical", 16}, {u"vbquestion", 32},
        {u"vbexclamation", 48}, {u"vbinformation", 64}, {u"vbdefaultbutton1", 0}, {u"vbdefaultbutton2", 256},
        {u"vbdefaultbutton3", 512}, {u"vbok", 1}, {u"vbcancel", 2}, {u"vbabort", 3}, {u"vbretry", 4},
        {u"vbignore", 5}, {u"vbyes", 6}, {u"vbno", 7}, {u"vbsunday", 1}, {u"vbmonday", 2}, {u"vbtuesday", 3},
        {u"vbwednesday", 4}, {u"vbthursday", 5}, {u"vbfriday", 6}, {u"vbsaturday", 7},
        {u"vbgeneraldate", 0}, {u"vblongdate", 1}, {u"vbshortdate", 2}, {u"vblongtime", 3}, {u"vbshorttime", 4},
    };
    auto it = constants.find(name);
    if (it == constants.end()) return false;
    switch (it->second) {
    case -1: out = Value::Str(u"\r"); break;
    case -2: out = Value::Str(u"\n"); break;
    case -3: out = Value::Str(u"\r\n"); break;
    case -4: out = Value::Str(u"\t"); break;
    case -5: out = Value::Str(u""); break;
    // Built by length, because a literal would end at its null character and give an empty text.
    case -6: out = Value::Str(std::u16string(1, u'\0')); break;
    case -7: out = Value::Str(u"\b"); break;
    case -8: out = Value::Str(u"\f"); break;
    case -9: out = Value::Str(u"\v"); break;
    case -100: out = Value::I2(-1); break;
    case -101: out = Value::I2(0); break;
    case -2000: out = Value::I2(-2); break;
    // Values that fit 16 bits become Integers, so vbArray (8192) is one; vbObjectError does not
    // fit and becomes a Long.
    default: out = (it->second >= -32768 && it->second <= 32767) ? Value::I2(static_cast<SHORT>(it->second)) : Value::I4(it->second); break;
    }
    return true;
}

}  // namespace

// Looks name up among the functions and then the constants; it must already be in lower case.
// Returns false, with result untouched, when it is neither, so the caller can go on resolving the
// name. Errors inside a function leave by exception and do not change result.
bool Interpreter::CallBuiltin(const std::u16string& name, Args& args, Value& result)
{
    const auto& table = Table();
    auto it = table.find(name);
    if (it == table.end()) {
        // A constant takes no arguments, so vbCr(1) is not found here.
        if (args.empty() && Constant(name, result)) return true;
        return false;
    }
    const Builtin& b = it->second;
    if (static_cast<int>(args.size()) < b.minArgs || static_cast<int>(args.size()) > b.maxArgs) {
        Raise(450, u"Wrong number of arguments or invalid property assignment: '" + name + u"'");
    }
    Vals values;
    values.reserve(args.size());
    for (auto& a : args) {
        // A variable is copied and a temporary is moved. Functions may therefore use up their
        // values, as Array does through MakeArray, without changing the script's variables.
        Value v = a.ref ? *a.ref : std::move(a.value);
        // Follows a by-reference variant to its content, so the functions can compare vt with
        // plain types.
        if (v.vt & VT_BYREF) {
            Value d;
            VariantCopyInd(&d, &v);
            v = std::move(d);
        }
        values.push_back(std::move(v));
    }
    result = b.fn(*this, values);
    return true;
}

}  // namespace vbs
