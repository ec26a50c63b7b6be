/*
 * Runs a dialog for a button's style, text, image, accelerator and size, from a template built in
 * code. The constructor registers that template, and DoDataExchange ties the controls to the
 * members in both directions. OnInitDialog fills the lists, selects the current entries and calls
 * UpdateEnabling, which a click on either style button runs again. The flags m_bCustomButton,
 * m_bTextOnly, m_bNoDropDown and m_bNoAccelerator are only read here, so they must be set before
 * the dialog opens.
 */
#include "framework/menus/COXButtonAppearanceDlg.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/commctrl_common.h"
#include "platform/win/commctrl/updown.h"

IMPLEMENT_DYNAMIC(COXButtonAppearanceDlg, CDialog)

BEGIN_MESSAGE_MAP(COXButtonAppearanceDlg, CDialog)
    ON_BN_CLICKED(COXButtonAppearanceDlg::IDC_STYLE_IMAGE_ONLY, OnStyleClicked)
    ON_BN_CLICKED(COXButtonAppearanceDlg::IDC_STYLE_IMAGE_TEXT, OnStyleClicked)
END_MESSAGE_MAP()

LPCDLGTEMPLATE COXButtonAppearanceDlg::GetTemplate()
{
    using D = COXButtonAppearanceDlg;
    // Built on the first call and kept until the program ends, since its address is both
    // registered and returned.
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK;
        t.cx = 234;
        t.cy = 249;
        t.title = u"Button Appearance";
        t.pointsize = 8;
        t.typeface = u"MS Sans Serif";
        constexpr DWORD kVis = WS_VISIBLE;
        constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
        // The order of the entries matters. WS_GROUP on the first radio button and again on OK
        // bounds the radio group that DDX_Radio counts through. UDS_AUTOBUDDY pairs a spin control
        // with the window just before it, so each one must directly follow its edit field. Labels
        // that no code addresses share the id 0xFFFF.
        t.items = {
            {u"Button", u"Image Only", D::IDC_STYLE_IMAGE_ONLY, 7, 7, 110, 10, kTab | WS_GROUP | BS_AUTORADIOBUTTON},
            {u"Button", u"Image and Text", D::IDC_STYLE_IMAGE_TEXT, 7, 20, 110, 10, kVis | BS_AUTORADIOBUTTON},
            {u"Button", u"OK", IDOK, 177, 7, 50, 14, kTab | WS_GROUP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 177, 24, 50, 14, kTab},
            {u"Static", u"Text", D::IDC_SEP_TEXT, 7, 42, 220, 8, kVis | SS_LEFT},
            {u"Edit", u"", D::IDC_TEXT, 7, 53, 220, 12, kTab | WS_BORDER | ES_AUTOHSCROLL},
            {u"Static", u"Accelerator key string", 0xFFFF, 7, 72, 88, 8, kVis | SS_LEFT},
            {u"ComboBox", u"", D::IDC_ACCELERATOR, 97, 70, 130, 80, kTab | CBS_DROPDOWNLIST | WS_VSCROLL},
            {u"Static", u"Custom button sizes", D::IDC_SEP_SIZES, 7, 90, 220, 8, kVis | SS_LEFT},
            {u"Static", u"Height", 0xFFFF, 14, 104, 30, 8, kVis | SS_LEFT},
            {u"Edit", u"", D::IDC_HEIGHT, 46, 102, 44, 12, kTab | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER},
            {UPDOWN_CLASS, u"", D::IDC_HEIGHT_SPIN, 90, 102, 10, 12,
             kVis | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS},
            {u"Static", u"Width", 0xFFFF, 124, 104, 30, 8, kVis | SS_LEFT},
            {u"Edit", u"", D::IDC_WIDTH, 156, 102, 44, 12, kTab | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER},
            {UPDOWN_CLASS, u"", D::IDC_WIDTH_SPIN, 200, 102, 10, 12,
             kVis | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS},
            {u"Static", u"Display custom button", D::IDC_SEP_DISPLAY, 7, 122, 220, 8, kVis | SS_LEFT},
            {u"Button", u"Horizontally docked", D::IDC_HORZ_DOCKED, 14, 134, 80, 10, kTab | BS_AUTOCHECKBOX},
            {u"Button", u"Vertically docked", D::IDC_VERT_DOCKED, 96, 134, 74, 10, kTab | BS_AUTOCHECKBOX},
            {u"Button", u"Floating", D::IDC_FLOATING, 172, 134, 55, 10, kTab | BS_AUTOCHECKBOX},
            {u"Static", u"Images", D::IDC_SEP_IMAGES, 7, 152, 220, 8, kVis | SS_LEFT},
            {u"ListBox", u"", D::IDC_IMAGES, 7, 163, 220, 64,
             kTab | WS_BORDER | WS_HSCROLL | LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY},
            {u"Button", u"Display as dropdown button", D::IDC_DROPDOWN, 7, 233, 150, 10, kTab | BS_AUTOCHECKBOX},
        };
        return t;
    }();
    static const bool registered = [] {
        ::RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(IDD), &dialog);
        return true;
    }();
    (void)registered;
    return &dialog;
}

