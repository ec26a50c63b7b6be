/*
 * Converts text between UTF-16 and narrow code pages, and manages the default page, the page
 * recorded per file and the pages' display names. The default is a plain global read at each call,
 * so InitDefaultCodePage should run before the functions that depend on it. File records sit in
 * the store from OpenFileEncodings under a normalised path, and a path without a record means the
 * default. Conversions go through two helpers that measure the result first and then fill it.
 */
#include "app/shared/CodePages.h"

#include "app/shared/AppServices.h"
#include "app/shared/FileEncodings.h"
#include "platform/base/codepage.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/wstring.h"

#include <cstring>
#include <map>
#include <mutex>

int g_defaultCodePage = 0;

namespace {

// Gives different spellings of a path one key: "C:/Src/A.txt" and "c:\src\a.txt" both become the
// latter. Nothing is made absolute, so a relative and a full path to one file stay separate keys.
CString EncodingKey(LPCTSTR path)
{
    CString key(path ? path : u"");
    for (int i = 0; i < key.GetLength(); ++i) key.SetAt(i, vesk::ToLower16(key[i]));
    key.Replace(u'/', u'\\');
    return key;
}

// Guards the name map; hold it for every access to CodePageNames().
std::mutex g_nameLock;
std::map<int, CString>& CodePageNames()
{
    static std::map<int, CString> m;
    return m;
}

// The names when the system cannot describe a page itself.
struct FixedName {
    int codePage;
    const char16_t* name;
};
constexpr FixedName kFixedNames[] = {
    {874, u"874 - Thai"},
    {932, u"932 - Japan"},
    {936, u"936 - Chinese (PRC, Singapore)"},
    {949, u"949 - Korean"},
    {950, u"950 - Chinese (Taiwan; Hong Kong SAR, PRC)"},
    {1200, u"1200 - Unicode (BMP of ISO 10646)"},
    {1250, u"1250 - Eastern European"},
    {1251, u"1251 - Cyrillic"},
    {1252, u"1252 - Latin 1 (US, Western Europe)"},
    {1253, u"1253 - Greek"},
    {1254, u"1254 - Turkish"},
    {1255, u"1255 - Hebrew"},
    {1256, u"1256 - Arabic"},
    {1257, u"1257 - Baltic"},
};

bool IsEmptyInput(const void* text, int count) { return !text || count == 0 || count < -1; }

CString ToWide(UINT codePage, LPCSTR text, int byteCount)
{
    if (IsEmptyInput(text, byteCount)) return CString();
    // The length is made explicit because with -1 the system call would count the terminator as
    // part of the result.
    const int bytes = byteCount == -1 ? static_cast<int>(std::strlen(text)) : byteCount;
    if (bytes == 0) return CString();
    const int n = MultiByteToWideChar(codePage, 0, text, bytes, nullptr, 0);
    if (n <= 0) return CString();
    CString out;
    const int m = MultiByteToWideChar(codePage, 0, text, bytes, out.GetBuffer(n), n);
    // With an explicit input length no terminator is written, so the length is passed on instead
    // of being searched for. A failed conversion gives an empty text.
    out.ReleaseBuffer(m > 0 ? m : 0);
    return out;
}

std::string ToNarrow(UINT codePage, LPCWSTR text, int charCount)
{
    if (IsEmptyInput(text, charCount)) return {};
    const int chars = charCount == -1 ? lstrlen(text) : charCount;
    if (chars == 0) return {};
    // The two null pointers at the end matter: for UTF-8, which can be the default page, the call
    // fails if either is set.
    const int n = WideCharToMultiByte(codePage, 0, text, chars, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    const int m = WideCharToMultiByte(codePage, 0, text, chars, out.data(), n, nullptr, nullptr);
    out.resize(m > 0 ? static_cast<std::size_t>(m) : 0);
    return out;
}

} // namespace

void InitDefaultCodePage(int setting)
{
    if (setting != 0) {
        g_defaultCodePage = setting;
        return;
    }
    CString name;
    GetCodePageName(0, name);
    // Only the leading digits count, so "1252  (Windows Latin 1)" gives 1252. A name that does not
    // start with a number gives 0, and GetACP() decides instead.
    const int number = _wtoi(name);
    g_defaultCodePage = number > 0 ? number : static_cast<int>(GetACP());
}

bool GetFileCodePage(int& codePage, LPCTSTR path)
{
    codePage = g_defaultCodePage;
    return OpenFileEncodings().Lookup(EncodingKey(path), codePage);
}

int SetFileCodePage(int codePage, LPCTSTR path, bool ask)
{
    FileEncodingStore& store = OpenFileEncodings();
    const CString key = EncodingKey(path);
    // This comes before the `ask` branch, so going back to the default removes a record without a
    // question.
    if (codePage < 0 || codePage == g_defaultCodePage) {
        // A file in the default code page carries no record.
        store.Remove(key);
        return g_defaultCodePage;
    }
    if (ask && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES) {
        int recorded = 0;
        if (!store.Lookup(key, recorded)) {
            store.Store(key, codePage);
            // Without a record the file counted as being in the default page, so that is the
            // earlier value to report, and no question is needed.
            return g_defaultCodePage;
        }
        if (recorded != codePage) {
            CString question;
            question.Format(u"Do you want to change the code page of %s from %i to %i", path, recorded, codePage);
            if (AppServices::MessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES) store.Store(key, codePage);
        }
        // The earlier page is returned whatever the user answers. With 1251 recorded and 932
        // requested the result is 1251 after Yes and after No, so it does not tell whether the
        // change was made.
        return recorded;
    }
    store.Store(key, codePage);
    return g_defaultCodePage;
}

void GetCodePageName(int codePage, CString& out)
{
    CPINFOEX info;
    // The sign is tested first because the cast would turn a negative number into a huge page
    // number. Pages the system cannot describe fall through to the fixed names, then to the bare
    // number.
    if (codePage >= 0 && GetCPInfoEx(static_cast<UINT>(codePage), 0, &info)) {
        out = info.CodePageName;
        return;
    }
    for (const auto& f : kFixedNames) {
        if (f.codePage == codePage) {
            out = f.name;
            return;
        }
    }
    out.Format(u"%d", codePage);
}

void SetCodePageName(int codePage, LPCTSTR name)
{
    std::lock_guard<std::mutex> g(g_nameLock);
    // A null name is stored as an empty one, so a later lookup still reports it as found.
    CodePageNames()[codePage] = name ? name : u"";
}

bool LookupCodePageName(int codePage, CString& out)
{
    std::lock_guard<std::mutex> g(g_nameLock);
    auto it = CodePageNames().find(codePage);
    if (it == CodePageNames().end()) return false;
    out = it->second;
    return true;
}

CString MultiByteToNewWide(LPCSTR text, int byteCount)
{
    return ToWide(static_cast<UINT>(g_defaultCodePage), text, byteCount);
}

CString Utf8ToNewWide(LPCSTR text, int byteCount) { return ToWide(CP_UTF8, text, byteCount); }

std::string WideToNewMultiByte(LPCWSTR text, int charCount)
{
    return ToNarrow(static_cast<UINT>(g_defaultCodePage), text, charCount);
}

std::string Utf8ToNewMultiByte(LPCSTR text, int byteCount)
{
    // The detour through UTF-16 passes an explicit length on, so zero characters inside the text
    // do not cut it short.
    const CString wide = Utf8ToNewWide(text, byteCount);
    return ToNarrow(static_cast<UINT>(g_defaultCodePage), wide, wide.GetLength());
}
