/*
 * Carries splitter sizes between a live window and a list of records that can be archived. Capture
 * fills the list, Serialize stores or reads one record, and Apply gives the sizes back. Capture
 * allocates the records and the array's holder must free them with DeleteAll.
 */
#include "framework/customize/COXSplitterColRowState.h"

#include "platform/base/collections.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CSplitterWnd.h"

IMPLEMENT_SERIAL(COXSplitterColRowState, CObject, VERSIONABLE_SCHEMA | 1)

void COXSplitterColRowState::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_bRow << m_nIndex << m_nIdealSize << m_nMinSize;
        return;
    }
    // The schema is -1 when Serialize is called directly rather than through ReadObject, so that
    // value is accepted.
    const UINT schema = ar.GetObjectSchema();
    if (schema != static_cast<UINT>(-1) && schema > 1) AfxThrowArchiveException(CArchiveException::badSchema);
    // Read into locals first, so data that ends early leaves the record unchanged.
    BOOL row = TRUE;
    int index = 0, ideal = 0, minimum = 0;
    ar >> row >> index >> ideal >> minimum;
    m_bRow = row;
    m_nIndex = index;
    m_nIdealSize = ideal;
    m_nMinSize = minimum;
}

CSplitterWnd* COXSplitterColRowState::FindSplitter(CWnd* pWnd)
{
    if (!pWnd || !::IsWindow(pWnd->m_hWnd)) return nullptr;
    // Only direct children are looked at. Windows without a permanent C++ object give null, which
    // the downcast passes on.
    for (HWND child = ::GetWindow(pWnd->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (auto* splitter = DYNAMIC_DOWNCAST(CSplitterWnd, CWnd::FromHandlePermanent(child))) return splitter;
    return nullptr;
}

void COXSplitterColRowState::Capture(CWnd* pWnd, CObArray& states)
{
    CSplitterWnd* splitter = FindSplitter(pWnd);
    if (!splitter) return;
    for (int row = 0; row < splitter->GetRowCount(); ++row) {
        int ideal = 0, minimum = 0;
        splitter->GetRowInfo(row, ideal, minimum);
        states.Add(new COXSplitterColRowState(TRUE, row, ideal, minimum));
    }
    for (int col = 0; col < splitter->GetColumnCount(); ++col) {
        int ideal = 0, minimum = 0;
        splitter->GetColumnInfo(col, ideal, minimum);
        states.Add(new COXSplitterColRowState(FALSE, col, ideal, minimum));
    }
}

void COXSplitterColRowState::Apply(CWnd* pWnd, const CObArray& states)
{
    CSplitterWnd* splitter = FindSplitter(pWnd);
    if (!splitter) return;
    for (INT_PTR i = 0; i < states.GetSize(); ++i) {
        // The cast is unchecked, so the array must hold nothing but these records.
        const auto* state = static_cast<const COXSplitterColRowState*>(states.GetAt(i));
        // A stored index beyond the splitter (it was split differently then)
        // would reach past its tables; a negative size is no size.
        if (state->m_nIdealSize < 0 || state->m_nMinSize < 0) continue;
        if (state->m_bRow) {
            if (state->m_nIndex >= 0 && state->m_nIndex < splitter->GetRowCount())
                splitter->SetRowInfo(state->m_nIndex, state->m_nIdealSize, state->m_nMinSize);
        } else if (state->m_nIndex >= 0 && state->m_nIndex < splitter->GetColumnCount()) {
            splitter->SetColumnInfo(state->m_nIndex, state->m_nIdealSize, state->m_nMinSize);
        }
    }
    // SetRowInfo and SetColumnInfo just store sizes; this moves the panes.
    splitter->RecalcLayout();
}

void COXSplitterColRowState::DeleteAll(CObArray& states)
{
    // Deletes through CObject's virtual destructor, so COXWorkspaceState can use it for child
    // frame records too.
    for (INT_PTR i = 0; i < states.GetSize(); ++i) delete states.GetAt(i);
    states.RemoveAll();
}
