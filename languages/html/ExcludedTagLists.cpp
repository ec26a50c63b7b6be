/*
 * Fills three global tag lists from files under the tools folder. Each file is read whole as
 * bytes, split at line feeds, cut and then decoded. The tools path and the default code page must
 * be set before the load, since both are read during it.
 */
#include "languages/html/ExcludedTagLists.h"

#include "app/shared/CodePages.h"
#include "app/shell/AppFolders.h"
#include "platform/base/codepage.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/handle.h"

#include <algorithm>
#include <string>

std::vector<CString> g_excludedOpenTags;
std::vector<CString> g_excludedCloseTags;
std::vector<CString> g_ignoredOpenTags;

namespace {

constexpr size_t kMaxEntry = 260;

// False means that the file did not open or a read failed. A read of 0 bytes ends the loop as a
// success, so an empty file is no error.
bool ReadBytes(const CString& path, std::string& bytes)
{
    HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes.clear();
    char chunk[4096];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr)) && got > 0) bytes.append(chunk, got);
    CloseHandle(file);
    return ok;
}

void ReadList(const CString& path, std::vector<CString>& list)
{
    std::string bytes;
    if (!ReadBytes(path, bytes)) return;
    const UINT codePage = static_cast<UINT>(g_defaultCodePage);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        // Keeps the first 260 bytes of a line: a line of 300 loses 40, and the next one still
        // starts after the line feed.
        std::string line = bytes.substr(start, std::min(end - start, kMaxEntry));
        start = end + 1;
        // The CR of a CR LF line end is a control character too.
        size_t cut = 0;
        while (cut < line.size() && static_cast<unsigned char>(line[cut]) >= 0x20) ++cut;
        // A space is 0x20 and stays, while a tab ends the entry.
        line.resize(cut);
        if (line.empty()) continue;
        WCHAR wide[kMaxEntry + 1];
        const int n = MultiByteToWideChar(codePage, 0, line.data(), static_cast<int>(line.size()), wide,
                                          static_cast<int>(kMaxEntry));
        // Given an explicit length without a null, the API writes no terminator, so n sets the
        // size; 0 means the conversion failed.
        if (n > 0) list.emplace_back(wide, n);
    }
}

} // namespace

void LoadExcludedTagLists()
{
    // Keeps a repeated call from appending the same entries again.
    if (!g_excludedOpenTags.empty() || !g_excludedCloseTags.empty()) return;
    const CString folder = g_toolsPath + u"/Data/Keywords/html/ExcludedTags/";
    ReadList(folder + u"open.data", g_excludedOpenTags);
    ReadList(folder + u"close.data", g_excludedCloseTags);
    ReadList(folder + u"ignoreOpen.data", g_ignoredOpenTags);
}
