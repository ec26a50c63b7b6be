/*
 * Runs a resizable modal dialog from a template built in memory and turns its two edit fields into
 * a script object. OnInitDialog reads m_strTitle and m_strTypeText, so both must be set before the
 * dialog is run. OnOK leaves the answers in m_pProperties, from which TakeProperties hands them
 * on. Placement is loaded and saved under the same section name.
 */
#include "templates/dash/CNewDashTemplate.h"

#include "templates/runtime/IDispatchExImpl.h"
#include "templates/runtime/MemberAccess.h"

#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"

#include <utility>

IMPLEMENT_DYNAMIC(CNewDashTemplate, CDialog)

BEGIN_MESSAGE_MAP(CNewDashTemplate, CDialog)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

namespace {

constexpr LPCTSTR kPlacementSection = u"Dialog:NewDashTemplate";

const DLGTEMPLATE& NewDashTemplateDialog()
{
    // Built on the first call and then kept, so the address given to InitModalIndirect stays valid
    // for the rest of the program.
    static const DLGTEMPLATE dialog = [] {
        using D = CNewDashTemplate;
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 252;
        t.cy = 139;
        t.title = u"Define a new Dash Template";
        t.pointsize = 8;
        t.typeface = u"MS Shell Dlg";
        t.items = {
            {u"Static", u"Dash Template  Name (can include subdirectories - e.g., special/test):", 0xFFFF, 7, 14, 238, 8,
             WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_NAME, 7, 26, 238, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
            {u"Static", u"Dash Template Description", 0xFFFF, 7, 43, 238, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_DESCRIPTION, 7, 55, 238, 54,
             WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL},
            {u"Button", u"OK", IDOK, 194, 118, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        };
        return t;
    }();
    return dialog;
}

} // namespace

CNewDashTemplate::CNewDashTemplate(CWnd* parent) : CResize(this) { InitModalIndirect(&NewDashTemplateDialog(), parent); }

CNewDashTemplate::~CNewDashTemplate()
{
    // Non-null just when there are answers that nobody took, since TakeProperties clears the
    // pointer.
    if (m_pProperties) m_pProperties->Release();
}

CString CNewDashTemplate::ProposedName(const CString& typeText)
{
    if (typeText.IsEmpty()) return CString();
    // Only the first slash counts, and only one character after it: "dash/html/x" gives "h1".
    // Without a slash the result is "Untitled".
    const int slash = typeText.Find(u'/');
    // A "/" that ends the text leaves only the digit.
    if (slash >= 0) return (slash + 1 < typeText.GetLength() ? typeText.Mid(slash + 1, 1) : CString()) + u"1";
    return CString(u"Untitled");
}

// Clearing the member moves the reference to the caller; a second call returns null and the
// destructor has nothing to release.
IDispatchEx* CNewDashTemplate::TakeProperties() { return std::exchange(m_pProperties, nullptr); }

BOOL CNewDashTemplate::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetUp();
    if (!m_strTitle.IsEmpty()) SetWindowText(m_strTitle);
    if (!m_strTypeText.IsEmpty()) SetDlgItemText(IDC_NAME, ProposedName(m_strTypeText));
    Add(IDOK, 1, 1, 1, 1);
    Add(IDC_DESCRIPTION, 0, 0, 1, 1);
    Add(IDC_NAME, 0, 0, 1, 0);
    LoadPlacement(kPlacementSection);
    // TRUE lets the system set the focus to the first tab stop, which is the name box.
    return TRUE;
}

void CNewDashTemplate::OnOK()
{
    // Placement and field texts are read before CDialog::OnOK, which ends the dialog.
    SavePlacement(kPlacementSection);
    CString name, description;
    GetDlgItemText(IDC_NAME, name);
    GetDlgItemText(IDC_DESCRIPTION, description);
    // Answers left from an earlier OK are released before the pointer is overwritten.
    if (m_pProperties) m_pProperties->Release();
    m_pProperties = new IDispatchExImpl();
    // The new object has no such members yet; fdexNameEnsure creates them, so the order of the two
    // calls is the order of the members.
    constexpr DWORD kFlags = fdexNameCaseSensitive | fdexNameEnsure;
    SetStringMember(u"fileName", m_pProperties, std::u16string(name.View()), kFlags);
    SetStringMember(u"description", m_pProperties, std::u16string(description.View()), kFlags);
    CDialog::OnOK();
}

void CNewDashTemplate::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    Resize();
}

void CNewDashTemplate::OnGetMinMaxInfo(MINMAXINFO* lpMMI) { CResize::OnGetMinMaxInfo(lpMMI); }
