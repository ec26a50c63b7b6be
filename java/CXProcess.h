// The script object "Process" (Host.newProcess): runs a console program as
// an interactive session whose output goes to an output tab, and sends it
// input. A script learns of the end of a run with a stop entry through the
// end script's OnNotify, called with an empty text.
#pragma once

#include "platform/mfc/afxdisp.h"
#include "platform/base/synch.h"

class COutputEdit;
struct InteractData;

class CXProcess : public CCmdTarget {
    DECLARE_DYNAMIC(CXProcess)
public:
    // One reference, held by the creator.
    CXProcess();
    ~CXProcess() override;
    CXProcess(const CXProcess&) = delete;
    CXProcess& operator=(const CXProcess&) = delete;

    // Called by a session of this object when it is deleted: the object
    // forgets it when it is still its session (a later run's session stays),
    // and the reference the session held on the object goes.
    void DetachSession(InteractData* session);

    // Script members.
    BSTR GetType();
    void SetOutput(const VARIANT& output);
    void SetShowWindow(long show);
    long Run(LPCTSTR applicationPath, LPCTSTR commandLine, LPCTSTR endScript, const VARIANT& stopEntry);
    void SendCommand(LPCTSTR text);

    DECLARE_DISPATCH_MAP()

private:
    CRITICAL_SECTION m_lock;
    InteractData* m_session = nullptr;
    COutputEdit* m_pOutput = nullptr;
    int m_nShowWindow = 1;
    DWORD m_creationFlags = 0;
};
