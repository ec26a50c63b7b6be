/*
 * Offers six check boxes for what a syntax check should list. The template is built once and
 * shared, and DoDataExchange moves the states between the boxes and m_checks, on opening and again
 * on OK. Cancel leaves m_checks untouched.
 */
#include "java/dialogs/CConfigureHtml.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/win/controls/stdctrls.h"

IMPLEMENT_DYNAMIC(CConfigureHtml, CDialog)

namespace {

const DLGTEMPLATE& ConfigureTemplate()
{
    // Static because InitModalIndirect is given its address, which must outlive the constructor
    // call.
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 177;
        t.cy = 116;
        t.title = u"Configure";
        using D = CConfigureHtml;
        // An automatic check box flips its own mark, so no click handler is needed.
        constexpr DWORD kBox = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
        t.items = {
            {u"Static", u"List the following when doing a Syntax Check", 0xFFFF, 7, 7, 99, 18, WS_VISIBLE | SS_LEFT},
            {u"Button", u"Function calls", D::IDC_FUNCTION_CALLS, 7, 28, 105, 10, kBox},
            {u"Button", u"Explicit variable creation", D::IDC_EXPLICIT_VARIABLES, 7, 42, 105, 10, kBox},
            {u"Button", u"Implicit variable creation", D::IDC_IMPLICIT_VARIABLES, 7, 56, 105, 10, kBox},
            {u"Button", u"Variable redefiniation", D::IDC_VARIABLE_REDEFINITION, 7, 70, 105, 10, kBox},
            {u"Button", u"Property creation", D::IDC_PROPERTY_CREATION, 7, 84, 105, 10, kBox},
            {u"Button", u"Object model", D::IDC_OBJECT_MODEL, 7, 98, 105, 10, kBox},
            {u"Button", u"OK", IDOK, 120, 7, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 120, 25, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"Help", D::IDC_HELP_BUTTON, 120, 44, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        };
        return t;
    }();
    return dialog;
}

} // namespace

CConfigureHtml::CConfigureHtml(CWnd* parent) { InitModalIndirect(&ConfigureTemplate(), parent); }

void CConfigureHtml::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Boxes and states are paired by position alone: kCheckIds[2] goes with m_checks[2]. A new box
    // needs an entry in both arrays and a higher limit here.
    for (int i = 0; i < 6; ++i) DDX_Check(pDX, kCheckIds[i], m_checks[i]);
}
