/*
 * Gives scripts direct read and write access to two integers and turns a script value back into
 * the C++ object behind it.
 */
#include "app/shared/CXPoint.h"

#include "app/shared/ScriptParams.h"

IMPLEMENT_DYNAMIC(CXPoint, CCmdTarget)

BEGIN_DISPATCH_MAP(CXPoint, CCmdTarget)
    DISP_PROPERTY_EX(CXPoint, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY(CXPoint, "x", m_x, VT_I4)
    DISP_PROPERTY(CXPoint, "y", m_y, VT_I4)
    DISP_FUNCTION(CXPoint, "getX", GetX, VT_I4, VTS_NONE)
    DISP_FUNCTION(CXPoint, "getY", GetY, VT_I4, VTS_NONE)
END_DISPATCH_MAP()

CXPoint::CXPoint(long x, long y) : m_x(x), m_y(y) { EnableAutomation(); }

BSTR CXPoint::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Point");
}

CXPoint* CXPoint::FromVariant(const VARIANT& value)
{
    const VARIANT* v = &value;
    // A by-reference argument holds a pointer to the real VARIANT; one level is unwrapped.
    if (V_VT(v) == (VT_VARIANT | VT_BYREF) && v->pvarVal) v = v->pvarVal;
    if (V_VT(v) != VT_DISPATCH || !v->pdispVal) return nullptr;
    // An object of another class fails the cast and gives null.
    return dynamic_cast<CXPoint*>(CCmdTarget::FromIDispatch(v->pdispVal));
}
