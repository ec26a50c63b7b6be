/*
 * Connects a toolbar combo box to the script functions named by its handler properties. The names
 * can be set at any time, but members that work on the window need the button to be placed. On
 * attachment the combo's child edit is subclassed into m_edit, which gets its own copy of the
 * script path and Enter function. The drop-down and change handlers call the script synchronously,
 * and since a script may remove the window or drop the button, they hold a reference and look at
 * the window again after a call.
 */
#include "scriptobjects/ui/CXToolBarComboBoxButton.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/CXList.h"
#include "app/shared/EventScripts.h"
#include "app/shared/OutputLines.h"
#include "app/shared/ScriptParams.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/winuser.h"
#include "scriptobjects/ui/CToolBarComboBox.h"

#include <vector>

IMPLEMENT_DYNAMIC(CXToolBarComboBoxButton, CXToolBarButton)

BEGIN_DISPATCH_MAP(CXToolBarComboBoxButton, CXToolBarButton)
    DISP_PROPERTY_EX(CXToolBarComboBoxButton, "onDropDownHandler", GetOnDropDownHandler, SetOnDropDownHandler,
                     VT_BSTR)
    DISP_PROPERTY_EX(CXToolBarComboBoxButton, "onTextChangeHandler", GetOnTextChangeHandler,
                     SetOnTextChangeHandler, VT_BSTR)
    DISP_PROPERTY_EX(CXToolBarComboBoxButton, "onItemChangeHandler", GetOnItemChangeHandler,
                     SetOnItemChangeHandler, VT_BSTR)
    DISP_PROPERTY_EX(CXToolBarComboBoxButton, "scriptHandler", GetScriptHandler, SetScriptHandler, VT_BSTR)
    DISP_PROPERTY_EX(CXToolBarComboBoxButton, "onReturnHandler", GetOnReturnHandler, SetOnReturnHandler, VT_BSTR)
    DISP_PROPERTY_EX(CXToolBarComboBoxButton, "dropDownHeight", GetDropDownHeight, SetDropDownHeight, VT_I4)
    DISP_PROPERTY_EX(CXToolBarComboBoxButton, "index", GetIndex, SetIndex, VT_I4)
    DISP_PROPERTY_EX(CXToolBarComboBoxButton, "enable", GetEnable, SetEnable, VT_BOOL)
    DISP_PROPERTY_EX(CXToolBarComboBoxButton, "editable", GetEditable, SetEditable, VT_BOOL)
    DISP_FUNCTION(CXToolBarComboBoxButton, "setActive", SetActive, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXToolBarComboBoxButton, "insert", Insert, VT_EMPTY, VTS_BSTR)
END_DISPATCH_MAP()

CXToolBarComboBoxButton::CXToolBarComboBoxButton() : CXToolBarButton(kComboBox, u"ToolBarComboBoxButton")
{
    m_width = 150;
}

CXToolBarComboBoxButton::~CXToolBarComboBoxButton()
{
    // The window holds on to this object: it goes first.
    DestroyButtonWindow();
}

CComboBox* CXToolBarComboBoxButton::NewComboWindow() { return new CToolBarComboBox(*this); }

// Null without a live window or when the attached window is of another class, so callers test the
// result.
CToolBarComboBox* CXToolBarComboBoxButton::Combo() const
{
    return HasWindow() ? dynamic_cast<CToolBarComboBox*>(Window()) : nullptr;
}

// Getters and setters share this check, so even reading a property too early writes the line. With
// "enable property" it reads "Method combobox button enable property cannot be set until ...".
bool CXToolBarComboBoxButton::Placed(const char16_t* what) const
{
    if (HasWindow()) return true;
    WriteOutput(CString(u"Method combobox button ") + what +
                u" cannot be set until the combobox has been added to a toolbar\r\n");
    return false;
}

BSTR CXToolBarComboBoxButton::GetScriptHandler() { return AllocBstr(std::u16string(m_scriptHandler.View())); }

void CXToolBarComboBoxButton::SetScriptHandler(LPCTSTR path)
{
    m_scriptHandler = path ? path : u"";
    // The inner edit calls the Enter handler from its own copy, so a change after placement has to
    // reach it as well.
    m_edit.m_strScriptPath = m_scriptHandler;
}

