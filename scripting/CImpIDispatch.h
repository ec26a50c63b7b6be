// The external object of the pages the program edits and runs as dialogs:
// one for the whole process, shared by every web-edit view. A page finds
// the script objects under their names ("Host", "Application", "File",
// "Browser", "Java", "HelpEngine", "CSharp", "XML", "Dialog").
#pragma once

#include "platform/mfc/afxdisp.h"

class CImpIDispatch : public CCmdTarget {
    DECLARE_DYNAMIC(CImpIDispatch)
public:
    // The shared object, made at first use; one reference for the caller.
    static IDispatch* Shared();
    // Lets go of the program's own reference (at exit).
    static void ReleaseShared();

    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();

    ~CImpIDispatch() override;
    IDispatch* HostObject() const { return m_pHost; }

private:
    CImpIDispatch();
    IDispatch* m_pHost = nullptr;
};
