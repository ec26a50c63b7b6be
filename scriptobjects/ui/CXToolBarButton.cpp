/*
 * Keeps the state and script properties shared by the toolbar entry kinds and makes an entry from
 * its kind name. Values set before placement rest in the fields; once AttachWindow has handed over
 * a window, a new text or combo width reaches that window too. The button owns the window and its
 * bitmap. Window access is guarded by HasWindow, because the handle can die before the object
 * does. Attaching and destroying go through two hooks, in which a derived kind can bind to the
 * window or let go of it.
 */
#include "scriptobjects/ui/CXToolBarButton.h"

#include "app/shared/EventScripts.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/ScriptParams.h"
#include "app/shared/SharedUtilities.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/gdi/icon.h"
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
    // The destructor clears this value even if nobody ever sets it, so it needs a valid type from
    // the start.
    VariantInit(&m_parameter);
    EnableAutomation();
}

CXToolBarButton::~CXToolBarButton()
{
    // By now the derived part is gone and OnWindowGoing resolves to the empty base version. A kind
    // that relies on its own hook must therefore call DestroyButtonWindow in its own destructor.
    DestroyButtonWindow();
    if (m_hImage) ::DeleteObject(m_hImage);
    VariantClear(&m_parameter);
}

CXToolBarButton* CXToolBarButton::CreateOfKind(LPCTSTR kindName)
{
    // A null name becomes an empty one, which matches no kind and so gives null.
    const CString kind = kindName ? kindName : u"";
    if (kind.CompareNoCase(u"combobox") == 0) return new CXToolBarComboBoxButton;
    if (kind.CompareNoCase(u"edit") == 0) return new CXToolBarEditButton;
    // A separator is a label object with a flag, so its kind and script type are those of a label.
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

void CXToolBarButton::CallWithWindowText(const CString& script, const CString& function)
{
    if (!HasWindow()) return;
    CString text;
    m_pWindow->GetWindowText(text);
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_BSTR;
    // The value owns this string; the VariantClear below frees it after the call.
    value.bstrVal = AllocBstr(std::u16string(text.View()));
    CallScriptFunctionChecked(script, nullptr, function, &value, nullptr);
    VariantClear(&value);
}

// A non-null handle is not enough: Windows destroys child windows along with their parent, so the
// system is asked as well.
bool CXToolBarButton::HasWindow() const { return m_pWindow && m_pWindow->m_hWnd && ::IsWindow(m_pWindow->m_hWnd); }

void CXToolBarButton::DestroyButtonWindow()
{
    if (!m_pWindow) return;
    // The hook runs while m_pWindow is still set, so an override can still reach the window.
    // Clearing the pointer at the end makes a second call do nothing.
    OnWindowGoing();
    if (HasWindow()) m_pWindow->DestroyWindow();
    delete m_pWindow;
    m_pWindow = nullptr;
}

void CXToolBarButton::AttachWindow(CWnd* window)
{
    // The old window is deleted first, so the caller must not pass the one already attached.
    // Passing null just removes the current window.
    DestroyButtonWindow();
    m_pWindow = window;
    if (window) OnWindowAttached();
}

BSTR CXToolBarButton::GetType()
{
    // Reading the type has a side effect: it records this object in a global.
    g_pLastTypedObject = this;
    return AllocBstr(std::u16string(m_typeName.View()));
}

BSTR CXToolBarButton::GetText()
{
    // The user can type into these two kinds, so the window has the current text and m_text may
    // lag behind.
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
    if (m_kind == kLabel) {
        // A label is as wide as its text and a little room, in the
        // variable-pitch font it is drawn in.
        const CString measured = m_text + u"__";
        // The text "Open" is measured as "Open__", the two underscores being the spare room. The
        // old font is selected back before the DC is released, and the stock font needs no
        // deleting.
        HDC dc = ::GetDC(nullptr);
        HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(ANSI_VAR_FONT));
        SIZE extent{};
        ::GetTextExtentPoint32(dc, measured, measured.GetLength(), &extent);
        ::SelectObject(dc, old);
        ::ReleaseDC(nullptr, dc);
        m_width = static_cast<int>(extent.cx);
    }
    // The kinds left out here get a command on the bar instead of a child window of their own.
    if (HasWindow() && m_kind != kIcon && m_kind != kIconRadio && m_kind != kMenu) m_pWindow->SetWindowText(m_text);
}

