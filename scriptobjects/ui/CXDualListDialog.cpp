/*
 * Runs a modal dialog that moves values between two sorted list boxes and writes the outcome back
 * into the caller's lists. The constructor takes its references and picks the in-memory template;
 * OnInitDialog then copies the values into m_copies and hands each text, with the address of its
 * copy, to m_manager. Once the manager is bound, OnCommand offers it the commands first. OnOK
 * reads the addresses back out of the rows, so the copies must stay alive and in place until the
 * dialog has closed.
 */
#include "scriptobjects/ui/CXDualListDialog.h"

#include "app/shared/CXList.h"
#include "app/shared/ScriptParams.h"

#include "platform/com/ComPtr.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CXDualListDialog, CDialog)

BEGIN_MESSAGE_MAP(CXDualListDialog, CDialog)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

namespace {

const DLGTEMPLATE& DualListTemplate()
{
    // Static because InitModalIndirect keeps only a pointer to the template, which must still be
    // there when the dialog is run.
    static const DLGTEMPLATE dialog = [] {
        using D = CXDualListDialog;
        using M = CDualListManager;
        // LBS_EXTENDEDSEL allows several rows to be selected at once, and LBS_NOTIFY is what makes
        // a double click arrive as a command in OnCommand.
        constexpr DWORD list = WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_SORT |
                               LBS_EXTENDEDSEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
        constexpr DWORD button = WS_VISIBLE | WS_TABSTOP;
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 312;
        t.cy = 180;
        t.title = u"Move Items";
        t.items = {
            {u"Static", u"Available", D::IDC_AVAILABLE_LABEL, 7, 7, 118, 9, WS_VISIBLE},
            {u"ListBox", u"", D::IDC_AVAILABLE, 7, 18, 118, 120, list},
            {u"Button", u"Add >>", M::IDC_ADD, 131, 30, 50, 14, button},
            {u"Button", u"Add All", M::IDC_ADD_ALL, 131, 48, 50, 14, button},
            {u"Button", u"<< Remove", M::IDC_REMOVE, 131, 72, 50, 14, button},
            {u"Button", u"Remove All", M::IDC_REMOVE_ALL, 131, 90, 50, 14, button},
            {u"Static", u"Chosen", D::IDC_CHOSEN_LABEL, 187, 7, 118, 9, WS_VISIBLE},
            {u"ListBox", u"", D::IDC_CHOSEN, 187, 18, 118, 120, list},
            {u"Static", u"", D::IDC_PROMPT, 7, 142, 298, 14, WS_VISIBLE},
            {u"Button", u"OK", IDOK, 201, 159, 50, 14, button | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 255, 159, 50, 14, button},
        };
        return t;
    }();
    return dialog;
}

CString ToCString(const std::u16string& text) { return CString(text.c_str(), static_cast<int>(text.size())); }

} // namespace

CXDualListDialog::CXDualListDialog(const CString& title, const CString& prompt, const CString& availableLabel,
                                   const CString& chosenLabel, CXList* available, CXList* chosen,
                                   IDispatch* formatter, CWnd* pParent)
    : CResize(this), m_strTitle(title), m_strPrompt(prompt), m_strAvailableLabel(availableLabel),
      m_strChosenLabel(chosenLabel), m_pAvailable(available), m_pChosen(chosen), m_pFormatter(formatter)
{
    // Either list may be null. GetIDispatch(TRUE) adds the reference that the destructor gives
    // back.
    for (CXList* list : {m_pAvailable, m_pChosen})
        if (list) list->GetIDispatch(TRUE);
    if (m_pFormatter) m_pFormatter->AddRef();
    InitModalIndirect(&DualListTemplate(), pParent);
}

CXDualListDialog::~CXDualListDialog()
{
    // The rows' copies go first: they are the values the lists were given.
    m_copies.clear();
    if (m_pFormatter) m_pFormatter->Release();
    // GetIDispatch(FALSE) adds no reference of its own, so this Release drops exactly the one
    // taken in the constructor.
    for (CXList* list : {m_pAvailable, m_pChosen})
        if (list) list->GetIDispatch(FALSE)->Release();
}

CString CXDualListDialog::ItemText(const VARIANT& value, IDispatch* formatter)
{
    constexpr const char16_t* kNoValue = u"No Value";
    if (!formatter) return ToCString(StringFromVariant(value, kNoValue));
    VARIANT argument;
    VariantInit(&argument);
    // The script is handed a copy, which is cleared after the call; an object inside it is still
    // shared with the original value.
    VariantCopy(&argument, const_cast<VARIANT*>(&value));
    DISPPARAMS params{&argument, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO info{};
    // DISPID_VALUE calls the formatter's default member, here with one positional argument.
    const HRESULT hr =
        formatter->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, &info, nullptr);
    // The caller of Invoke owns these strings. They stay null when no exception was filled in, and
    // SysFreeString accepts null.
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    VariantClear(&argument);
    const CString text = FAILED(hr) ? CString(kNoValue) : ToCString(StringFromVariant(result, kNoValue));
    VariantClear(&result);
    return text;
}

