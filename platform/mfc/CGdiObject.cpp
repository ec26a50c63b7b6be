/*
 * Wraps GDI handles in C++ objects and decides when a handle is deleted. The creation methods here
 * make a raw handle and pass it to Attach, which replaces the object's old one; the destructor
 * goes through DeleteObject. FromHandle works the other way, looking a raw handle up in the thread
 * state's temporaryGdi map and adding a wrapper when there is none. Those wrappers only borrow
 * their handles, so DeleteTempMap must clear them before destroying them.
 */
#include "platform/mfc/CGdiObject.h"

#include "platform/mfc/AfxState.h"
#include "platform/mfc/CDC.h"

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject)
{
    if (!hObject) return nullptr;
    auto& temp = vesk::afx::State().temporaryGdi;
    auto it = temp.find(hObject);
    if (it != temp.end()) return it->second.get();
    // The wrapper is of the handle's kind, so a cast to CPen* and the like holds.
    std::unique_ptr<CGdiObject> obj;
    // A kind without a case here gets a plain CGdiObject, which still carries the handle.
    switch (::GetObjectType(hObject)) {
    case OBJ_PEN: obj = std::make_unique<CPen>(); break;
    case OBJ_BRUSH: obj = std::make_unique<CBrush>(); break;
    case OBJ_FONT: obj = std::make_unique<CFont>(); break;
    case OBJ_BITMAP: obj = std::make_unique<CBitmap>(); break;
    case OBJ_REGION: obj = std::make_unique<CRgn>(); break;
    case OBJ_PAL: obj = std::make_unique<CPalette>(); break;
    default: obj = std::make_unique<CGdiObject>(); break;
    }
    obj->m_hObject = hObject;
    CGdiObject* p = obj.get();
    temp.emplace(hObject, std::move(obj));
    return p;
}

void CGdiObject::DeleteTempMap()
{
    auto& temp = vesk::afx::State().temporaryGdi;
    // The destructor deletes whatever handle is still set, so the reset has to come before
    // clear().
    for (auto& [h, obj] : temp) obj->m_hObject = nullptr;  // borrowed handles stay alive
    temp.clear();
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (!hObject) return FALSE;
    DeleteObject();
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject) return FALSE;
    // Detach empties the member first, so a second call finds null and returns FALSE.
    return ::DeleteObject(Detach());
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    return pBitmap && Attach(::CreatePatternBrush(static_cast<HBITMAP>(pBitmap->m_hObject)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int w, int h)
{
    return Attach(::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, w, h));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC)
{
    LOGFONT lf{};
    HDC dc = pDC ? pDC->m_hDC : ::GetDC(nullptr);
    // Tenths of a point to pixels at the device's resolution.
    const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
    if (!pDC) ::ReleaseDC(nullptr, dc);
    // Adding 360, half of 720, rounds to the nearest pixel: size 80 at 96 dpi gives (7680 + 360) /
    // 720 = 11. The minus sign asks for character height rather than cell height.
    lf.lfHeight = -static_cast<LONG>((static_cast<long long>(nPointSize) * dpi + 360) / 720);
    lf.lfWeight = 400;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (lpszFaceName) {
        int i = 0;
        // Longer names are cut at 31 characters, which leaves room for the terminator.
        for (; i < 31 && lpszFaceName[i]; ++i) lf.lfFaceName[i] = lpszFaceName[i];
        lf.lfFaceName[i] = 0;
    }
    return CreateFontIndirect(&lf);
}
