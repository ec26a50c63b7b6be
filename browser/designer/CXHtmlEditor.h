// The visual HTML designer: a tab of a source window that shows the source
// document's HTML as a page the user edits in the browser engine (the page's
// scripts do not run), and writes the edited body back into the source as
// one undoable "Visual Edit" step when the tab is left, the file saved or
// the window closed. The lines before the body stay as they were.
//
// Typing and the page's own keys are the engine's edits with the engine's
// history; Cut and Delete given through the menus go to the designer's own
// undo list. Edit/Undo and Edit/Redo take the designer's list when it has a
// command and the engine's history otherwise.
#pragma once

#include "browser/ViewLifeGuard.h"
#include "browser/designer/CXHtmlDesignerPopup.h"
#include "browser/designer/CXHtmlSnapToGrid.h"
#include "browser/designer/CXHtmlTableDesigner.h"
#include "framework/hooks/COXRulerOrganizer.h"
#include "platform/com/ComPtr.h"
#include "platform/mfc/CHtmlEditView.h"

#include <memory>
#include <vector>

namespace vesk::html {
class WebBrowserControl;
}
class CSourceEdit;
class CXHtmlEditCommand;
class ControlSiteSecurity;
struct IInternetSecurityManager;

class CXHtmlEditor : public CHtmlEditView {
    DECLARE_DYNCREATE(CXHtmlEditor)
public:
    CXHtmlEditor();

    // As a page of an editor's frame: the tab's title, the page shown
    // instead of the source (an address; empty: the source), the design
    // mode, the frame's own document and an extra text.
    void SetTabInfo(LPCTSTR title, LPCTSTR script, BOOL flag, CDocument* document, LPCTSTR extra);
    const CString& GetTabTitle() const { return m_strTabTitle; }
    CDocument* GetFrameDocument() const { return m_pFrameDocument; }

    // The security answers of the control's site: the pages that reach the
    // program (local files, the page the tab names, what the grant script
    // allows) get scripting and objects allowed, others the browser's rule;
    // a short policy buffer also gets the browser's rule.
    IInternetSecurityManager* GetSiteSecurity() const;
    // Loads the source document's text into the page when it changed since
    // the last load or write-back.
    void LoadFromSource();
    // Writes the page's body back into the source as one undoable step when
    // the page changed; whether the source now holds the page.
    bool WriteBackToSource();
    // The line of the source on which the body begins.
    int GetBodyLine() const { return m_nBodyLine; }
    // Whether the document refuses changes (the page is then read-only).
    bool IsEditingDisabled() const;

    // --- What scripts set (through the designer's script object)
    enum class ScriptOption { Ruler = 1, Grid = 2, Snap = 3, Glyphs = 7 };
    // wParam a ScriptOption, lParam on (1) or off (0).
    static constexpr UINT UM_DESIGNER_SCRIPT_OPTION = WM_USER + 0x3A1;
    static constexpr int kDefaultGridSize = 36;
    void ShowGrid(bool on);
    bool IsGridShown() const { return m_bGridShown; }
    void EnableSnapTo(bool on);
    // Tag glyphs from the images of "data/glyphs" under the install folder.
    void ShowGlyphs(bool on);
    // Rulers along the top and the left of the page.
    void ShowRuler(bool on);
    // A size of 0 or less is refused and the old one kept.
    bool SetGridSize(int size);
    int GetGridSize() const { return m_nGridSize; }
    const CXHtmlSnapToGrid& GetEditHost() const { return m_snap; }