long CXToolBarButton::GetWidth() { return m_kind == kIcon ? 0 : m_width; }

// For an icon the width is ignored and reads back as 0. Other kinds store it, but only a placed
// combo box is resized at once. For a label the next SetText replaces it with the measured width.
void CXToolBarButton::SetWidth(long width)
{
    if (m_kind == kIcon) return;
    m_width = static_cast<int>(width);
    if (m_kind != kComboBox || !HasWindow()) return;
    // The combo's window takes the width; its place on the bar stays.
    RECT r{};
    ::GetWindowRect(m_pWindow->m_hWnd, &r);
    ::SetWindowPos(m_pWindow->m_hWnd, nullptr, 0, 0, m_width, r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BSTR CXToolBarButton::GetImagePath() { return AllocBstr(std::u16string(m_imagePath.View())); }

void CXToolBarButton::SetImagePath(LPCTSTR path)
{
    const CString given = path ? path : u"";
    CString file = given;
    // The path is tried as given first and then through ResolveScriptPath, which works on `file`
    // in place. `given` stays untouched for the messages and the property.
    if (::GetFileAttributes(file) == INVALID_FILE_ATTRIBUTES && ResolveScriptPath(file) == INVALID_FILE_ATTRIBUTES) {
        WriteOutput(u"Warning: Bitmap path, \"" + given +
                    u"\" is not a valid path for setting ToolBarIconButton.imagePath\r\n");
        // A path that is not found drops the current image, while a file that is found but fails
        // to load leaves it in place.
        if (m_hImage) ::DeleteObject(m_hImage);
        m_hImage = nullptr;
        return;
    }
    const bool menu = m_kind == kMenu;
    // A menu button's image is its path's even when it does not load.
    if (menu) m_imagePath = given;
    if (file.IsEmpty()) return;
    // At the file's own size; the image buttons show the colour of the
    // top-left pixel as the bar's background.
    UINT flags = LR_LOADFROMFILE | LR_CREATEDIBSECTION | LR_LOADMAP3DCOLORS;
    if (!menu) flags |= LR_LOADTRANSPARENT;
    ::SetLastError(0);
    // The last error was zeroed beforehand so that a failure here is not blamed on an older error.
    // If it is still zero afterwards, the warning goes out without a reason.
    auto* image = static_cast<HBITMAP>(::LoadImage(nullptr, file, IMAGE_BITMAP, 0, 0, flags));
    if (!image) {
        if (menu) return;
        const DWORD error = ::GetLastError();
        CString reason;
        CString line;
        if (error && GetSystemErrorText(error, reason))
            line.Format(u"Warning: Bitmap at, \"%s\" was not loaded due to error: %s\r\n", LPCTSTR(given),
                        LPCTSTR(reason));
        else
            line.Format(u"Warning: Bitmap at, \"%s\" was not loaded\r\n", LPCTSTR(given));
        WriteOutput(line);
        return;
    }
    // The old bitmap is deleted only once the new one has loaded, so a failed load returns above
    // with the former image intact.
    if (m_hImage) ::DeleteObject(m_hImage);
    m_hImage = image;
    m_imagePath = given;
}

BSTR CXToolBarButton::GetScriptPath() { return AllocBstr(std::u16string(m_scriptPath.View())); }

void CXToolBarButton::SetScriptPath(LPCTSTR path)
{
    m_scriptPath = path ? path : u"";
    // The path is resolved in place and the result is ignored, so a script that is not found
    // raises no warning here.
    ResolveScriptPath(m_scriptPath);
}

BSTR CXToolBarButton::GetDescription() { return AllocBstr(std::u16string(m_description.View())); }

void CXToolBarButton::SetDescription(LPCTSTR text) { m_description = text ? text : u""; }

BSTR CXToolBarButton::GetToolTipText() { return AllocBstr(std::u16string(m_toolTip.View())); }

void CXToolBarButton::SetToolTipText(LPCTSTR text) { m_toolTip = text ? text : u""; }

BOOL CXToolBarButton::GetRunAsync() { return m_runAsync; }

// Automation passes true as -1; storing TRUE or FALSE keeps the field to 1 or 0.
void CXToolBarButton::SetRunAsync(BOOL on) { m_runAsync = on ? TRUE : FALSE; }
