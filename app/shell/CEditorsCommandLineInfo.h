// The command line of a start: which file to open and where to put the
// caret, whether to run a script instead ("exec"), whether to come to the
// front, and the framework's shell and automation choices.
//
// Switches take '-'; a word that begins with '/' is a switch only when it
// names one of the switches below and no file of that path exists, so an
// absolute path is always a file.
#pragma once

#include "platform/mfc/CCommandLineInfo.h"

class CEditorsCommandLineInfo : public CCommandLineInfo {
public:
    CEditorsCommandLineInfo() = default;

    void ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast) override;
    BOOL IsKnownSwitch(LPCTSTR pszName) const override;

    int m_nRow = -1;    // 1-based line for the caret; negative: none
    int m_nColumn = -1; // 1-based display column; negative counts as 0
    CString m_strMethod = CString(u"DoCommand");
    CString m_strParameter;
    int m_bExec = 0;
    int m_bActivate = 1;
    // Cleared by the "dde", "Embedding" and "Automation" switches.
    int m_bUserControl = 1;
};
