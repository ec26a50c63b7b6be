/*
 * Lets the user recolour the syntax elements and the selection, with live samples. OnInitDialog
 * resets the edit fields of the shared colour items and fills the list, storing an item pointer
 * with each entry; the handlers reach the selected item through that pointer, change its edit
 * fields and redraw the sample. OnOK copies the edit fields over the real ones, so Cancel drops
 * element changes. The selection colours work differently: they are written straight to the
 * globals and survive Cancel.
 */
#include "editor/dialogs/CSyntaxColor1.h"

#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/KeywordFiles.h"
#include "editor/lines/SyntaxColors.h"

#include "platform/base/collections.h"
#include "platform/mfc/CColorDialog.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"

namespace {

const DLGTEMPLATE& ColorsTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        using C = CSyntaxColor1;
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 260;
        t.cy = 170;
        t.title = u"Colors";
        const DWORD button = WS_VISIBLE | WS_TABSTOP;
        // LBS_NOTIFY is what makes the list send the selection and double-click messages that the
        // message map relies on. LBS_SORT means an entry's index can shift while the list is being
        // filled.
        t.items = {
            {u"ListBox", u"", C::IDC_ELEMENTS, 7, 7, 130, 130,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_SORT},
            {u"Button", u"Color...", C::IDC_COLOR, 145, 7, 60, 14, button},
            {u"Button", u"Scriptable", C::IDC_SCRIPTABLE, 145, 25, 60, 12, button | BS_AUTOCHECKBOX},
            {u"Button", u"Font...", C::IDC_FONT, 145, 41, 60, 14, button},
            {u"Button", u"Case Sensitive", C::IDC_CASE_SENSITIVE, 145, 59, 70, 12, button | BS_AUTOCHECKBOX},
            {u"Static", u"", C::IDC_ELEMENT_SAMPLE, 7, 142, 130, 20, WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE},
            {u"Static", u"", C::IDC_SELECTION_SAMPLE, 145, 100, 108, 16, WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE},
            {u"Button", u"Hilight Color...", C::IDC_HILIGHT_COLOR, 145, 120, 108, 14, button},
            {u"Button", u"Text Color...", C::IDC_TEXT_COLOR, 145, 136, 108, 14, button},
            {u"Button", u"OK", IDOK, 203, 7, 50, 14, button | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 203, 25, 50, 14, button},
        };
        return t;
    }();
    return dialog;
}

// Takes the starting colour in and gives the chosen one back through the same reference; on
// anything but OK the reference is left untouched.
bool ChooseWithDialog(CWnd* owner, COLORREF& color)
{
    CColorDialog dialog(color, CC_FULLOPEN, owner);
    if (dialog.DoModal() != IDOK) return false;
    color = dialog.GetColor();
    return true;
}

// Covers bits 27 to 30; an element with one or more of them set is shown as a background colour
// instead of a text colour.
constexpr DWORD kBackgroundBits = 0x78000000;

} // namespace

// The three colour handlers go through this pointer. They pass a local copy and use it only when
// true is returned, so a replacement can cancel by returning false.
bool (*CSyntaxColor1::s_chooseColor)(CWnd* owner, COLORREF& color) = ChooseWithDialog;

BEGIN_MESSAGE_MAP(CSyntaxColor1, CDialog)
    ON_LBN_SELCHANGE(CSyntaxColor1::IDC_ELEMENTS, OnSelectElement)
    ON_LBN_DBLCLK(CSyntaxColor1::IDC_ELEMENTS, OnOpenKeywords)
    ON_BN_CLICKED(CSyntaxColor1::IDC_SCRIPTABLE, OnScriptable)
    ON_BN_CLICKED(CSyntaxColor1::IDC_COLOR, OnColor)
    ON_BN_CLICKED(CSyntaxColor1::IDC_HILIGHT_COLOR, OnHilightColor)
    ON_BN_CLICKED(CSyntaxColor1::IDC_TEXT_COLOR, OnTextColor)
END_MESSAGE_MAP()

CSyntaxColor1::CSyntaxColor1(CWnd* pParent) { InitModalIndirect(&ColorsTemplate(), pParent); }

CSyntaxColor1::~CSyntaxColor1() = default;

void CSyntaxColor1::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ELEMENTS, m_list);
    DDX_Check(pDX, IDC_SCRIPTABLE, m_bScriptable);
    DDX_Check(pDX, IDC_CASE_SENSITIVE, m_bCaseSensitive);
}

BOOL CSyntaxColor1::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches m_list to its control; the list cannot be
    // filled before that.
    CDialog::OnInitDialog();
    // These controls are hidden instead of left out of the template; DoDataExchange still
    // exchanges the Case Sensitive box and needs it to exist.
    GetDlgItem(IDC_CASE_SENSITIVE)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_FONT)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_FONT)->EnableWindow(FALSE);
    m_elementSample.SubclassDlgItem(IDC_ELEMENT_SAMPLE, this);
    m_selectionSample.SubclassDlgItem(IDC_SELECTION_SAMPLE, this);
    m_selectionSample.m_strText = m_strSelectionSample;
    ShowSelectionColors();

    // Every element starts its edit from its own values. Elements that no
    // language asked for in this run are not offered; they stay in the
    // scheme, since keyword maps and coloured lines may still point at them.
    CMapStringToPtr& map = SyntaxColorMap();
    for (auto* pair = map.PGetFirstAssoc(); pair; pair = map.PGetNextAssoc(pair)) {
        auto* item = static_cast<CSyntaxColorItem*>(pair->value);
        if (!item) continue;
        // Done ahead of the filters below, so unlisted elements also lose edits left from an
        // earlier cancelled dialog. ShowElement may read the plain text element's edited colour
        // whether or not that element is listed.
        item->m_editedColor = item->m_color;
        item->m_nEditedScriptable = item->m_nScriptable;
        if (!item->m_nRegistered) continue;
        const CString& key = pair->key;
        // Keys starting with $ are listed only if they contain "background" in lower case:
        // "$background" would pass, "$other" would not.
        if (!key.IsEmpty() && key[0] == u'$' && key.Find(u"background") < 0) continue;
        // The list sorts, so the entry's place is known only from the returned index. The pointer
        // is attached right away and then moves with its entry as later ones are inserted.
        const int index = m_list.AddString(key);
        m_list.SetItemDataPtr(index, item);
    }
    GetDlgItem(IDC_COLOR)->EnableWindow(TRUE);
    // The plain text element is found by its pointer, which spares this code from knowing its key.
    // If it is not listed, nothing is selected.
    CSyntaxColorItem* plain = SyntaxPlainText();
    for (int i = 0; i < m_list.GetCount(); ++i)
        if (m_list.GetItemDataPtr(i) == plain) {
            m_list.SetCurSel(i);
            break;
        }
    // SetCurSel sends no selection message, so OnSelectElement does not run and the sample has to
    // be filled here.
    ShowElement(plain);
    return TRUE;
}

