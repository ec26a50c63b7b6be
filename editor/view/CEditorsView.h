// The base of every editor view. It keeps the view in the application's
// list of editor views for its whole life, gives scripts the view's
// automation object, and offers the commands that scripts define for the
// document's type to the type's template before its own routing.
#pragma once

#include "platform/mfc/CView.h"

struct IDispatch;
class CEditorAutomation;

class CEditorsView : public CView {
    DECLARE_DYNCREATE(CEditorsView)
public:
    CEditorsView();
    ~CEditorsView() override;

    // Prepares the view for its document's type; nothing in the base.
    virtual void SetUpForType() {}
    // The view's automation object, made on first use and kept while the
    // view lives; one more reference for the caller when bAddRef is set.
    IDispatch* GetAutomationDispatch(BOOL bAddRef);
    // The view an automation object of GetAutomationDispatch stands for,
    // null when it is another object or its view is gone.
    static CEditorsView* FromAutomation(IDispatch* object);

    void OnDraw(CDC*) override {}
    void OnInitialUpdate() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    BOOL m_bShowWhitespace = FALSE;
    // The type's extension is ".script" (any case) / names a template or document type.
    BOOL m_bScriptView = FALSE;
    BOOL m_bTemplateView = FALSE;

private:
    CEditorAutomation* m_pAutomation = nullptr;
};
