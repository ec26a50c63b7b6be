// The textual requests the shell and a second start of the program hand to
// the running instance:
//   [open("path")]  [open("path","row","column")]  [open("path","row")]
//   [exec("script","function","parameter","flag")]
// No white space; every value in double quotes. The parser checks every
// separator and never reads past the end of the text: anything else is
// malformed and is not carried out.
#pragma once

#include "platform/base/CString.h"

class CEditorsCommandLineInfo;

enum class ShellRequestKind {
    notOurs,   // not an open or exec request in any letter case
    malformed, // looks like one of ours but is not in the exact form
    open,
    exec,
};

// The kind of the request; for open and exec the record gets the values:
// open sets m_nShellCommand FileOpen, m_strFileName, m_nRow, m_nColumn (-1
// when absent); exec sets FileNothing, m_bExec, m_strFileName (the script),
// m_strMethod, m_strParameter and m_bActivate. The parameter may itself
// contain double quotes: it runs up to the separator before the flag.
ShellRequestKind ParseShellRequest(LPCTSTR text, CEditorsCommandLineInfo& info);
