/*
 * Exposes a rectangle with four edges to scripts through automation. The edges are bound straight
 * to the fields, so a script's write takes effect unchecked, and width and height are worked out
 * from them at each call.
 */
#include "app/shared/CXRect.h"

#include "app/shared/CXPoint.h"
#include "app/shared/ScriptParams.h"

IMPLEMENT_DYNAMIC(CXRect, CCmdTarget)

BEGIN_DISPATCH_MAP(CXRect, CCmdTarget)
    DISP_PROPERTY(CXRect, "top", m_top, VT_I4)
    DISP_PROPERTY(CXRect, "left", m_left, VT_I4)
    DISP_PROPERTY(CXRect, "bottom", m_bottom, VT_I4)
    DISP_PROPERTY(CXRect, "right", m_right, VT_I4)
    DISP_PROPERTY_EX(CXRect, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXRect, "width", Width, VT_I4, VTS_NONE)
    DISP_FUNCTION(CXRect, "height", Height, VT_I4, VTS_NONE)
    DISP_FUNCTION(CXRect, "topLeft", TopLeft, VT_DISPATCH, VTS_NONE)
    DISP_FUNCTION(CXRect, "bottomRight", BottomRight, VT_DISPATCH, VTS_NONE)
    DISP_FUNCTION(CXRect, "isPointInRect", IsPointInRect, VT_BOOL, VTS_VARIANT)
END_DISPATCH_MAP()

CXRect::CXRect() { EnableAutomation(); }

CXRect::CXRect(const RECT& rect) : m_top(rect.top), m_left(rect.left), m_bottom(rect.bottom), m_right(rect.right)
{
    EnableAutomation();
}

BSTR CXRect::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Rect");
}

// The point's creation reference passes to the caller, as GetIDispatch(FALSE) adds none. The point
// is a copy, so changing it leaves the edges alone.
LPDISPATCH CXRect::TopLeft() { return (new CXPoint(m_left, m_top))->GetIDispatch(FALSE); }

LPDISPATCH CXRect::BottomRight() { return (new CXPoint(m_right, m_bottom))->GetIDispatch(FALSE); }

BOOL CXRect::IsPointInRect(const VARIANT& value)
{
    // A null point answers FALSE. With left 0 and right 10, x = 9 is inside and x = 10 is not.
    auto* point = static_cast<CXPoint*>(VariantToObject(value, RUNTIME_CLASS(CXPoint)));
    return point && Contains(point->m_x, point->m_y);
}
