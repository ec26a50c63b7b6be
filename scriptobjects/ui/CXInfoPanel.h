// The script object "InfoPanel": what a script does with one information
// panel. It makes tree forms in the panel, adds them as tabs, finds tabs and
// shows or hides the panel, always by sending the panel its messages; it
// holds only the panel, which lives until the program ends.
#pragma once

#include "platform/mfc/afxdisp.h"

class CInfoPanel;

class CXInfoPanel : public CCmdTarget {
    DECLARE_DYNAMIC(CXInfoPanel)
public:
    explicit CXInfoPanel(CInfoPanel* panel);

    CInfoPanel* const m_pPanel;

    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();
};
