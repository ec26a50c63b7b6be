/*
 * Implements a UTF-16 string value on top of one std::u16string, with narrow text converted to
 * UTF-16 before it is stored. Signed positions and counts are checked or clamped first and turned
 * into sizes afterwards, so the standard string underneath does not see a negative number.
 * Operations whose source text may lie inside the string build a temporary and store it last. The
 * variadic formatting functions only collect their arguments and pass them to the va_list
 * versions, which do the work. Code that writes through GetBuffer has to call ReleaseBuffer before
 * it relies on the length again.
 */
#include "platform/base/CString.h"

#include "platform/base/format.h"
#include "platform/base/stringtable.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Length of a counted argument: a negative count means none.
std::size_t CountedLength(int length) { return length > 0 ? static_cast<std::size_t>(length) : 0; }

// Turns NULL into an empty view, because building a string_view from a null pointer is undefined.
// The view owns nothing and is valid only while the caller's text is unchanged.
std::u16string_view SafeView(LPCTSTR text) { return text ? std::u16string_view(text) : std::u16string_view(); }

bool InSet(TCHAR ch, std::u16string_view set) { return set.find(ch) != std::u16string_view::npos; }

// Whitespace as the runtime's iswspace sees it, Unicode spaces included.
bool IsSpace(TCHAR ch)
{
    // ASCII is decided here because u_isspace also accepts the control characters 0x1C to 0x1F,
    // which must not be trimmed as whitespace.
    if (ch < 0x80) return ch == u' ' || (ch >= u'\t' && ch <= u'\r');
    return u_isspace(ch);
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Collation by the C library's LC_COLLATE locale. The "C" and "POSIX"
// locales (and their UTF-8 forms) order by code unit, as the Windows
// runtime's "C" locale does; any other locale goes to an ICU collator.
int CollateStrings(std::u16string_view a, std::u16string_view b, bool ignoreCase)
{
    // A null second argument only queries the locale and changes nothing.
    const char* name = std::setlocale(LC_COLLATE, nullptr);
    // The name is copied because a later setlocale call may overwrite the C library's buffer.
    std::string locale = name ? name : "C";
    // Drops the encoding suffix: "de_DE.UTF-8" becomes "de_DE" and "C.UTF-8" becomes "C". Without
    // a dot, find gives npos and the whole name is kept.
    const std::string base = locale.substr(0, locale.find('.'));
    if (base == "C" || base == "POSIX") {
        return ignoreCase ? vesk::CompareNoCase16(a.data(), a.size(), b.data(), b.size())
                          : Sign(a.compare(b));
    }
    // One collator per thread and locale: collators are not thread-safe to share.
    thread_local std::string cachedLocale;
    thread_local std::unique_ptr<icu::Collator> collator;
    // The collator is kept between calls and rebuilt only when the locale name differs from the
    // one it was made for. After a failed creation it stays null, so the next call tries again.
    if (!collator || cachedLocale != locale) {
        UErrorCode status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale(base.c_str()), status));
        if (U_FAILURE(status)) collator.reset();
        cachedLocale = locale;
    }
    // Without a collator the strings are still ordered, by code unit.
    if (!collator) return Sign(a.compare(b));
    UErrorCode status = U_ZERO_ERROR;
    // Both modes share the cached collator, so the strength has to be set before each comparison.
    // SECONDARY still tells accents apart but ignores case; TERTIARY tells case apart too.
    collator->setStrength(ignoreCase ? icu::Collator::SECONDARY : icu::Collator::TERTIARY);
    const UCollationResult r = collator->compare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                 static_cast<int32_t>(b.size()), status);
    // ICU's result values are -1, 0 and 1, the same range that Sign gives on the other paths.
    return U_FAILURE(status) ? Sign(a.compare(b)) : static_cast<int>(r);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and assignment

CString::CString(LPCTSTR text)
{
    // IS_INTRESOURCE is true for pointer values that fit in 16 bits, which are ids and must not be
    // read as text. NULL would pass that test as well, so it is ruled out first. An id that is not
    // found leaves the new string empty.
    if (text && IS_INTRESOURCE(text)) LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)));
    else if (text) str_ = text;
}

CString::CString(LPCSTR text)
{
    if (text && IS_INTRESOURCE(text)) LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)));
    else if (text) AssignNarrow(text, std::strlen(text));
}

CString::CString(LPCTSTR text, int length)
{
    // Exactly `length` characters are copied, embedded NULs included, so the caller must provide
    // that many readable ones.
    if (text) str_.assign(text, CountedLength(length));
}

