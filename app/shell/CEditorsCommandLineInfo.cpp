#include "app/shell/CEditorsCommandLineInfo.h"

#include "app/shell/GlobalObjects.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"

#include <cstdlib>
#include <string>

namespace {

bool Exact(LPCTSTR p, LPCTSTR name) { return std::u16string_view(p) == name; }
bool AnyCase(LPCTSTR p, LPCTSTR name) { return ::lstrcmpi(p, name) == 0; }
bool Prefix(LPCTSTR p, LPCTSTR name) { return std::u16string_view(p).starts_with(name); }

// The C library's string-to-integer conversion: leading blanks, a sign,
// digits; anything else ends the number, no digits give 0.
int ToInt(LPCTSTR p)
{
    const std::string narrow = vesk::Utf16ToUtf8(p);
    return std::atoi(narrow.c_str());
}

} // namespace

BOOL CEditorsCommandLineInfo::IsKnownSwitch(LPCTSTR p) const
{
    if (CCommandLineInfo::IsKnownSwitch(p)) return TRUE;
    for (LPCTSTR name : {u"row=", u"col=", u"param=", u"method=", u"inifile=", u"exec", u"noactivate", u"nokerno",
                         u"noindex"})
        if (Prefix(p, name)) return TRUE;
    return FALSE;
}

void CEditorsCommandLineInfo::ParseParam(LPCTSTR p, BOOL bFlag, BOOL bLast)
{
    if (bFlag) {
        // The first switch of the table that matches wins.
        if (Exact(p, u"pt")) m_nShellCommand = FilePrintTo;
        else if (Exact(p, u"p")) m_nShellCommand = FilePrint;
        else if (AnyCase(p, u"Unregister") || AnyCase(p, u"Unregserver")) m_nShellCommand = AppUnregister;
        else if (Exact(p, u"dde")) {
            m_nShellCommand = FileDDE;
            m_bUserControl = 0;
        } else if (AnyCase(p, u"Embedding")) {
            m_bRunEmbedded = TRUE;
            m_bShowSplash = FALSE;
            m_bUserControl = 0;
        } else if (AnyCase(p, u"Automation")) {
            m_bRunAutomated = TRUE;
            m_bShowSplash = FALSE;
            m_bUserControl = 0;
        } else if (Prefix(p, u"row=")) m_nRow = ToInt(p + 4);
        else if (Prefix(p, u"col=")) m_nColumn = ToInt(p + 4);
        else if (Prefix(p, u"param=")) m_strParameter = p + 6;
        else if (Prefix(p, u"method=")) m_strMethod = p + 7;
        else if (Prefix(p, u"inifile=")) {
            // Only an existing file replaces the master.ini path.
            if (::GetFileAttributes(p + 8) != INVALID_FILE_ATTRIBUTES) g_masterIniPath = p + 8;
        } else if (Prefix(p, u"exec")) {
            m_bExec = 1;
            m_bShowSplash = FALSE;
            m_nShellCommand = FileNothing;
        } else if (Prefix(p, u"noactivate")) m_bActivate = 0;
        else if (Prefix(p, u"nokerno") || Prefix(p, u"noindex")) g_bKernoEnabled = 0;
    } else {
        ParseParamNotFlag(p);
    }
    // The framework's last-argument rule alone: the splash choice made by the
    // switches above stays as it is.
    if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) m_nShellCommand = FileOpen;
}
