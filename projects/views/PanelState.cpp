/*
 * Turns a root path into the name of a state file and moves a set of expanded paths between memory
 * and such a file. Reading takes in the whole file before it splits it, so a line may cross buffer
 * ends, and adds to the caller's set. Writing builds the whole text first and replaces the file
 * with it.
 */
#include "projects/views/PanelState.h"

#include "app/shared/Md5.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/PathRoutines.h"
#include "app/shell/AppFolders.h"
#include "platform/base/file.h"
#include "platform/base/handle.h"
#include "platform/base/utf.h"

#include <cstdio>
#include <string>

CString PanelStateName(LPCTSTR rootPath)
{
    CString name = ToNamedPath(rootPath);
    name.MakeLower();
    name.TrimLeft(u'@');
    name.Replace(u':', u'_');
    name.Replace(u'\\', u'_');
    name.Replace(u'/', u'_');
    // A text "c:\work" is "c__work" by now and becomes "c_work".
    name.Replace(u"__", u"_");
    if (name.GetLength() <= 32) return name;
    // The digest has 16 bytes, two digits each with the high half first, so a hashed name has 32
    // characters and no name gets longer than that.
    const std::string bytes = vesk::Utf16ToUtf8(name.View());
    MD5_CTX md5;
    MD5Init(&md5);
    MD5Update(static_cast<UINT>(bytes.size()), &md5, reinterpret_cast<const BYTE*>(bytes.data()));
    MD5Final(&md5);
    CString hex;
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    for (BYTE b : md5.digest) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

CString PanelStateFileName(LPCTSTR rootPath)
{
    CString folder = g_dataPath;
    AppendPathComponent(folder, u"PanelStates");
    CreateDirectoryPath(folder);
    CString file = folder;
    AppendPathComponent(file, PanelStateName(rootPath) + u".txt");
    return file;
}

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

void AddLine(std::string_view line, ExpandedSet& set)
{
    if (line.find('\0') != std::string_view::npos) return; // no path holds one
    std::u16string text = vesk::Utf8ToUtf16(line);
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    // Trimming also takes off the '\r' that the split at '\n' leaves, so a path reads back as it
    // was written.
    if (e > b) set.insert(CString(std::u16string_view(text).substr(b, e - b)));
}

} // namespace

void ReadPanelState(LPCTSTR file, ExpandedSet& set)
{
    HANDLE h = CreateFile(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    std::string all;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) all.append(buf, got);
    CloseHandle(h);
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        AddLine(std::string_view(all).substr(start, end - start), set);
        // A last line without '\n' has its end at all.size(), so this step also ends the loop.
        start = end + 1;
    }
}

bool WritePanelState(LPCTSTR file, const ExpandedSet& set)
{
    std::string all;
    for (const CString& path : set) all += vesk::Utf16ToUtf8(path.View()) + "\r\n";
    HANDLE h = CreateFile(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    // A short write counts as a failure too.
    const bool ok = WriteFile(h, all.data(), static_cast<DWORD>(all.size()), &done, nullptr) && done == all.size();
    CloseHandle(h);
    return ok;
}