CSyntaxColorItem* CSyntaxColor1::SelectedElement() const
{
    // GetCurSel gives a negative value when nothing is selected; the handlers take the resulting
    // null as nothing to do.
    const int i = m_list.GetCurSel();
    return i < 0 ? nullptr : static_cast<CSyntaxColorItem*>(m_list.GetItemDataPtr(i));
}

void CSyntaxColor1::ShowElement(CSyntaxColorItem* element)
{
    if (!element) return;
    CSyntaxColorItem* plain = SyntaxPlainText();
    if (element->m_dwTypeBits & kBackgroundBits) {
        m_elementSample.m_strText = u"Background Color";
        // A background needs some text on top to be judged, so the plain text's edited colour is
        // used, including a change not yet confirmed with OK. Black stands in when there is no
        // plain text element.
        m_elementSample.m_textColor = plain ? plain->m_editedColor : RGB(0, 0, 0);
        m_elementSample.m_backColor = element->m_editedColor;
    } else {
        m_elementSample.m_strText = m_strElementSample;
        m_elementSample.m_textColor = element->m_editedColor;
        m_elementSample.m_backColor = ::GetSysColor(COLOR_WINDOW);
    }
    if (element->m_logFont.lfFaceName[0]) {
        CFont font;
        if (font.CreateFontIndirect(&element->m_logFont)) m_elementSample.SetTextFont(&font);
    }
    if (m_elementSample.m_hWnd) m_elementSample.Invalidate();
}

void CSyntaxColor1::ShowSelectionColors()
{
    m_selectionSample.m_textColor = g_selectionTextColor;
    m_selectionSample.m_backColor = g_selectionBackColor;
    if (m_selectionSample.m_hWnd) m_selectionSample.Invalidate();
}

void CSyntaxColor1::OnSelectElement()
{
    CSyntaxColorItem* element = SelectedElement();
    if (!element) return;
    GetDlgItem(IDC_COLOR)->EnableWindow(TRUE);
    // The box follows the edited flag, not the stored one, so returning to an element shows what
    // was ticked earlier in this dialog.
    CheckDlgButton(IDC_SCRIPTABLE, element->m_nEditedScriptable ? BST_CHECKED : BST_UNCHECKED);
    ShowElement(element);
}

void CSyntaxColor1::OnOpenKeywords()
{
    if (CSyntaxColorItem* element = SelectedElement()) OpenKeywordFile(element);
}

// Stores the tick at once in the selected element, because the one check box serves whichever
// element is selected next.
void CSyntaxColor1::OnScriptable()
{
    if (CSyntaxColorItem* element = SelectedElement())
        element->m_nEditedScriptable = IsDlgButtonChecked(IDC_SCRIPTABLE) == BST_CHECKED ? 1 : 0;
}

void CSyntaxColor1::OnColor()
{
    CSyntaxColorItem* element = SelectedElement();
    if (!element) return;
    // Starts from the edited colour, so a second visit continues from the previous choice. Only
    // the edited copy is changed; m_color waits for OnOK.
    COLORREF color = element->m_editedColor;
    if (!s_chooseColor(this, color)) return;
    element->m_editedColor = color;
    ShowElement(element);
}

void CSyntaxColor1::OnHilightColor()
{
    COLORREF color = g_selectionBackColor;
    if (!s_chooseColor(this, color)) return;
    // Takes effect immediately in the global, with no copy kept to restore on Cancel. OnTextColor
    // does the same for the text colour.
    g_selectionBackColor = color;
    ShowSelectionColors();
}

void CSyntaxColor1::OnTextColor()
{
    COLORREF color = g_selectionTextColor;
    if (!s_chooseColor(this, color)) return;
    g_selectionTextColor = color;
    ShowSelectionColors();
}

void CSyntaxColor1::OnOK()
{
    CMapStringToPtr& map = SyntaxColorMap();
    for (auto* pair = map.PGetFirstAssoc(); pair; pair = map.PGetNextAssoc(pair)) {
        auto* item = static_cast<CSyntaxColorItem*>(pair->value);
        // Unregistered elements keep their stored values. Registered ones hidden by the $ filter
        // are copied too, but their edit fields still hold what OnInitDialog put there.
        if (!item || !item->m_nRegistered) continue;
        item->m_color = item->m_editedColor;
        item->m_nScriptable = item->m_nEditedScriptable;
    }
    // Called last, since it closes the dialog; by then the new values are in the shared items for
    // whoever acts on the IDOK result.
    CDialog::OnOK();
}
