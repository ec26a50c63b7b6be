#include "scriptobjects/ui/CXToolBarButton.h"

#include "app/shared/ScriptParams.h"
#include "platform/com/oleauto.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CWnd.h"
#include "scriptobjects/ui/CXToolBarComboBoxButton.h"
#include "scriptobjects/ui/CXToolBarEditButton.h"
#include "scriptobjects/ui/CXToolBarIconButton.h"
#include "scriptobjects/ui/CXToolBarIconRadioButton.h"
#include "scriptobjects/ui/CXToolBarLabelButton.h"
#include "scriptobjects/ui/CXToolBarMenu.h"
#include "scriptobjects/ui/CXToolBarTextButton.h"

IMPLEMENT_DYNAMIC(CXToolBarButton, CCmdTarget)

BEGIN_DISPATCH_MAP(CXToolBarButton, CCmdTarget)
    DISP_PROPERTY_EX(CXToolBarButton, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXToolBarButton, "text", GetText, SetText, VT_BSTR)
    DISP_PROPERTY_EX(CXToolBarButton, "width", GetWidth, SetWidth, VT_I4)
END_DISPATCH_MAP()

CXToolBarButton::CXToolBarButton(Kind kind, LPCTSTR typeName) : m_kind(kind), m_typeName(typeName)
{
    VariantInit(&m_parameter);
    EnableAutomation();
}

CXToolBarButton::~CXToolBarButton()
{
    DestroyButtonWindow();
    if (m_hImage) ::DeleteObject(m_hImage);
    VariantClear(&m_parameter);
}

CXToolBarButton* CXToolBarButton::CreateOfKind(LPCTSTR kindName)
{
    const CString kind = kindName ? kindName : u"";
    if (kind.CompareNoCase(u"combobox") == 0) return new CXToolBarComboBoxButton;
    if (kind.CompareNoCase(u"edit") == 0) return new CXToolBarEditButton;
    if (kind.CompareNoCase(u"separator") == 0) {
        auto* separator = new CXToolBarLabelButton;
        separator->m_separator = true;
        return separator;
    }
    if (kind.CompareNoCase(u"label") == 0) return new CXToolBarLabelButton;
    if (kind.CompareNoCase(u"text") == 0) return new CXToolBarTextButton;
    if (kind.CompareNoCase(u"icon") == 0) return new CXToolBarIconButton;
    if (kind.CompareNoCase(u"menu") == 0) return new CXToolBarMenu;
    if (kind.CompareNoCase(u"icon-radio") == 0 || kind.CompareNoCase(u"icon-push") == 0)
        return new CXToolBarIconRadioButton;
    return nullptr;
}

bool CXToolBarButton::HasWindow() const { return m_pWindow && m_pWindow->m_hWnd && ::IsWindow(m_pWindow->m_hWnd); }

void CXToolBarButton::DestroyButtonWindow()
{
    if (!m_pWindow) return;
    OnWindowGoing();
    if (HasWindow()) m_pWindow->DestroyWindow();
    delete m_pWindow;
    m_pWindow = nullptr;
}

void CXToolBarButton::AttachWindow(CWnd* window)
{
    DestroyButtonWindow();
    m_pWindow = window;
    if (window) OnWindowAttached();
}

BSTR CXToolBarButton::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(std::u16string(m_typeName.View()));
}

BSTR CXToolBarButton::GetText()
{
    if (HasWindow() && (m_kind == kComboBox || m_kind == kEdit)) {
        CString text;
        m_pWindow->GetWindowText(text);
        return AllocBstr(std::u16string(text.View()));
    }
    return AllocBstr(std::u16string(m_text.View()));
}

void CXToolBarButton::SetText(LPCTSTR text)
{
    m_text = text ? text : u"";
    if (HasWindow() && m_kind != kIcon && m_kind != kIconRadio && m_kind != kMenu) m_pWindow->SetWindowText(m_text);
}

long CXToolBarButton::GetWidth() { return m_kind == kIcon ? 0 : m_width; }

void CXToolBarButton::SetWidth(long width)
{
    if (m_kind == kIcon) return;
    m_width = static_cast<int>(width);
}
