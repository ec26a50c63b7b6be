// The base of every editor view. It keeps the view in the application's
// list of editor views for its whole life, gives scripts the view's
// automation object, offers the commands that scripts define for the
// document's type to the type's template before its own routing, and
// handles the window-tab, close, synchronise, show-whitespace and run-script
// commands every editor view shares.
#pragma once

#include "platform/mfc/CView.h"

#include <functional>

struct IDispatch;
class CEditorAutomation;
class COleDropTarget;

// What the editor views need of the main window, the project workspace and
// the script host, which install these at start-up. An empty function: the
// service is absent and the command does nothing (or is disabled).
struct EditorsViewServices {
    // Loads a script file and runs it on a worker thread.
    std::function<bool(const CString& path)> runScriptAsync;
    // A project workspace is open and one of its projects holds the path.
    std::function<bool(const CString& path)> projectContains;
};
EditorsViewServices& GetEditorsViewServices();

// The preference "Enable Drag and Drop": an editor view registers a drop
// target when its window is created while it is on.
extern bool g_bEnableDragAndDrop;
// The panel view that last took the auxiliary command routing; commands are
// offered to it while its window exists.
extern CWnd* g_pAuxiliaryCommandTarget;

// The command ids of the editor views' shared commands.
constexpr UINT ID_EDITOR_FILE_CLOSE = 57602;
constexpr UINT ID_EDITOR_CLOSE_VIEW = 35070;
constexpr UINT ID_TAB_MOVE_FIRST = 40342;
constexpr UINT ID_TAB_MOVE_LAST = 40343;
constexpr UINT ID_TAB_MOVE_NEXT = 40344;
constexpr UINT ID_TAB_MOVE_PREVIOUS = 40345;
constexpr UINT ID_TAB_SORT = 40346;
constexpr UINT ID_SYNCHRONIZE_CLASS_VIEW = 40367;
constexpr UINT ID_EDIT_SHOW_WHITESPACE = 40416;
constexpr UINT ID_RUN_SCRIPT = 40184;
constexpr UINT ID_RUN_SCRIPT_ASYNC = 40685;

class CEditorsView : public CView {
    DECLARE_DYNCREATE(CEditorsView)
public:
    CEditorsView();
    ~CEditorsView() override;

    void OnDraw(CDC*) override {}
    void OnInitialUpdate() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // --- Operations added here, in slot order ------------------------------------
    // Rebuilds the view's font and metrics; nothing here.
    virtual void ApplyFont() {}
    // Gives the document its root tag; nothing here.
    virtual void CreateRootTag() {}
    // The document's read-only state, FALSE without a document.
    virtual BOOL IsReadOnly() const;
    // The same; the text-changing messages ask this one.
    virtual BOOL IsReadOnlyForEdit() const;
    virtual BOOL IsTemplateView() const { return m_bTemplateView; }
    // The view's automation object, made on first use.
    virtual CEditorAutomation* GetAutomationObject();
    // The same as IDispatch; one more reference for the caller with bAddRef.
    virtual IDispatch* GetAutomationDispatch(BOOL bAddRef);
    virtual BOOL IsWhitespaceShown() const { return m_bShowWhitespace; }

    // Whether the object is one this view hands out as its own.
    virtual bool IsOwnAutomation(IDispatch* object) const;

    // The view an automation object of GetAutomationDispatch stands for,
    // null when it is another object or its view is gone.
    static CEditorsView* FromAutomation(IDispatch* object);

    BYTE m_bShowWhitespace = FALSE;
    // The type's extension is ".script" (any case) / names a template or document type.
    BYTE m_bScriptView = FALSE;
    BYTE m_bTemplateView = FALSE;
    // Set by the reformat/reindent-on-load messages; read when the document loads.
    int m_bReformatOnLoad = 0;
    int m_bReindentOnLoad = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnCloseView();
    afx_msg void OnWindowTabCommand(UINT nID);
    afx_msg void OnSynchronize();
    afx_msg void OnUpdateSynchronize(CCmdUI* pCmdUI);
    afx_msg void OnShowWhitespace();
    afx_msg void OnUpdateShowWhitespace(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    CEditorAutomation* m_pAutomation = nullptr;
    COleDropTarget* m_pDropTarget = nullptr;
};