COXButtonAppearanceDlg::COXButtonAppearanceDlg(CWnd* pParent)
    : CDialog(IDD, pParent),
      m_listImages(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON))
{
    // Registers the template under IDD before the dialog can be created from that id.
    GetTemplate();
    // The template holds spin controls.
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_UPDOWN_CLASS};
    ::InitCommonControlsEx(&icc);
    // Takes index 0, so accelerators added later start at 1.
    m_arrAccelerators.Add(u"None");
}

COXButtonAppearanceDlg::~COXButtonAppearanceDlg() = default;

void COXButtonAppearanceDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SEP_TEXT, m_sepText);
    DDX_Control(pDX, IDC_SEP_IMAGES, m_sepImages);
    DDX_Control(pDX, IDC_SEP_SIZES, m_sepCustomSizes);
    DDX_Control(pDX, IDC_SEP_DISPLAY, m_sepDisplay);
    DDX_Control(pDX, IDC_IMAGES, m_listImages);
    DDX_Control(pDX, IDC_ACCELERATOR, m_comboAccelerator);
    DDX_Control(pDX, IDC_HEIGHT_SPIN, m_spinHeight);
    DDX_Control(pDX, IDC_WIDTH_SPIN, m_spinWidth);
    DDX_Text(pDX, IDC_TEXT, m_sText);
    DDX_LBIndex(pDX, IDC_IMAGES, m_nImageIndex);
    // Given the first button of the group, this stores the position of the checked one: 0 for
    // "Image Only", 1 for "Image and Text". UpdateEnabling tests for that 1.
    DDX_Radio(pDX, IDC_STYLE_IMAGE_ONLY, m_nStyle);
    DDX_Check(pDX, IDC_DROPDOWN, m_bDropDown);
    DDX_CBIndex(pDX, IDC_ACCELERATOR, m_nAcceleratorIndex);
    DDX_Check(pDX, IDC_HORZ_DOCKED, m_bHorzDocked);
    DDX_Check(pDX, IDC_VERT_DOCKED, m_bVertDocked);
    DDX_Check(pDX, IDC_FLOATING, m_bFloating);
    DDX_Text(pDX, IDC_HEIGHT, m_nHeight);
    DDX_Text(pDX, IDC_WIDTH, m_nWidth);
}

BOOL COXButtonAppearanceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    m_listImages.SetImageList(m_pImageList);
    m_listImages.SetBackgroundColor(::GetSysColor(COLOR_BTNFACE), ::IsWindow(m_listImages.GetSafeHwnd()));
    // The combo box has no CBS_SORT style, so strings stay in array order and m_nAcceleratorIndex
    // fits both the list and m_arrAccelerators.
    for (INT_PTR i = 0; i < m_arrAccelerators.GetSize(); ++i) m_comboAccelerator.AddString(m_arrAccelerators[i]);

    // The base class has already transferred the members once, but an index cannot be selected in
    // a list that is still empty. This second transfer sets it, and it must come before
    // UpdateEnabling, which reads the controls back into the members.
    UpdateData(FALSE);
    m_spinHeight.SetRange(0, 1000);
    m_spinWidth.SetRange(0, 1000);
    UpdateEnabling();
    return TRUE;
}

// Automatic radio buttons move their check mark before BN_CLICKED arrives, so the transfer in
// UpdateEnabling already reads the new style.
void COXButtonAppearanceDlg::OnStyleClicked()
{
    UpdateEnabling();
}

void COXButtonAppearanceDlg::UpdateEnabling()
{
    // Brings m_nStyle up to date with the screen. If a field cannot be converted, the transfer
    // fails and the controls keep their present state.
    if (!UpdateData(TRUE)) return;

    auto enable = [this](int id, BOOL on) {
        if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on);
    };
    // For an ordinary button with m_bTextOnly off, style 0 disables the text field and style 1
    // enables it. With m_bTextOnly on, the style does not matter.
    enable(IDC_TEXT, !m_bCustomButton && (m_nStyle == 1 || m_bTextOnly));
    enable(IDC_STYLE_IMAGE_ONLY, !m_bTextOnly && !m_bCustomButton);
    enable(IDC_STYLE_IMAGE_TEXT, !m_bTextOnly && !m_bCustomButton);
    // A custom button keeps the image list even when m_bTextOnly is set, unlike the style buttons
    // above.
    enable(IDC_IMAGES, !m_bTextOnly || m_bCustomButton);
    enable(IDC_DROPDOWN, !m_bNoDropDown && !m_bCustomButton);
    enable(IDC_ACCELERATOR, !m_bNoAccelerator && !m_bCustomButton);
    // Size and docking fields are the reverse of the text, style, dropdown and accelerator fields:
    // they are open only for a custom button.
    for (int id : {IDC_HEIGHT, IDC_HEIGHT_SPIN, IDC_WIDTH, IDC_WIDTH_SPIN, IDC_HORZ_DOCKED, IDC_VERT_DOCKED, IDC_FLOATING})
        enable(id, m_bCustomButton);
}