    // The page's window and its document as the page's own objects (one
    // reference each), or null without a page. The document's nodes answer
    // as XML DOM nodes, so the source editor finds their places.
    IDispatch* GetWindowObject();
    IDispatch* GetPageDocument();
    // Sent by the script object from its own thread: wParam 0 the window,
    // 1 the document; returns an IDispatch* with one reference, or 0.
    static constexpr UINT UM_DESIGNER_PAGE_OBJECT = WM_USER + 0x3A2;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Command updates and window handlers call the page and pump messages
    // while they wait, the view's own close among them: the view is deleted
    // only once none of them runs any more.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // --- What the control tells
    void DocumentComplete(const std::u16string& url) override;

protected:
    ~CXHtmlEditor() override;
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnQueryDesignerView(WPARAM, LPARAM);
    afx_msg LRESULT OnUpdatePreview(WPARAM, LPARAM);
    afx_msg LRESULT OnSavePreview(WPARAM, LPARAM);
    afx_msg LRESULT OnDeferredUpdate(WPARAM, LPARAM);
    afx_msg LRESULT OnScriptOption(WPARAM, LPARAM);
    afx_msg LRESULT OnPageObject(WPARAM, LPARAM);
    afx_msg LRESULT OnAttachClient(WPARAM, LPARAM);
    afx_msg LRESULT OnDetachClient(WPARAM, LPARAM);
    afx_msg void OnFileSave();
    afx_msg void OnUpdateFileSave(CCmdUI* pCmdUI);
    afx_msg void OnFileClose();
    afx_msg void OnEditCut();
    afx_msg void OnEditDelete();
    afx_msg void OnUpdateEditCut(CCmdUI* pCmdUI);
    afx_msg void OnEditCopy();
    afx_msg void OnEditPaste();
    afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
    afx_msg void OnEditSelectAll();
    afx_msg void OnUpdatePage(CCmdUI* pCmdUI);
    afx_msg void OnEditUndo();
    afx_msg void OnEditRedo();
    afx_msg void OnUpdateEditUndo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditRedo(CCmdUI* pCmdUI);
    afx_msg void OnEditFind();
    afx_msg void OnEditReplace();
    afx_msg void OnUpdateEditReplace(CCmdUI* pCmdUI);
    afx_msg void OnFindNext();
    afx_msg void OnFindPrevious();
    afx_msg void OnUpdateFindNext(CCmdUI* pCmdUI);
    afx_msg void OnReplaceNext();
    afx_msg void OnUpdateReplaceNext(CCmdUI* pCmdUI);
    // The find dialog's registered notification ("commdlg_FindReplace").
    static const UINT s_findReplaceMessage;
    afx_msg LRESULT OnFindReplaceMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // The source view of the document, while it exists.
    CSourceEdit* LiveSourceView();
    // Cut and Delete: the designer's own undoable commands.
    void RunOwnCommand(std::unique_ptr<CXHtmlEditCommand> command);
    // The notice and status text for a change the document refuses.
    void RefuseChange();
    // Makes the page editable or read-only as the document allows.
    void ApplyDesignSettings();
    // The program's find dialog for the page (find only, or find and replace).
    void OpenFindDialog(bool findOnly);
    // Selects the next or previous match of the find text; false when none.
    bool FindOnPage(bool forward);
    // Replaces the selected match by the replacement text (finds one first
    // when no text is selected).
    void ReplaceNext();
    // Every match on the page replaced, from its top.
    void ReplaceAllOnPage();

    CString m_strTabTitle, m_strScript, m_strExtra;
    BOOL m_bDesignMode = TRUE;
    CDocument* m_pFrameDocument = nullptr;
    ControlSiteSecurity* m_pSiteSecurity = nullptr; // one reference
    CSourceEdit* m_pSourceView = nullptr;
    CXHtmlDesignerPopup m_guard;
    bool m_bWritingBack = false;
    bool m_bLoaded = false;      // the page holds the source's text
    bool m_bSourceHasBody = true;
    DWORD m_dwContentCrc = 0;
    bool m_bHaveCrc = false;
    int m_nBodyLine = 0;
    int m_nBodyColumn = 0;
    CXHtmlSnapToGrid m_snap;
    CXHtmlTableDesigner m_tableDesigner;
    int m_nGridSize = kDefaultGridSize;
    bool m_bGridShown = false;
    // The grid object, made when first shown, and its cookie on the
    // page's body while it shows there (0: not on this page).
    CComPtr<IUnknown> m_pGrid;
    long m_nGridCookie = 0;
    // Adds the grid to the page's body or takes it off.
    void PlaceGrid(bool on);
    // Has the grid object draw with the designer's grid size.
    void SizeGrid();
    COXRulerOrganizer m_rulers;
    // The script objects attached to the designer.
    std::vector<class CXHtmlEditorDispatch*> m_clients;
    // A command of the designer's own was undone last: nothing to redo
    // until the next edit through the menus.
    bool m_bOwnCommandUndone = false;
    // A match was found since Edit/Find: the next search starts after it.
    bool m_bFindMark = false;
    // Newest last.
    std::vector<std::unique_ptr<CXHtmlEditCommand>> m_undo, m_redo;
    ViewLifeGuard m_life;
};