BSTR CXToolBarComboBoxButton::GetOnReturnHandler() { return AllocBstr(std::u16string(m_onReturnHandler.View())); }

void CXToolBarComboBoxButton::SetOnReturnHandler(LPCTSTR function)
{
    m_onReturnHandler = function ? function : u"";
    m_edit.m_strFunction = m_onReturnHandler;
}

BSTR CXToolBarComboBoxButton::GetOnDropDownHandler()
{
    return AllocBstr(std::u16string(m_onDropDownHandler.View()));
}

void CXToolBarComboBoxButton::SetOnDropDownHandler(LPCTSTR function)
{
    m_onDropDownHandler = function ? function : u"";
}

BSTR CXToolBarComboBoxButton::GetOnTextChangeHandler()
{
    return AllocBstr(std::u16string(m_onTextChangeHandler.View()));
}

void CXToolBarComboBoxButton::SetOnTextChangeHandler(LPCTSTR function)
{
    m_onTextChangeHandler = function ? function : u"";
}

BSTR CXToolBarComboBoxButton::GetOnItemChangeHandler()
{
    return AllocBstr(std::u16string(m_onItemChangeHandler.View()));
}

void CXToolBarComboBoxButton::SetOnItemChangeHandler(LPCTSTR function)
{
    m_onItemChangeHandler = function ? function : u"";
}

long CXToolBarComboBoxButton::GetDropDownHeight() { return m_dropHeight; }

void CXToolBarComboBoxButton::SetDropDownHeight(long height) { m_dropHeight = static_cast<int>(height); }

// -1 stands both for no chosen row and for no window.
long CXToolBarComboBoxButton::GetIndex() { return Combo() ? Combo()->GetCurSel() : -1; }

void CXToolBarComboBoxButton::SetIndex(long index)
{
    CToolBarComboBox* combo = Combo();
    // With 3 rows the accepted values are -1 to 2, where -1 clears the choice. Others are ignored
    // without a message.
    if (combo && index >= -1 && index < combo->GetCount()) combo->SetCurSel(static_cast<int>(index));
}

BOOL CXToolBarComboBoxButton::GetEnable()
{
    if (!Placed(u"enable property")) return FALSE;
    return (Window()->GetStyle() & WS_DISABLED) == 0;
}

void CXToolBarComboBoxButton::SetEnable(BOOL enable)
{
    if (Placed(u"enable property")) Window()->EnableWindow(enable);
}

BOOL CXToolBarComboBoxButton::GetEditable()
{
    if (!Placed(u"editable property")) return FALSE;
    // A combo without an edit field has no inner edit window and counts as not editable.
    return m_edit.m_hWnd && (m_edit.GetStyle() & ES_READONLY) == 0;
}

void CXToolBarComboBoxButton::SetEditable(BOOL editable)
{
    if (Placed(u"editable property") && m_edit.m_hWnd) m_edit.SetReadOnly(!editable);
}

BOOL CXToolBarComboBoxButton::SetActive()
{
    if (!HasWindow()) return FALSE;
    CWnd* before = Window()->SetFocus();
    return before && before->m_hWnd == Window()->m_hWnd;
}

void CXToolBarComboBoxButton::Insert(LPCTSTR text)
{
    if (!HasWindow()) {
        WriteOutput(u"Method combobox button insert method cannot be called until the combobox has been added to a "
                    u"toolbar\r\n");
        return;
    }
    if (!m_edit.m_hWnd) return;
    const CString inserted = text ? text : u"";
    int start = 0, end = 0;
    // The selection is read before the text is replaced, because setting the text resets it.
    m_edit.GetSel(start, end);
    CString current;
    m_edit.GetWindowText(current);
    // The new text takes the place of the selection. With "abcdef", selection 2 to 4 and "XYZ"
    // inserted, the result is "ab" + "XYZ" + "ef"; an empty selection makes it a plain insertion
    // at the caret.
    m_text = current.Left(start) + inserted + current.Mid(end);
    Window()->SetWindowText(m_text);
    // Leaves the inserted part selected, 2 to 5 in that example.
    m_edit.SetSel(start, start + inserted.GetLength());
    m_edit.SendMessage(EM_SCROLLCARET, 0, 0);
}

