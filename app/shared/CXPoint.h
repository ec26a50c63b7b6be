// The script object "Point": two integers, x and y, that scripts read and
// write (a screen position, or a width and a height), also through
// getX() and getY(). It stores nothing.
#pragma once

#include "platform/mfc/afxdisp.h"

class CXPoint : public CCmdTarget {
    DECLARE_DYNAMIC(CXPoint)
public:
    // One reference, held by the creator.
    CXPoint(long x = 0, long y = 0);

    // The point behind a script value, or null when it holds none.
    static CXPoint* FromVariant(const VARIANT& value);

    BSTR GetType();
    long GetX() { return m_x; }
    long GetY() { return m_y; }
    long m_x;
    long m_y;
    DECLARE_DISPATCH_MAP()
};