CString::CString(LPCSTR text, int length)
{
    if (text) AssignNarrow(text, CountedLength(length));
}

CString::CString(TCHAR ch, int repeat) : str_(CountedLength(repeat), ch) {}

CString::CString(char ch, int repeat)
{
    if (repeat > 0) {
        // The character is converted once, and its converted form is then appended `repeat` times.
        const std::u16string one = vesk::AnsiToWide(std::string_view(&ch, 1));
        for (int i = 0; i < repeat; ++i) str_ += one;
    }
}

void CString::AssignNarrow(LPCSTR text, std::size_t length)
{
    str_ = vesk::AnsiToWide(std::string_view(text, length));
}

CString& CString::operator=(LPCTSTR text)
{
    // The text may point into this string.
    if (text) str_ = std::u16string(text);
    else str_.clear();
    return *this;
}

CString& CString::operator=(LPCSTR text)
{
    if (text) AssignNarrow(text, std::strlen(text));
    else str_.clear();
    return *this;
}

CString& CString::operator=(TCHAR ch)
{
    str_.assign(1, ch);
    return *this;
}

CString& CString::operator=(char ch)
{
    AssignNarrow(&ch, 1);
    return *this;
}

void CString::SetString(LPCTSTR text, int length)
{
    // The characters are copied to a temporary before the old text is replaced, so `text` may
    // point into this string. With "abcdef", a pointer to 'c' and length 3, the result is "cde".
    if (!text) str_.clear();
    else str_ = std::u16string(text, CountedLength(length));
}

// ---------------------------------------------------------------------------
// Characters and concatenation

TCHAR CString::GetAt(int index) const
{
    return index >= 0 && index < GetLength() ? str_[static_cast<std::size_t>(index)] : TCHAR(0);
}

void CString::SetAt(int index, TCHAR ch)
{
    if (index >= 0 && index < GetLength()) str_[static_cast<std::size_t>(index)] = ch;
}

CString& CString::operator+=(LPCTSTR text)
{
    if (text) str_.append(std::u16string(text)); // the text may point into this string
    return *this;
}

CString& CString::operator+=(LPCSTR text)
{
    if (text) str_ += vesk::AnsiToWide(text);
    return *this;
}

CString& CString::operator+=(char ch)
{
    str_ += vesk::AnsiToWide(std::string_view(&ch, 1));
    return *this;
}

void CString::Append(LPCTSTR text, int length)
{
    // Copied first for the same reason as in operator+=. A zero or negative length appends
    // nothing.
    if (text) str_.append(std::u16string(text, CountedLength(length)));
}

CString operator+(const CString& a, const CString& b)
{
    CString r;
    // Reserving the final size up front lets both parts go in without a second allocation.
    r.str_.reserve(a.str_.size() + b.str_.size());
    r.str_ = a.str_;
    r.str_ += b.str_;
    return r;
}

