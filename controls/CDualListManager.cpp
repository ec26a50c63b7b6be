/*
 * Keeps two ordered lists of item ids and rebuilds two list boxes from them. The dialog adds its
 * items, calls Init once the windows exist, passes each command to ProcessCommand and reads
 * m_chosen at the end. Selections live only in the list boxes, so the move methods read them
 * before Refill empties the boxes and then select something again. Names and moves go by id, so an
 * id should stand for one entry only.
 */
#include "controls/CDualListManager.h"

#include "platform/mfc/CListBox.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/controls/stdctrls.h"

#include <algorithm>

void CDualListManager::AddAvailableItem(LPCTSTR name, ItemId id)
{
    m_available.push_back(id);
    SetItemName(id, name);
}

void CDualListManager::AddChosenItem(LPCTSTR name, ItemId id)
{
    m_chosen.push_back(id);
    SetItemName(id, name);
}

// A null name is stored as an empty one. A list box already filled shows the new name only after
// the next Refill.
void CDualListManager::SetItemName(ItemId id, LPCTSTR name) { m_names[id] = name ? name : u""; }

BOOL CDualListManager::LookupItemName(ItemId id, CString& name) const
{
    const auto found = m_names.find(id);
    if (found == m_names.end()) return FALSE;
    name = found->second;
    return TRUE;
}

void CDualListManager::Init(CWnd* parent, CListBox* chosen, CListBox* available)
{
    m_pParent = parent;
    m_pChosen = chosen;
    m_pAvailable = available;
    // A missing list gets id 0, which ProcessCommand turns away before comparing.
    m_chosenId = chosen ? chosen->GetDlgCtrlID() : 0;
    m_availableId = available ? available->GetDlgCtrlID() : 0;
    m_addId = IDC_ADD;
    m_addAllId = IDC_ADD_ALL;
    m_removeId = IDC_REMOVE;
    m_removeAllId = IDC_REMOVE_ALL;
    // Init clears the move buttons, so SetMoveButtons has to be called after it.
    m_moveUpId = m_moveDownId = 0;
    // The selection mode is read once, before the first Select, because single and multiple
    // selection lists need different calls.
    m_bAvailableSingle = IsSingle(available);
    m_bChosenSingle = IsSingle(chosen);
    Refill();
    Select(m_pAvailable, 0);
    Select(m_pChosen, 0);
    UpdateButtons();
}

void CDualListManager::SetMoveButtons(UINT upId, UINT downId)
{
    m_moveUpId = upId;
    m_moveDownId = downId;
    if (m_pParent) UpdateButtons();
}

bool CDualListManager::IsSingle(const CListBox* list) const
{
    return list && (list->GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) == 0;
}

bool CDualListManager::HasSelection(const CListBox* list) const
{
    if (!list || !list->m_hWnd) return false;
    const bool single = list == m_pAvailable ? m_bAvailableSingle : m_bChosenSingle;
    return single ? list->GetCurSel() != LB_ERR : list->GetSelCount() > 0;
}

void CDualListManager::Select(CListBox* list, int index)
{
    // Callers may pass -1 for an emptied list; it is ignored here.
    if (!list || !list->m_hWnd || index < 0 || index >= list->GetCount()) return;
    const bool single = list == m_pAvailable ? m_bAvailableSingle : m_bChosenSingle;
    if (single) list->SetCurSel(index);
    else list->SetSel(index, TRUE);
}

BOOL CDualListManager::ProcessCommand(UINT id, UINT code)
{
    // Unused move buttons have id 0 and would otherwise match this command.
    if (id == 0) return FALSE;
    if (id == m_addId) MoveSelected(m_pAvailable, m_available, m_pChosen, m_chosen);
    else if (id == m_addAllId) MoveAll(m_pAvailable, m_available, m_pChosen, m_chosen);
    else if (id == m_removeId) MoveSelected(m_pChosen, m_chosen, m_pAvailable, m_available);
    else if (id == m_removeAllId) MoveAll(m_pChosen, m_chosen, m_pAvailable, m_available);
    else if (id == m_moveUpId) MoveWithinChosen(true);
    else if (id == m_moveDownId) MoveWithinChosen(false);
    else if (id == m_availableId || id == m_chosenId) {
        if (code == LBN_DBLCLK) {
            if (id == m_availableId) MoveSelected(m_pAvailable, m_available, m_pChosen, m_chosen);
            else MoveSelected(m_pChosen, m_chosen, m_pAvailable, m_available);
        } else if (code != LBN_SELCHANGE) {
            return FALSE;
        }
    } else {
        return FALSE;
    }
    // A mere selection change also sets this, so it does not prove that the lists differ.
    m_bChanged = 1;
    UpdateButtons();
    return TRUE;
}

void CDualListManager::MoveSelected(CListBox* from, std::vector<ItemId>& source, CListBox* to,
                                    std::vector<ItemId>& dest)
{
    if (!from || !from->m_hWnd) return;
    std::vector<ItemId> moved;
    int firstIndex = -1;
    const int count = from->GetCount();
    // Only the id arrays change inside the loop, so the box's indexes stay valid until Refill.
    for (int i = 0; i < count; ++i) {
        if (from->GetSel(i) <= 0) continue;
        if (firstIndex < 0) firstIndex = i;
        const ItemId id = from->GetItemData(i);
        moved.push_back(id);
        dest.push_back(id);
        // Searched by id, not by index, because a sorting list box may show another order than the
        // array.
        const auto at = std::find(source.begin(), source.end(), id);
        if (at != source.end()) source.erase(at);
    }
    Refill(moved, to);
    if (firstIndex >= 0) {
        const int left = from->GetCount();
        // Selects the entry that moved up into the first gap. Taking entries 1 and 3 out of five
        // leaves three and selects 1; taking only entry 4 leaves four and selects 3. An emptied
        // list gives -1, which selects nothing.
        Select(from, firstIndex < left ? firstIndex : left - 1);
    }
}

