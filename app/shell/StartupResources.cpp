/*
 * Fills the global code-page list and description map, then creates the events and the other
 * resources start-up needs. Installed code pages arrive through a callback as number texts, are
 * turned into names, joined by five fixed Unicode entries and sorted; the sorted list then feeds
 * the descriptions and the registered names. The leading number of an entry is its key throughout.
 * g_installPath must be set before InitResources, since the help path is built from it.
 */
#include "app/shell/StartupResources.h"

#include "app/shell/AppFolders.h"
#include "app/shared/CodePages.h"
#include "app/shell/GlobalObjects.h"
#include "platform/base/codepage.h"
#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/winuser.h"

#include <cstdlib>
#include <string>
#include <vector>

AppEvents g_appEvents;

namespace {

// The enumeration callback takes no context argument, so it finds its target here. The pointer is
// set only around the enumeration, as it refers to a local vector; two enumerations must not
// overlap.
std::vector<CString>* g_enumerated = nullptr;

BOOL CALLBACK CollectCodePage(LPWSTR text)
{
    if (g_enumerated && text) g_enumerated->emplace_back(text);
    // TRUE asks for the next code page; FALSE would end the enumeration.
    return TRUE;
}

void CloseOne(HANDLE& h)
{
    if (h) ::CloseHandle(h);
    // Clearing the handle makes a repeated Close harmless.
    h = nullptr;
}

} // namespace

void AppEvents::Close()
{
    CloseOne(waitEvent);
    CloseOne(requestEvent);
    CloseOne(busyEvent);
    CloseOne(smartKeyCancel);
}

int LeadingNumber(const CString& entry)
{
    // Reading stops at the first character that is not a digit: "1200 (Unicode" gives 1200. Text
    // without a leading number gives 0.
    return std::atoi(vesk::Utf16ToUtf8(LPCTSTR(entry)).c_str());
}

CString CodePageDescription(const CString& entry)
{
    const int open = entry.Find(u'(');
    if (open < 0) return entry;
    // Counting the depth finds the partner of the first parenthesis: "10 (A (B) C)" gives "A (B)
    // C". If it is never closed, the whole entry is returned.
    int depth = 0;
    for (int i = open; i < entry.GetLength(); ++i) {
        const WCHAR c = entry[i];
        if (c == u'(') ++depth;
        else if (c == u')' && --depth == 0) return entry.Mid(open + 1, i - open - 1);
    }
    return entry;
}

void SortCodePageList(CStringList& list)
{
    std::vector<CString> items;
    for (POSITION pos = list.GetHeadPosition(); pos;) items.push_back(list.GetNext(pos));
    // Neighbour exchanges, only on a strictly smaller later number: equal
    // numbers keep their order.
    const size_t n = items.size();
    // Each pass moves the largest remaining number to the end, so the next can stop one earlier.
    // Writing pass + 1 < n avoids the unsigned wrap that n - 1 would have on an empty list.
    for (size_t pass = 0; pass + 1 < n; ++pass) {
        bool exchanged = false;
        for (size_t i = 0; i + 1 < n - pass; ++i) {
            if (LeadingNumber(items[i + 1]) < LeadingNumber(items[i])) {
                std::swap(items[i], items[i + 1]);
                exchanged = true;
            }
        }
        if (!exchanged) break;
    }
    list.RemoveAll();
    for (const CString& s : items) list.AddTail(s);
}

void InitResources()
{
    g_codePageList.RemoveAll();
    g_codePageDescriptions.RemoveAll();
    std::vector<CString> enumerated;
    g_enumerated = &enumerated;
    ::EnumSystemCodePages(CollectCodePage, CP_INSTALLED);
    g_enumerated = nullptr;
    for (const CString& number : enumerated) {
        CString name;
        GetCodePageName(LeadingNumber(number), name);
        // A code page without a name is left out of the list.
        if (!name.IsEmpty()) g_codePageList.AddTail(name);
    }
    for (LPCTSTR fixed : {u"1200 (Unicode UTF-16 Little-Endian with BOM)", u"1201 (Unicode UTF-16 Big-Endian with BOM)",
                          u"65002 (UTF-8 with BOM)", u"65003 (Unicode UTF-16 Little-Endian no BOM)",
                          u"65004 (Unicode UTF-16 Big-Endian no BOM)"})
        g_codePageList.AddTail(CString(fixed));
    SortCodePageList(g_codePageList);
    for (POSITION pos = g_codePageList.GetHeadPosition(); pos;) {
        const CString entry = g_codePageList.GetNext(pos);
        const CString description = CodePageDescription(entry);
        g_codePageDescriptions.SetAt(LeadingNumber(entry), description);
        SetCodePageName(LeadingNumber(entry), entry);
    }
    // A default chosen earlier is kept. Otherwise the name given for code page 0 supplies it: a
    // name starting "1252 (" would make it 1252.
    if (g_defaultCodePage == 0) {
        CString name;
        GetCodePageName(0, name);
        if (!name.IsEmpty()) g_defaultCodePage = LeadingNumber(name);
    }

    // Releases the handles of an earlier call before they are overwritten.
    g_appEvents.Close();
    g_appEvents.waitEvent = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
    g_appEvents.requestEvent = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
    g_appEvents.busyEvent = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    g_appEvents.smartKeyCancel = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);

    if (CWinApp* app = AfxGetApp()) {
        // The application owns this string on the heap, hence the free and the duplicate.
        free(const_cast<LPTSTR>(app->m_pszHelpFilePath));
        app->m_pszHelpFilePath = _wcsdup(g_installPath + u"/Ide/Editors.hlp");
    }
    g_lineStateClipboardFormat = ::RegisterClipboardFormat(u"ZV_LineState");
    // Sockets need no initialisation here; the internet features test this.
    g_bSocketsAvailable = 1;
}
