// CCommandLineInfo: what a start's command line asks for.
//
// CWinApp::ParseCommandLine hands each word to ParseParam. A word starting
// with '-' is a switch. A word starting with '/' is a switch only when its
// name is a known switch (IsKnownSwitch) and no file of that path exists, so
// absolute paths are never taken for switches.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"

class CCommandLineInfo : public CObject {
public:
    CCommandLineInfo() = default;
    ~CCommandLineInfo() override = default;

    virtual void ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast);
    // Whether "/name" may be a switch; derived classes add their own names.
    virtual BOOL IsKnownSwitch(LPCTSTR pszName) const;

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    BOOL m_bRegisterPerUser = FALSE;
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };
    int m_nShellCommand = FileNew;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

protected:
    void ParseParamFlag(LPCTSTR pszParam);
    void ParseParamNotFlag(LPCTSTR pszParam);
    void ParseLast(BOOL bLast);
};
