/*
 * Turns the words of a command line, passed one by one to ParseParam, into a shell command, mode
 * flags and file and printer names. Switches act at once, other words fill the name fields in
 * order, and the last word lets ParseLast settle what depends on the whole line.
 */
#include "platform/mfc/CCommandLineInfo.h"

#include "platform/base/wstring.h"

namespace {
// Ignores case, so "PT" and "pt" are the same switch.
bool Is(LPCTSTR a, LPCTSTR b) { return ::lstrcmpi(a, b) == 0; }
} // namespace

void CCommandLineInfo::ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast)
{
    if (bFlag) ParseParamFlag(pszParam);
    else ParseParamNotFlag(pszParam);
    ParseLast(bLast);
}

// Lists the names ParseParamFlag acts on; a new switch belongs in both.
BOOL CCommandLineInfo::IsKnownSwitch(LPCTSTR p) const
{
    for (LPCTSTR name : {u"pt", u"p", u"Register", u"Regserver", u"RegisterPerUser", u"RegserverPerUser",
                         u"Unregister", u"Unregserver", u"UnregisterPerUser", u"UnregserverPerUser", u"dde",
                         u"Embedding", u"Automation"})
        if (Is(p, name)) return TRUE;
    return FALSE;
}

void CCommandLineInfo::ParseParamFlag(LPCTSTR p)
{
    if (Is(p, u"pt")) m_nShellCommand = FilePrintTo;
    else if (Is(p, u"p")) m_nShellCommand = FilePrint;
    else if (Is(p, u"Register") || Is(p, u"Regserver")) m_nShellCommand = AppRegister;
    else if (Is(p, u"RegisterPerUser") || Is(p, u"RegserverPerUser")) {
        m_nShellCommand = AppRegister;
        m_bRegisterPerUser = TRUE;
    } else if (Is(p, u"Unregister") || Is(p, u"Unregserver")) m_nShellCommand = AppUnregister;
    else if (Is(p, u"UnregisterPerUser") || Is(p, u"UnregserverPerUser")) {
        m_nShellCommand = AppUnregister;
        m_bRegisterPerUser = TRUE;
    } else if (Is(p, u"dde")) m_nShellCommand = FileDDE;
    else if (Is(p, u"Embedding")) {
        m_bShowSplash = FALSE;
        m_bRunEmbedded = TRUE;
    } else if (Is(p, u"Automation")) {
        m_bShowSplash = FALSE;
        m_bRunAutomated = TRUE;
    }
}

void CCommandLineInfo::ParseParamNotFlag(LPCTSTR p)
{
    // The first empty field takes the word. After "pt", four words become file, printer, driver
    // and port; the switch has to come before the printer's name, or that word is dropped.
    if (m_strFileName.IsEmpty()) m_strFileName = p;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty()) m_strPrinterName = p;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty()) m_strDriverName = p;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty()) m_strPortName = p;
}

void CCommandLineInfo::ParseLast(BOOL bLast)
{
    if (!bLast) return;
    // Only a command still at FileNew turns into an open: with "p" the file is printed instead.
    if (m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) m_nShellCommand = FileOpen;
    m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}
