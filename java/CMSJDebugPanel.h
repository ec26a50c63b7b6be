// The "MSJ Debugger" panel: a modeless dialog owned by the main window
// through which the user drives one debug run of the VM debugger. For the
// stopped thread it shows the thread, its group, its call stack and, as a
// tree, the variables of the selected frame, with the value of the selected
// variable in a value box in a chosen format; its buttons let the thread go,
// step over, into and out of a line, break all threads and kill the run.
// The run feeds it with UM_MSJDEBUG_STATE_CHANGED: wParam a status text
// (or 0, or -1), lParam the stopped thread, or 0 to empty it (wParam -1)
// or to close it (wParam 0).
#pragma once

#include "java/msvm/MsvmDebuggee.h"

#include "platform/mfc/CDialog.h"
#include "platform/win/commctrl/commctrl.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CMSJDebugValue;
class CXMSJDebugProcess;

// Sent to the panel by its run: a stop to show, or to empty or close it.
constexpr UINT UM_MSJDEBUG_STATE_CHANGED = WM_APP + 2342;

class CMSJDebugPanel : public CDialog {
    DECLARE_DYNAMIC(CMSJDebugPanel)
public:
    enum {
        IDC_STEP = 1201,
        IDC_VALUE = 1202,
        IDC_STEP_IN = 1203,
        IDC_STEP_OUT = 1204,
        IDC_GO = 1205,
        IDC_BREAK = 1207,
        IDC_STACK = 1211,
        IDC_THREADS = 1212,
        IDC_GROUPS = 1214,
        IDC_UPDOWN = 1216,
        IDC_INDEX = 1217,
        IDC_HEX = 1218,
        IDC_DEC = 1219,
        IDC_CHR = 1220,
        IDC_MUL = 1221,
        IDC_TREE = 1042,
        IDC_STATUS = 1105,
    };

    // Creates the window, visible at once.
    explicit CMSJDebugPanel(CXMSJDebugProcess* process);
    ~CMSJDebugPanel() override;

    CXMSJDebugProcess* GetProcess() const { return m_process; }

    // One variable or field met in the VM: `key` tells it from the others
    // under the same item.
    struct Entry {
        std::string key;
        std::string name;
        std::string signature;
        MsvmValue value;
    };
    // Adds an item for each entry under `parent`, or refreshes the item
    // already there for it.
    void AddFieldItems(HTREEITEM parent, const std::vector<Entry>& entries);
    // Replaces the children of an item by what the node gives.
    void RebuildChildren(HTREEITEM item, CMSJDebugValue& node);

    // For the value nodes.
    MsvmDebuggee* Debuggee() const { return m_vm.get(); }
    int Generation() const { return m_generation; }
    void EnableFormatButtons(int mask);
    void CheckFormatButton(int format);
    void SetMultipleBox(bool enable, bool on);
    void SetValueText(const std::u16string& text);
    void EnableIndex(bool enable, const std::u16string& text, int position);
    void SetItemLabel(HTREEITEM item, const std::u16string& indexText);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    void PostNcDestroy() override;

    afx_msg LRESULT OnStateChanged(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    afx_msg void OnStep();
    afx_msg void OnStepIn();
    afx_msg void OnStepOut();
    afx_msg void OnGo();
    afx_msg void OnBreak();
    afx_msg void OnHex();
    afx_msg void OnDec();
    afx_msg void OnChr();
    afx_msg void OnMul();
    afx_msg void OnStackChanged();
    afx_msg void OnThreadsDropDown();
    afx_msg void OnThreadChanged();
    afx_msg void OnGroupsDropDown();
    afx_msg void OnGroupChanged();
    afx_msg void OnIndexDelta(NMHDR* header, LRESULT* result);
    afx_msg void OnTreeSelChanged(NMHDR* header, LRESULT* result);
    afx_msg void OnTreeExpanding(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    // Keeps the run and the panel alive while a handler waits for the VM
    // (the messages served meanwhile may end the run); a close asked for
    // meanwhile happens when the outermost handler returns.
    class Busy;

    HWND Tree() const { return ::GetDlgItem(m_hWnd, IDC_TREE); }
    void SetStatus(const std::u16string& text);
    void Enable(int id, bool on);
    void ReleaseAll();
    void FillThreadAndGroup();
    void RefreshFrames();
    void FillStackList();
    void FillVariables();
    void ClearTree();
    void RemoveStaleItems(HTREEITEM parent);
    void DeleteValueItem(HTREEITEM item);
    void DeleteChildren(HTREEITEM item);
    CMSJDebugValue* NodeOf(HTREEITEM item) const;
    HTREEITEM Selected() const;
    void StepCommand(int depth, const char16_t* status);
    void SetFormat(int format);
    void AddGroupItems(const std::vector<std::uint64_t>& groups, int depth, int& counter);
    void ResetCombo(int id);

    CXMSJDebugProcess* m_process;
    std::shared_ptr<MsvmDebuggee> m_vm;
    std::uint64_t m_thread = 0;
    std::uint64_t m_chosenGroup = 0;
    std::vector<MsvmFrame> m_frames;
    std::size_t m_frame = 0;
    bool m_running = false;
    int m_generation = 0;
    bool m_rebuild = false;
    bool m_killRequested = false;
    // The item of each variable or field under its parent item.
    std::map<std::pair<HTREEITEM, std::string>, HTREEITEM> m_items;
    std::vector<std::uint64_t> m_threadData;
    std::vector<std::uint64_t> m_groupData;
    int m_busy = 0;
    bool m_closePending = false;
    bool m_created = false;
};
