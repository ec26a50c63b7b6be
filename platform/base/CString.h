// The framework's string class over UTF-16 (TCHAR = char16_t).
//
// Plain value semantics: every CString owns its characters, so independent
// copies may be used from different threads without locking. Indexes are
// ints as in the framework; no index, however wrong, crashes: reads outside
// the string give 0 or an empty result and writes outside it are ignored.
//
// The narrow (char) constructors and operators take text in the process
// code page (vesk::AnsiToWide). A pointer made with MAKEINTRESOURCE in
// place of text loads that string from the string table.
#pragma once

#include "platform/base/windef.h"

#include <concepts>
#include <cstdarg>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(LPCTSTR text);
    CString(LPCSTR text);
    CString(LPCTSTR text, int length);
    CString(LPCSTR text, int length);
    CString(TCHAR ch, int repeat = 1);
    CString(char ch, int repeat = 1);
    explicit CString(std::u16string_view text) : str_(text) {}
    ~CString() = default;

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(LPCTSTR text);
    CString& operator=(LPCSTR text);
    CString& operator=(TCHAR ch);
    CString& operator=(char ch);

    // --- Size and characters -------------------------------------------------
    int GetLength() const { return static_cast<int>(str_.size()); }
    bool IsEmpty() const { return str_.empty(); }
    void Empty() { str_.clear(); }
    // 0 for an index outside the string.
    TCHAR GetAt(int index) const;
    // Any integer type, so that an unsigned or long index is not ambiguous
    // with the built-in subscript of the LPCTSTR conversion.
    template <std::integral Index>
    TCHAR operator[](Index index) const
    {
        return std::in_range<int>(index) ? GetAt(static_cast<int>(index)) : TCHAR(0);
    }
    // Ignored for an index outside the string.
    void SetAt(int index, TCHAR ch);
    operator LPCTSTR() const { return str_.c_str(); }
    LPCTSTR GetString() const { return str_.c_str(); }
    void SetString(LPCTSTR text, int length);

    // --- Concatenation --------------------------------------------------------
    CString& operator+=(const CString& text) { str_ += text.str_; return *this; }
    CString& operator+=(LPCTSTR text);
    CString& operator+=(LPCSTR text);
    CString& operator+=(TCHAR ch) { str_ += ch; return *this; }
    CString& operator+=(char ch);
    void Append(LPCTSTR text, int length);
    void Append(const CString& text) { str_ += text.str_; }
    void AppendChar(TCHAR ch) { str_ += ch; }

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, LPCTSTR b);
    friend CString operator+(LPCTSTR a, const CString& b);
    friend CString operator+(const CString& a, TCHAR b);
    friend CString operator+(TCHAR a, const CString& b);
    friend CString operator+(CString&& a, const CString& b) { a += b; return std::move(a); }
    friend CString operator+(CString&& a, LPCTSTR b) { a += b; return std::move(a); }
    friend CString operator+(CString&& a, TCHAR b) { a += b; return std::move(a); }

    // --- Comparison (ordinal by code unit; NULL compares as empty) -----------
    int Compare(LPCTSTR text) const;
    int CompareNoCase(LPCTSTR text) const;
    // Locale-aware ordering (the collation of the C library's LC_COLLATE
    // locale; ordinal in the "C" locale, as the Windows runtime's).
    int Collate(LPCTSTR text) const;
    int CollateNoCase(LPCTSTR text) const;

    friend bool operator==(const CString& a, const CString& b) { return a.str_ == b.str_; }
    friend bool operator==(const CString& a, LPCTSTR b) { return a.Compare(b) == 0; }
    friend bool operator<(const CString& a, const CString& b) { return a.str_ < b.str_; }
    friend bool operator<(const CString& a, LPCTSTR b) { return a.Compare(b) < 0; }
    friend bool operator<(LPCTSTR a, const CString& b) { return b.Compare(a) > 0; }
    friend bool operator>(const CString& a, const CString& b) { return b < a; }
    friend bool operator>(const CString& a, LPCTSTR b) { return a.Compare(b) > 0; }
    friend bool operator>(LPCTSTR a, const CString& b) { return b.Compare(a) < 0; }
    friend bool operator<=(const CString& a, const CString& b) { return !(b < a); }
    friend bool operator<=(const CString& a, LPCTSTR b) { return a.Compare(b) <= 0; }
    friend bool operator<=(LPCTSTR a, const CString& b) { return b.Compare(a) >= 0; }
    friend bool operator>=(const CString& a, const CString& b) { return !(a < b); }
    friend bool operator>=(const CString& a, LPCTSTR b) { return a.Compare(b) >= 0; }
    friend bool operator>=(LPCTSTR a, const CString& b) { return b.Compare(a) <= 0; }

    // --- Extraction: counts and positions are clamped to the string ----------
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(LPCTSTR charSet) const;
    CString SpanExcluding(LPCTSTR charSet) const;

    // --- Changes in place ---------------------------------------------------
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    // Both return the number of replacements; an empty or NULL `oldText`
    // replaces nothing. Matches are found left to right without overlap.
    int Replace(TCHAR oldChar, TCHAR newChar);
    int Replace(LPCTSTR oldText, LPCTSTR newText);
    int Remove(TCHAR ch);
    // Both return the new length; the index is clamped to the string.
    int Insert(int index, TCHAR ch);
    int Insert(int index, LPCTSTR text);
    int Delete(int index, int count = 1);

    // --- Searching: -1 when not found or when `start` is outside ------------
    int Find(TCHAR ch, int start = 0) const;
    int Find(LPCTSTR text, int start = 0) const;
    int ReverseFind(TCHAR ch) const;
    int FindOneOf(LPCTSTR charSet) const;
    // The next token after `start` delimited by any of `tokens`; sets start
    // past it, or to -1 (returning an empty string) when no token is left.
    CString Tokenize(LPCTSTR tokens, int& start) const;

    // --- Trimming: whitespace, one character or any of a set -----------------
    CString& Trim();
    CString& Trim(TCHAR ch);
    CString& Trim(LPCTSTR charSet);
    CString& TrimLeft();
    CString& TrimLeft(TCHAR ch);
    CString& TrimLeft(LPCTSTR charSet);
    CString& TrimRight();
    CString& TrimRight(TCHAR ch);
    CString& TrimRight(LPCTSTR charSet);

    // --- Formatting (the printf dialect of format.h) -------------------------
    // A refused format (NULL, %n) leaves the string empty; a string id that
    // is not in the string table formats nothing and leaves it unchanged.
    template <typename... Args>
    void Format(LPCTSTR format, Args... args) { FormatArgs(format, PassArg(args)...); }
    template <typename... Args>
    void Format(UINT formatId, Args... args) { FormatIdArgs(formatId, PassArg(args)...); }
    void FormatV(LPCTSTR format, va_list args);
    template <typename... Args>
    void AppendFormat(LPCTSTR format, Args... args) { AppendFormatArgs(format, PassArg(args)...); }
    template <typename... Args>
    void AppendFormat(UINT formatId, Args... args) { AppendFormatIdArgs(formatId, PassArg(args)...); }
    void AppendFormatV(LPCTSTR format, va_list args);
    // %1 %2!d! message inserts; each argument is one pointer-sized value.
    template <typename... Args>
    void FormatMessage(LPCTSTR format, Args... args) { FormatMessageArgs(format, PassArg(args)...); }
    template <typename... Args>
    void FormatMessage(UINT formatId, Args... args) { FormatMessageIdArgs(formatId, PassArg(args)...); }
    void FormatMessageV(LPCTSTR format, va_list* args);

    // The string `id` of the string table; FALSE (string unchanged) when
    // there is none.
    BOOL LoadString(UINT id);

    // --- Direct buffer access -------------------------------------------------
    // A writable buffer of at least minLength + 1 characters holding the
    // string; ReleaseBuffer ends the access and sets the length (-1: up to
    // the first NUL; clamped to the buffer).
    LPTSTR GetBuffer();
    LPTSTR GetBuffer(int minLength);
    LPTSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void ReleaseBufferSetLength(int newLength);
    LPTSTR LockBuffer();
    void UnlockBuffer();
    void Preallocate(int length);
    void FreeExtra();

    // The characters as a standard string view (embedded NULs included).
    std::u16string_view View() const { return str_; }

private:
    template <typename T>
    static const T& PassArg(const T& value)
    {
        // Other objects would reach the argument list as garbage.
        static_assert(std::is_trivially_copyable_v<T>, "pass text to a format as a character pointer");
        return value;
    }
    static LPCTSTR PassArg(const CString& value) { return value.GetString(); }

    void FormatArgs(LPCTSTR format, ...);
    void FormatIdArgs(UINT formatId, ...);
    void AppendFormatArgs(LPCTSTR format, ...);
    void AppendFormatIdArgs(UINT formatId, ...);
    void FormatMessageArgs(LPCTSTR format, ...);
    void FormatMessageIdArgs(UINT formatId, ...);

    void AssignNarrow(LPCSTR text, std::size_t length);

    std::u16string str_;
};

template <>
struct std::hash<CString> {
    std::size_t operator()(const CString& s) const noexcept
    {
        return std::hash<std::u16string_view>()(s.View());
    }
};
