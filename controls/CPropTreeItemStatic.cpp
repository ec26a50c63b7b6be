/*
 * Caches the property's value as text when the script object is set and paints from that cache, so
 * drawing does not ask the script bridge.
 */
#include "controls/CPropTreeItemStatic.h"

#include "controls/CPropTree.h"
#include "controls/CPropTreeScriptBridge.h"

#include "platform/com/oaidl.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/COleException.h"

// A null object or a missing bridge keeps the previous text, and so does a value with no string
// form, which throws once the object is stored.
void CPropTreeItemStatic::SetScriptObject(IDispatch* object)
{
    CPropTreeScriptBridge* bridge = CPropTreeScriptBridge::Installed();
    if (object && bridge) {
        VARIANT value = bridge->GetValue(object);
        VARIANT text{};
        const HRESULT hr = ::VariantChangeType(&text, &value, 0, VT_BSTR);
        ::VariantClear(&value);
        if (FAILED(hr)) {
            // The row keeps the object it was handed, value or not.
            CPropTreeItem::SetScriptObject(object);
            AfxThrowOleException(hr);
        }
        m_valueText = text.bstrVal ? CString(text.bstrVal) : CString();
        ::VariantClear(&text);
    }
    CPropTreeItem::SetScriptObject(object);
}

void CPropTreeItemStatic::DrawValue(CDC* dc, const RECT& value)
{
    CFont* oldFont = dc->SelectObject(CPropTree::GetSharedFont());
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkMode(TRANSPARENT);
    // DrawText takes a rectangle it may change, so it gets a copy.
    CRect area = value;
    dc->DrawText(m_valueText, &area, DT_SINGLELINE | DT_VCENTER);
    dc->SelectObject(oldFont);
}