void CXDualListDialog::AddValues(CXList* list, bool chosen, int& widest)
{
    if (!list) return;
    CClientDC dc(this);
    // A fresh DC carries the system font; without the dialog's font the measured widths would not
    // fit the rows.
    CFont* oldFont = dc.SelectObject(GetFont());
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        const VARIANT* value = list->GetNext(pos);
        // An entry without a value gets no row, so it is also gone from the list after OK.
        if (!value) continue;
        // Each copy has its own allocation, so its address stays valid when the vector grows.
        // Storing the variants directly in the vector would break the ids of earlier rows.
        m_copies.push_back(std::make_unique<CComVariant>(*value));
        // The pointer is turned into a VARIANT* before the cast to an id, because WriteBack reads
        // the item data back as that type.
        const auto id = reinterpret_cast<CDualListManager::ItemId>(static_cast<VARIANT*>(m_copies.back().get()));
        const CString text = ItemText(*value, m_pFormatter);
        widest = std::max(widest, static_cast<int>(dc.GetTextExtent(text).cx));
        if (chosen)
            m_manager.AddChosenItem(text, id);
        else
            m_manager.AddAvailableItem(text, id);
    }
    // The dialog's font must be out of the DC before the DC is released.
    dc.SelectObject(oldFont);
}

BOOL CXDualListDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetUp();
    m_availableList.SubclassDlgItem(IDC_AVAILABLE, this);
    m_chosenList.SubclassDlgItem(IDC_CHOSEN, this);
    if (!m_strTitle.IsEmpty()) SetWindowText(m_strTitle);
    SetDlgItemText(IDC_CHOSEN_LABEL, m_strChosenLabel);
    SetDlgItemText(IDC_AVAILABLE_LABEL, m_strAvailableLabel);
    SetDlgItemText(IDC_PROMPT, m_strPrompt);

    int widest = 0;
    AddValues(m_pAvailable, false, widest);
    AddValues(m_pChosen, true, widest);
    // A list box does not work out its horizontal scroll range itself. Both calls above raise the
    // same maximum, so a row still fits after moving across: a widest text of 240 pixels gives
    // both boxes 250.
    if (widest > 0) {
        m_availableList.SetHorizontalExtent(widest + 10);
        m_chosenList.SetHorizontalExtent(widest + 10);
    }
    m_manager.Init(this, &m_chosenList, &m_availableList);
    // Until this is set OnCommand passes the manager by, so notifications sent during start-up do
    // not reach it unbound.
    m_bManagerBound = true;

    Add(IDC_AVAILABLE_LABEL, 0, 0, 0.5f, 0);
    Add(IDC_CHOSEN_LABEL, 0.5f, 0, 1, 0);
    Add(IDC_AVAILABLE, 0, 0, 0.5f, 1);
    Add(IDC_CHOSEN, 0.5f, 0, 1, 1);
    for (int id : {CDualListManager::IDC_ADD, CDualListManager::IDC_ADD_ALL, CDualListManager::IDC_REMOVE,
                   CDualListManager::IDC_REMOVE_ALL})
        Add(id, 0.5f, 0, 0.5f, 0);
    Add(IDOK, 1, 1, 1, 1);
    Add(IDCANCEL, 1, 1, 1, 1);
    Add(IDC_PROMPT, 0, 1, 1, 1);
    // The title becomes part of the key, so dialogs with different titles keep separate
    // placements: "Pick" gives "Dialog:DualListPick". OnOK saves under the same key; Cancel saves
    // nothing.
    m_strSection += m_strTitle;
    LoadPlacement(m_strSection);
    return TRUE;
}

BOOL CXDualListDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word is the control's id and the high word its notification code. What the manager
    // does not handle goes on to the base class, OK and Cancel included.
    if (m_bManagerBound && m_manager.ProcessCommand(LOWORD(wParam), HIWORD(wParam))) return TRUE;
    return CDialog::OnCommand(wParam, lParam);
}

void CXDualListDialog::WriteBack(CListBox& box, CXList* list)
{
    if (!list) return;
    // Emptying the list first is possible because the rows point to the private copies and not to
    // the list's own entries.
    list->RemoveAll();
    const int rows = box.GetCount();
    for (int row = 0; row < rows; ++row)
        if (const auto* value = reinterpret_cast<const VARIANT*>(box.GetItemData(row))) list->AddVariant(*value);
}

void CXDualListDialog::OnOK()
{
    // Placement and rows are read while the window still exists; CDialog::OnOK ends the modal
    // loop. If both pointers name one list, it ends up with the chosen values, as they are written
    // last.
    SavePlacement(m_strSection);
    WriteBack(m_availableList, m_pAvailable);
    WriteBack(m_chosenList, m_pChosen);
    CDialog::OnOK();
}

void CXDualListDialog::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    Resize();
}

void CXDualListDialog::OnGetMinMaxInfo(MINMAXINFO* lpMMI) { CResize::OnGetMinMaxInfo(lpMMI); }
