// The script object "WorkspaceTab": one tab of the workspace panel, named.
// It keeps nothing but the name and sends every request to the main window,
// so it stays usable after its tab was closed and made again.
#pragma once

#include "platform/mfc/afxdisp.h"

class CXWorkspaceTab : public CCmdTarget {
public:
    explicit CXWorkspaceTab(const CString& name);

    const CString m_strName;

    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();
};
