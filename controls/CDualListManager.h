// Drives the usual pair of list boxes where the user moves entries from an
// available list to a chosen list and back: four buttons (add, add all,
// remove, remove all), optional move up/down buttons, and double clicks.
// Not a window: the dialog hands it its commands. The two id arrays are the
// model; the list boxes are views rebuilt from them after every change, each
// entry carrying its item id (pointer-sized: a dialog may pass addresses)
// as item data.
#pragma once

#include "platform/base/CString.h"
#include "platform/win/winuser.h"

#include <unordered_map>
#include <vector>

class CListBox;
class CWnd;

class CDualListManager {
public:
    using ItemId = DWORD_PTR;

    enum { IDC_ADD = 1422, IDC_ADD_ALL = 1423, IDC_REMOVE = 1424, IDC_REMOVE_ALL = 1258 };

    CDualListManager() = default;
    CDualListManager(const CDualListManager&) = delete;
    CDualListManager& operator=(const CDualListManager&) = delete;

    void AddAvailableItem(LPCTSTR name, ItemId id);
    void AddChosenItem(LPCTSTR name, ItemId id);
    // Records or replaces the display name of an id.
    void SetItemName(ItemId id, LPCTSTR name);
    // Copies the recorded name; FALSE when the id has none.
    BOOL LookupItemName(ItemId id, CString& name) const;

    // Binds the windows, takes the button ids (no move buttons), fills both
    // lists, selects the first entry of each and sets the buttons' states.
    void Init(CWnd* parent, CListBox* chosen, CListBox* available);
    // Move buttons for a dialog that has them (0: none).
    void SetMoveButtons(UINT upId, UINT downId);

    // One command of the dialog; TRUE when it was one of the manager's.
    BOOL ProcessCommand(UINT id, UINT code);

    // What the dialog reads back after OK.
    std::vector<ItemId> m_chosen;
    std::vector<ItemId> m_available;
    // Set by the first command handled.
    int m_bChanged = 0;

private:
    bool IsSingle(const CListBox* list) const;
    bool HasSelection(const CListBox* list) const;
    void Select(CListBox* list, int index);
    void MoveSelected(CListBox* from, std::vector<ItemId>& source, CListBox* to, std::vector<ItemId>& dest);
    void MoveAll(CListBox* from, std::vector<ItemId>& source, CListBox* to, std::vector<ItemId>& dest);
    void MoveWithinChosen(bool up);
    void Refill(const std::vector<ItemId>& select = {}, CListBox* target = nullptr);
    void Fill(CListBox* list, const std::vector<ItemId>& ids);
    void UpdateButtons();
    void EnableButton(UINT id, bool enable);

    std::unordered_map<ItemId, CString> m_names;
    CListBox* m_pAvailable = nullptr;
    CListBox* m_pChosen = nullptr;
    UINT m_availableId = 0;
    UINT m_chosenId = 0;
    UINT m_addId = 0;
    UINT m_addAllId = 0;
    UINT m_removeId = 0;
    UINT m_removeAllId = 0;
    UINT m_moveUpId = 0;
    UINT m_moveDownId = 0;
    CWnd* m_pParent = nullptr;
    int m_bAvailableSingle = 0;
    int m_bChosenSingle = 0;
};
