/*
 * Builds the dialog from a template made in code and moves its two texts and one check box to and
 * from the members. The constructor hands the template to the base class, and the exchange then
 * runs in whichever direction the CDataExchange object asks for.
 */
#include "projects/ftp/CSitesAdvancedOptions.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/win/controls/stdctrls.h"

IMPLEMENT_DYNAMIC(CSitesAdvancedOptions, CDialog)

namespace {

const DLGTEMPLATE& AdvancedOptionsTemplate()
{
    // Built once, on the first call, and kept until the program ends, so the address given to
    // InitModalIndirect outlives the constructor.
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 237;
        t.cy = 90;
        t.title = u"Advanced Options";
        using D = CSitesAdvancedOptions;
        const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
        const DWORD label = WS_VISIBLE | SS_LEFT;
        t.items = {
            {u"Static", u"Proxy Name:", 0xFFFF, 7, 7, 120, 8, label},
            {u"Edit", u"", D::IDC_PROXY_NAME, 7, 17, 223, 13, edit},
            {u"Static", u"Proxy Bypass:", 0xFFFF, 7, 35, 120, 8, label},
            {u"Edit", u"", D::IDC_PROXY_BYPASS, 7, 45, 223, 13, edit},
            {u"Button", u"Passive", D::IDC_PASSIVE, 7, 68, 60, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Button", u"OK", IDOK, 121, 69, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 180, 69, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        };
        return t;
    }();
    return dialog;
}

} // namespace

CSitesAdvancedOptions::CSitesAdvancedOptions(CWnd* pParent) { InitModalIndirect(&AdvancedOptionsTemplate(), pParent); }

void CSitesAdvancedOptions::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The ids must match those in the template above, since they are the sole link between a box
    // and its member.
    DDX_Text(pDX, IDC_PROXY_NAME, m_strProxyName);
    DDX_Text(pDX, IDC_PROXY_BYPASS, m_strProxyBypass);
    DDX_Check(pDX, IDC_PASSIVE, m_bPassive);
}