// Calls the script with an association object and expects a list back. The rows are copied out of
// the list, and the association is then read for the row to choose. Without a window, a script or
// a function name nothing happens and the old rows stay.
void CXToolBarComboBoxButton::RunDropDownHandler()
{
    CToolBarComboBox* combo = Combo();
    if (!combo || m_onDropDownHandler.IsEmpty() || m_scriptHandler.IsEmpty()) return;
    // The handler names the row to choose through the association's value.
    auto* choice = new CXAssociation;
    choice->SetBool(u"", true);
    VARIANT argument;
    VariantInit(&argument);
    V_VT(&argument) = VT_DISPATCH;
    // FALSE adds no reference, so the argument takes over the creation reference. `choice` is
    // therefore good only until the argument is cleared, and its value must be read before that.
    V_DISPATCH(&argument) = choice->GetIDispatch(FALSE);
    VARIANT answer;
    VariantInit(&answer);
    // The object is held while its rows are read: the script may drop it.
    ExternalAddRef();
    // The window is checked again after the call, since the script may have taken the button off
    // its toolbar.
    if (CallScriptFunctionChecked(m_scriptHandler, &answer, m_onDropDownHandler, &argument, nullptr) &&
        V_VT(&answer) == VT_DISPATCH && HasWindow()) {
        // The list is borrowed from the answer, which keeps it alive until the clearing below. An
        // object that is not a CXList is ignored.
        if (auto* list = dynamic_cast<CXList*>(CCmdTarget::FromIDispatch(V_DISPATCH(&answer)))) {
            std::vector<CString> rows;
            rows.reserve(static_cast<size_t>(list->GetCount()));
            for (POSITION at = list->GetHeadPosition(); at;) rows.push_back(list->GetNextString(at));
            // The window is looked up anew; the pointer taken before the script ran may be stale.
            if (CToolBarComboBox* still = Combo()) still->FillRows(rows, choice->ValueInt(-1));
        }
    }
    VariantClear(&answer);
    VariantClear(&argument);
    // Comes last because it may delete this object; no member may be touched after it.
    ExternalRelease();
}

void CXToolBarComboBoxButton::RunChangeHandlers()
{
    if (m_scriptHandler.IsEmpty() || !HasWindow()) return;
    // Either script may drop the last outside reference, so the object is held across both calls
    // and released at the very end.
    ExternalAddRef();
    if (!m_onTextChangeHandler.IsEmpty()) CallWithWindowText(m_scriptHandler, m_onTextChangeHandler);
    // The first handler may have destroyed the window, hence the second check.
    if (!m_onItemChangeHandler.IsEmpty() && HasWindow()) {
        VARIANT value;
        VariantInit(&value);
        V_VT(&value) = VT_I4;
        // The row goes out as its zero-based index, or -1 when the text belongs to no chosen row.
        value.lVal = Combo() ? Combo()->GetCurSel() : -1;
        CallScriptFunctionChecked(m_scriptHandler, nullptr, m_onItemChangeHandler, &value, nullptr);
    }
    ExternalRelease();
}

void CXToolBarComboBoxButton::OnWindowAttached()
{
    CWnd* combo = Window();
    if (!combo || !combo->m_hWnd) return;
    // The edit field is the combo's child window. A combo style without one yields null, and the
    // inner edit then stays unattached.
    const HWND edit = ::GetWindow(combo->m_hWnd, GW_CHILD);
    // An edit that is still attached must not be subclassed again; OnWindowGoing frees it for the
    // next window.
    if (edit && !m_edit.m_hWnd) m_edit.SubclassWindow(edit);
    m_edit.m_strScriptPath = m_scriptHandler;
    m_edit.m_strFunction = m_onReturnHandler;
}

void CXToolBarComboBoxButton::OnWindowGoing()
{
    // Done before the window is destroyed, because m_edit is a member that outlives the window and
    // may be attached to a later one. The handle is already null if the edit window went by
    // itself.
    if (m_edit.m_hWnd) m_edit.UnsubclassWindow();
}
