// The process-wide Application object of scripts. So far only its type: the
// members come with the parts of the program they reach.
#pragma once

#include "platform/mfc/afxdisp.h"

class CXApplication : public CCmdTarget {
    DECLARE_DYNAMIC(CXApplication)
public:
    CXApplication();
    BSTR GetType();
    DECLARE_DISPATCH_MAP()
};