CString operator+(const CString& a, LPCTSTR b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(LPCTSTR a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, TCHAR b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(TCHAR a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

// ---------------------------------------------------------------------------
// Comparison

int CString::Compare(LPCTSTR text) const
{
    // The view's compare may return any int; Sign reduces it to -1, 0 or 1. The argument ends at
    // its first NUL while this string counts all its characters, so a string with an embedded NUL
    // compares greater than its own text up to that NUL.
    return Sign(std::u16string_view(str_).compare(SafeView(text)));
}

int CString::CompareNoCase(LPCTSTR text) const
{
    const std::u16string_view other = SafeView(text);
    return vesk::CompareNoCase16(str_.data(), str_.size(), other.data(), other.size());
}

int CString::Collate(LPCTSTR text) const { return CollateStrings(str_, SafeView(text), false); }

int CString::CollateNoCase(LPCTSTR text) const { return CollateStrings(str_, SafeView(text), true); }

// ---------------------------------------------------------------------------
// Extraction

CString CString::Mid(int first) const { return Mid(first, GetLength() - std::max(first, 0)); }

// A negative start is moved to 0 without shortening the count, so Mid(-2, 3) of "abcdef" is "abc".
CString CString::Mid(int first, int count) const
{
    const int length = GetLength();
    if (first < 0) first = 0;
    if (count < 0) count = 0;
    if (first >= length) return CString();
    // Subtracting avoids the overflow that first + count could cause. For "abcdef", Mid(4,
    // INT_MAX) has 6 - 4 = 2 characters left and returns "ef".
    if (count > length - first) count = length - first;
    if (first == 0 && count == length) return *this;
    return CString(std::u16string_view(str_).substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

CString CString::Left(int count) const
{
    if (count <= 0) return CString();
    if (count >= GetLength()) return *this;
    return CString(std::u16string_view(str_).substr(0, static_cast<std::size_t>(count)));
}

CString CString::Right(int count) const
{
    if (count <= 0) return CString();
    if (count >= GetLength()) return *this;
    // For "abcdef" and count 2 the view starts at 6 - 2 = 4 and gives "ef". The test above keeps
    // this subtraction from going below zero.
    return CString(std::u16string_view(str_).substr(str_.size() - static_cast<std::size_t>(count)));
}

// Returns the leading run of characters that are in the set: "banana" with "abc" gives "ba". The
// scan also ends at an embedded NUL, and an empty or NULL set gives an empty result.
CString CString::SpanIncluding(LPCTSTR charSet) const
{
    const std::u16string_view set = SafeView(charSet);
    std::size_t n = 0;
    while (n < str_.size() && str_[n] != 0 && InSet(str_[n], set)) ++n;
    return Left(static_cast<int>(n));
}

// Returns the text before the first character of the set: "key=value" with "=" gives "key". An
// empty or NULL set keeps everything up to the first embedded NUL.
CString CString::SpanExcluding(LPCTSTR charSet) const
{
    const std::u16string_view set = SafeView(charSet);
    std::size_t n = 0;
    while (n < str_.size() && str_[n] != 0 && !InSet(str_[n], set)) ++n;
    return Left(static_cast<int>(n));
}

// ---------------------------------------------------------------------------
// Changes in place

CString& CString::MakeUpper()
{
    // The mapping runs in place over a counted buffer, so the length does not change and embedded
    // NULs do not stop it.
    CharUpperBuff(str_.data(), static_cast<DWORD>(str_.size()));
    return *this;
}

CString& CString::MakeLower()
{
    CharLowerBuff(str_.data(), static_cast<DWORD>(str_.size()));
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(str_.begin(), str_.end());
    return *this;
}

int CString::Replace(TCHAR oldChar, TCHAR newChar)
{
    // Equal characters count as no replacement, even when the character occurs.
    if (oldChar == newChar) return 0;
    int count = 0;
    for (auto& c : str_) {
        if (c == oldChar) {
            c = newChar;
            ++count;
        }
    }
    return count;
}

// Builds the result from the stretches between matches and searches only the original text, so
// inserted text is not matched again and replacing "a" with "aa" ends. For "aaa", "aa" and "b",
// the match at 0 adds "b", the search goes on at 2 and finds nothing, and the remaining "a" makes
// "ba" with a count of 1.
int CString::Replace(LPCTSTR oldText, LPCTSTR newText)
{
    const std::u16string_view from = SafeView(oldText);
    // An empty pattern would match at `pos` without moving it forward, and the loop would not end.
    if (from.empty()) return 0;
    const std::u16string to(SafeView(newText)); // either may point into this string
    std::u16string result;
    int count = 0;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = str_.find(from, pos);
        if (hit == std::u16string::npos) break;
        // Memory is reserved at the first match only, so a string without a match is left alone at
        // no allocation for the result.
        if (count == 0) result.reserve(str_.size());
        result.append(str_, pos, hit - pos);
        result += to;
        pos = hit + from.size();
        ++count;
    }
    if (count == 0) return 0;
    result.append(str_, pos, std::u16string::npos);
    // Stored only after the last search, since `from` may be a view into str_.
    str_ = std::move(result);
    return count;
}

int CString::Remove(TCHAR ch)
{
    // std::remove moves the kept characters to the front and returns their end. The leftover tail
    // is as long as the number removed, so it has to be measured before the erase: "banana"
    // without 'a' is "bnn" and gives 3.
    const auto end = std::remove(str_.begin(), str_.end(), ch);
    const int count = static_cast<int>(str_.end() - end);
    str_.erase(end, str_.end());
    return count;
}

int CString::Insert(int index, TCHAR ch)
{
    index = std::clamp(index, 0, GetLength());
    str_.insert(str_.begin() + index, ch);
    return GetLength();
}

int CString::Insert(int index, LPCTSTR text)
{
    index = std::clamp(index, 0, GetLength());
    // The temporary copy lets `text` point into this string, whose characters move during the
    // insert.
    if (text) str_.insert(static_cast<std::size_t>(index), std::u16string(text));
    return GetLength();
}

int CString::Delete(int index, int count)
{
    const int length = GetLength();
    if (index < 0) index = 0;
    // For "abcdef", Delete(4, 10) is cut to 2 characters and leaves "abcd". An index past the end
    // makes the difference negative, and the test below then skips the erase.
    if (count > length - index) count = length - index;
    if (count > 0) str_.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    return GetLength();
}

// ---------------------------------------------------------------------------
// Searching

int CString::Find(TCHAR ch, int start) const
{
    // A start equal to the length is refused here, as no character is left to find.
    if (start < 0 || start >= GetLength()) return -1;
    const std::size_t hit = str_.find(ch, static_cast<std::size_t>(start));
    return hit == std::u16string::npos ? -1 : static_cast<int>(hit);
}

int CString::Find(LPCTSTR text, int start) const
{
    // Unlike the character search, a start equal to the length is allowed, because an empty text
    // is found there: searching "abc" for "" from 3 gives 3.
    if (!text || start < 0 || start > GetLength()) return -1;
    const std::size_t hit = str_.find(text, static_cast<std::size_t>(start));
    return hit == std::u16string::npos ? -1 : static_cast<int>(hit);
}

int CString::ReverseFind(TCHAR ch) const
{
    const std::size_t hit = str_.rfind(ch);
    return hit == std::u16string::npos ? -1 : static_cast<int>(hit);
}

int CString::FindOneOf(LPCTSTR charSet) const
{
    const std::u16string_view set = SafeView(charSet);
    if (set.empty()) return -1;
    const std::size_t hit = str_.find_first_of(set);
    return hit == std::u16string::npos ? -1 : static_cast<int>(hit);
}

// Call it with start at 0 and pass the same variable back until it is -1; an empty result alone
// comes with that value. For "a,,b" and ",", the first call returns "a" and sets start to 2, the
// second skips the comma at 2, returns "b" and sets start to 5, and the third sets it to -1.
CString CString::Tokenize(LPCTSTR tokens, int& start) const
{
    const int length = GetLength();
    if (start >= 0 && start < length) {
        const std::u16string_view set = SafeView(tokens);
        if (set.empty()) {
            // No delimiters: the rest is one token. The position moves to the
            // end, so that the next call reports the end instead of handing
            // out the same token forever.
            CString rest = Mid(start);
            start = length;
            return rest;
        }
        std::size_t from = str_.find_first_not_of(set, static_cast<std::size_t>(start));
        if (from != std::u16string::npos) {
            std::size_t until = str_.find_first_of(set, from);
            if (until == std::u16string::npos) until = str_.size();
            // Steps over the delimiter that ended the token. After a token that reaches the end,
            // start is length + 1, which fails the range test on the next call.
            start = static_cast<int>(until) + 1;
            return CString(std::u16string_view(str_).substr(from, until - from));
        }
    }
    // Reached when start is outside the string or only delimiters remain.
    start = -1;
    return CString();
}

// ---------------------------------------------------------------------------
// Trimming

namespace {

// Counts the characters to drop first and erases them in one step, so the rest of the string is
// moved only once.
template <typename Pred>
void TrimLeftWhere(std::u16string& s, Pred drop)
{
    std::size_t n = 0;
    while (n < s.size() && drop(s[n])) ++n;
    s.erase(0, n);
}

template <typename Pred>
void TrimRightWhere(std::u16string& s, Pred drop)
{
    std::size_t n = s.size();
    while (n > 0 && drop(s[n - 1])) --n;
    s.erase(n);
}

} // namespace

CString& CString::TrimLeft()
{
    TrimLeftWhere(str_, IsSpace);
    return *this;
}

CString& CString::TrimLeft(TCHAR ch)
{
    TrimLeftWhere(str_, [ch](TCHAR c) { return c == ch; });
    return *this;
}

CString& CString::TrimLeft(LPCTSTR charSet)
{
    const std::u16string set(SafeView(charSet));
    TrimLeftWhere(str_, [&set](TCHAR c) { return InSet(c, set); });
    return *this;
}

CString& CString::TrimRight()
{
    TrimRightWhere(str_, IsSpace);
    return *this;
}

CString& CString::TrimRight(TCHAR ch)
{
    TrimRightWhere(str_, [ch](TCHAR c) { return c == ch; });
    return *this;
}

CString& CString::TrimRight(LPCTSTR charSet)
{
    const std::u16string set(SafeView(charSet));
    TrimRightWhere(str_, [&set](TCHAR c) { return InSet(c, set); });
    return *this;
}

// The right end is trimmed first, so the erase at the left has fewer characters to move.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(TCHAR ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(LPCTSTR charSet) { return TrimRight(charSet).TrimLeft(charSet); }

// ---------------------------------------------------------------------------
// Formatting

void CString::FormatV(LPCTSTR format, va_list args)
{
    // The format may be this string's own text.
    str_ = vesk::FormatV(format, args);
}

void CString::AppendFormatV(LPCTSTR format, va_list args)
{
    // The new text is complete before it is appended, so the format and its arguments may refer to
    // this string's current text.
    str_ += vesk::FormatV(format, args);
}

void CString::FormatMessageV(LPCTSTR format, va_list* args)
{
    // Built apart from str_, which the format or an insert may still point to while the message is
    // made.
    std::u16string out;
    if (args) vesk::FormatMessageInsertsV(out, format, *args);
    else vesk::FormatMessageInserts(out, format, nullptr, 0);
    str_ = std::move(out);
}

// Receives the arguments of the Format template after PassArg has turned each CString into a
// character pointer. Those pointers refer to the template's own parameter copies, which live until
// this call returns.
void CString::FormatArgs(LPCTSTR format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatIdArgs(UINT formatId, ...)
{
    CString format;
    // Returning before va_start needs no va_end, and the string keeps its old text.
    if (!format.LoadString(formatId)) return;
    va_list args;
    va_start(args, formatId);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormatArgs(LPCTSTR format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

void CString::AppendFormatIdArgs(UINT formatId, ...)
{
    CString format;
    if (!format.LoadString(formatId)) return;
    va_list args;
    va_start(args, formatId);
    AppendFormatV(format, args);
    va_end(args);
}

void CString::FormatMessageArgs(LPCTSTR format, ...)
{
    va_list args;
    va_start(args, format);
    // FormatMessageV takes the address of the list because it accepts a null pointer to mean that
    // there are no arguments.
    FormatMessageV(format, &args);
    va_end(args);
}

void CString::FormatMessageIdArgs(UINT formatId, ...)
{
    CString format;
    if (!format.LoadString(formatId)) return;
    va_list args;
    va_start(args, formatId);
    FormatMessageV(format, &args);
    va_end(args);
}

BOOL CString::LoadString(UINT id)
{
    int length = 0;
    const char16_t* text = vesk::FindStringResource(id, &length);
    if (!text) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return FALSE;
    }
    // The resource text is copied by its count, not up to a NUL.
    str_.assign(text, static_cast<std::size_t>(length));
    return TRUE;
}

// ---------------------------------------------------------------------------
// Buffer access. The string's own storage is handed out; characters between
// the length and the requested size read as NUL until written.

LPTSTR CString::GetBuffer() { return str_.data(); }

// Growing pads with NULs and changes the length at once: GetBuffer(10) on "abc" makes GetLength
// return 10 until ReleaseBuffer. If "hello" and its NUL are then written, ReleaseBuffer() sets the
// length to 5. A smaller minLength does not shorten the string. The pointer is invalid once the
// string reallocates.
LPTSTR CString::GetBuffer(int minLength)
{
    if (minLength > GetLength()) str_.resize(static_cast<std::size_t>(minLength));
    return str_.data();
}

LPTSTR CString::GetBufferSetLength(int length)
{
    // Unlike GetBuffer(int), this also cuts a longer string down to the requested length.
    str_.resize(CountedLength(length));
    return str_.data();
}

void CString::ReleaseBuffer(int newLength)
{
    std::size_t n;
    if (newLength < 0) {
        n = 0;
        while (n < str_.size() && str_[n] != 0) ++n;
    } else {
        // Clamping means that this call can only shorten the string, not extend it past what
        // GetBuffer made available.
        n = std::min(static_cast<std::size_t>(newLength), str_.size());
    }
    str_.resize(n);
}

// A negative length becomes 0 here, since ReleaseBuffer would take it as a request to look for the
// first NUL.
void CString::ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength < 0 ? 0 : newLength); }

LPTSTR CString::LockBuffer() { return str_.data(); }

// LockBuffer changes no state, so there is nothing to undo.
void CString::UnlockBuffer() {}

void CString::Preallocate(int length)
{
    // Only the capacity grows; the length and the text stay as they are.
    if (length > 0) str_.reserve(static_cast<std::size_t>(length));
}

void CString::FreeExtra() { str_.shrink_to_fit(); }
