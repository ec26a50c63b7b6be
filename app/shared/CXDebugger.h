// The base of the debugger script objects. A debugger session enters its
// object in the named script objects as "Debugger"; the editor's debugger
// commands run the scripts its handler properties name ("stepHandler",
// "continueHandler", ...) and stay disabled while no such object is entered.
#pragma once

#include "platform/mfc/afxdisp.h"

#include <map>

class CXDebugger : public CCmdTarget {
    DECLARE_DYNAMIC(CXDebugger)
public:
    // One reference, held by the creator.
    CXDebugger();

    // The script path of a handler property, empty when it is not set.
    CString GetHandler(LPCTSTR property) const;
    void SetHandler(LPCTSTR property, const CString& path);

    // The debugger entered as "Debugger", without a reference added (the
    // table keeps one); null when the name holds nothing of this family.
    static CXDebugger* FindNamed();
    // Enters `debugger` as "Debugger" (the table takes its own reference);
    // null removes the entry.
    static void SetNamed(CXDebugger* debugger);

    // Set when the session talks to its program over a JDWP transport
    // instead of the command-line debugger.
    BOOL m_bOverJdwp = FALSE;

private:
    std::map<CString, CString> m_handlers;
};
