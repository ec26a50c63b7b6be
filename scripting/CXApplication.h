// The process-wide Application object of scripts. So far its type and the
// note balloon: the members come with the parts of the program they reach.
#pragma once

#include "platform/mfc/afxdisp.h"

class CXApplication : public CCmdTarget {
    DECLARE_DYNAMIC(CXApplication)
public:
    CXApplication();
    BSTR GetType();
    // A note balloon with the text whose tip touches the Point `position`
    // (screen coordinates); the size and extra arguments have no effect.
    // Always empty.
    VARIANT ShowNoteWindow(LPCTSTR text, const VARIANT& position, const VARIANT& size, const VARIANT& extra);
    DECLARE_DISPATCH_MAP()
};
