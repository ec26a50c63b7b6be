// The layout view: shows the embedded objects of a layout document, which
// draw themselves. Layout scripts (the layout script object) attach to the
// view as its clients, add objects to it through UM_LAYOUT_ADD_ITEM and
// record their edits as undoable commands.
#pragma once

#include "platform/base/collections.h"
#include "platform/mfc/CView.h"

struct IDispatch;
class COleLayoutDoc;
class COleLayoutEditCommand;

// The messages of the editor views that a layout view answers, with the
// numbers the editor views give them.
constexpr UINT UM_LAYOUT_ATTACH_CLIENT = 35099; // lParam IDispatch* client
constexpr UINT UM_LAYOUT_DETACH_CLIENT = 35100; // lParam IDispatch* client
constexpr UINT UM_LAYOUT_GET_PATH = 35170;      // wParam buffer characters (0: unchecked), lParam TCHAR* buffer
constexpr UINT UM_LAYOUT_PRINT = 35196;         // no payload
constexpr UINT UM_LAYOUT_ADD_ITEM = 35205;      // lParam IUnknown* object to bind

// Makes the layout script object of a new layout view and attaches it to
// the view; answers its automation interface (one reference for the view).
// The script objects install it; without one a view has no script object.
extern IDispatch* (*g_pfnCreateLayoutScriptObject)(class COleLayoutEdit* pView);
// The program-wide list of layout views (the layout script objects keep
// it); a view leaves it when destroyed.
extern CPtrList g_layoutViews;

class COleLayoutEdit : public CView {
    DECLARE_DYNCREATE(COleLayoutEdit)
public:
    COleLayoutEdit();
    ~COleLayoutEdit() override;

    COleLayoutDoc* GetLayoutDocument() const;

    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;
    void OnInitialUpdate() override;
    // The objects draw themselves.
    void OnDraw(CDC* pDC) override;
    // The editor's font changed: the view repaints with it.
    void RefreshFont();
    // Set-up by the template after the view is made: the initial update,
    // unless it has run.
    void SetUpView();

    // --- Undoable edits --------------------------------------------------------
    // Takes an executed command as the newest edit; the edits undone
    // before it can no longer be redone.
    void AddUndoCommand(COleLayoutEditCommand* pCommand);
    BOOL CanUndo() const { return m_pUndoChain != nullptr; }
    BOOL CanRedo() const { return m_pRedoChain != nullptr; }
    // Undoes the newest edit (it becomes the first to redo); false without one.
    BOOL UndoLast();
    BOOL RedoLast();

    int GetClientCount() const { return static_cast<int>(m_clients.GetCount()); }
    IDispatch* GetEditorScriptObject() const { return m_pEditorObject; }
    const CString& GetMouseMoveScript() const { return m_strMouseMoveScript; }
    BOOL IsInitialUpdateDone() const { return m_bInitialUpdateDone; }

protected:
    afx_msg LRESULT OnAttachClient(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDetachClient(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetPath(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPrint(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAddItem(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAddUndoCommand(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetScriptObject(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIsModified(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnScriptEditable(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnReloadDocument(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStoreViewState(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRestoreViewState(WPARAM wParam, LPARAM lParam);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnDestroy();

    CPtrList m_items;
    CString m_strMouseMoveScript;
    CPtrList m_clients;
    COleLayoutEditCommand* m_pUndoChain = nullptr;
    COleLayoutEditCommand* m_pRedoChain = nullptr;
    BOOL m_bInitialUpdateDone = FALSE;
    IDispatch* m_pEditorObject = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    void ReleaseClients();
    static void DeleteChain(COleLayoutEditCommand*& chain);
};