void CDualListManager::MoveAll(CListBox* from, std::vector<ItemId>& source, CListBox* to, std::vector<ItemId>& dest)
{
    if (!from || !from->m_hWnd) return;
    // In the order the list shows, which a sorting list box decides.
    const int count = from->GetCount();
    // A failed count is -1, which would become a huge size without the lower limit.
    dest.reserve(dest.size() + static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) dest.push_back(from->GetItemData(i));
    source.clear();
    Refill();
    Select(to, 0);
}

void CDualListManager::MoveWithinChosen(bool up)
{
    if (!m_pChosen || !m_pChosen->m_hWnd) return;
    const int count = m_pChosen->GetCount();
    std::vector<ItemId> selected;
    bool passedUnselected = false;
    for (int k = 0; k < count; ++k) {
        // The walk starts at the end the entries move towards, so a selected block keeps its
        // order. With B and C selected in A B C D, moving up gives B A C D and then B C A D.
        const int i = up ? k : count - 1 - k;
        if (m_pChosen->GetSel(i) <= 0) {
            passedUnselected = true;
            continue;
        }
        const ItemId id = m_pChosen->GetItemData(i);
        selected.push_back(id);
        // An entry already against the end (or behind one that is) stays.
        if (!passedUnselected) continue;
        const auto at = std::find(m_chosen.begin(), m_chosen.end(), id);
        if (at == m_chosen.end()) continue;
        const auto pos = at - m_chosen.begin();
        m_chosen.erase(at);
        // The array is one shorter after the erase. Moving down from position 2 of four leaves
        // three entries and inserts at 3, the new end.
        const auto place = up ? std::max<std::ptrdiff_t>(0, pos - 1)
                              : std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(m_chosen.size()), pos + 1);
        m_chosen.insert(m_chosen.begin() + place, id);
    }
    Refill(selected, m_pChosen);
}

void CDualListManager::Fill(CListBox* list, const std::vector<ItemId>& ids)
{
    if (!list || !list->m_hWnd) return;
    list->SetRedraw(FALSE);
    list->ResetContent();
    for (ItemId id : ids) {
        const auto found = m_names.find(id);
        // A sorting list box chooses the position itself, so the id is attached at the returned
        // index. A negative index means the entry was not added.
        const int index = list->AddString(found != m_names.end() ? static_cast<LPCTSTR>(found->second) : u"");
        if (index >= 0) list->SetItemData(index, id);
    }
    list->SetRedraw(TRUE);
    list->Invalidate();
}

void CDualListManager::Refill(const std::vector<ItemId>& select, CListBox* target)
{
    Fill(m_pAvailable, m_available);
    Fill(m_pChosen, m_chosen);
    if (!target || !target->m_hWnd) return;
    for (ItemId id : select) {
        // By name, so of two entries with one name the first is selected.
        const auto found = m_names.find(id);
        // The search ignores case, so names that differ only in case count as equal.
        const int index = target->FindStringExact(-1, found != m_names.end() ? static_cast<LPCTSTR>(found->second) : u"");
        if (index != LB_ERR) Select(target, index);
    }
}

void CDualListManager::UpdateButtons()
{
    if (!m_pParent || !m_pParent->m_hWnd) return;
    const int available = m_pAvailable && m_pAvailable->m_hWnd ? m_pAvailable->GetCount() : 0;
    const int chosen = m_pChosen && m_pChosen->m_hWnd ? m_pChosen->GetCount() : 0;
    EnableButton(m_addId, HasSelection(m_pAvailable));
    EnableButton(m_addAllId, available > 0);
    EnableButton(m_removeId, HasSelection(m_pChosen));
    EnableButton(m_removeAllId, chosen > 0);
    if (!m_moveUpId && !m_moveDownId) return;
    // A block at the top cannot go up, a block at the bottom cannot go down.
    bool any = false, topBlock = true, bottomBlock = true, seenGap = false;
    // An entry can rise only if an unselected one stands above it, the same rule MoveWithinChosen
    // follows. With 0 and 1 selected the up button is disabled; with 0 and 2 it is enabled,
    // because 2 can still rise.
    for (int i = 0; i < chosen; ++i) {
        const bool sel = m_pChosen->GetSel(i) > 0;
        if (sel) {
            any = true;
            if (seenGap) topBlock = false;
        } else {
            seenGap = true;
        }
    }
    seenGap = false;
    // The same test from the bottom, for the down button.
    for (int i = chosen - 1; i >= 0; --i) {
        if (m_pChosen->GetSel(i) > 0) {
            if (seenGap) bottomBlock = false;
        } else {
            seenGap = true;
        }
    }
    EnableButton(m_moveUpId, any && !topBlock);
    EnableButton(m_moveDownId, any && !bottomBlock);
}

void CDualListManager::EnableButton(UINT id, bool enable)
{
    // Id 0 means the dialog has no such button.
    if (!id) return;
    CWnd* button = m_pParent->GetDlgItem(static_cast<int>(id));
    if (!button || !button->m_hWnd) return;
    // A disabled button cannot keep the focus: it goes on to the next control.
    if (!enable && ::GetFocus() == button->m_hWnd) m_pParent->SendMessage(WM_NEXTDLGCTL, 0, 0);
    button->EnableWindow(enable);
}
