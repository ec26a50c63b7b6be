#include "editor/view/CEditorsView.h"

#include "app/shared/MainWndMessaging.h"
#include "app/templates/CUserMultiDocTemplate.h"
#include "platform/base/collections.h"
#include "platform/base/wstring.h"
#include "platform/com/DispatchObject.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CDocument.h"

IMPLEMENT_DYNCREATE(CEditorsView, CView)

// The script object of a view. It outlives the view when a script keeps
// it, so it holds the view only until the view lets go.
class CEditorAutomation : public DispatchObject {
public:
    explicit CEditorAutomation(CEditorsView* view) : m_pView(view) {}
    CEditorsView* m_pView;
};

namespace {

constexpr UINT kFirstTypeCommand = 25000;
constexpr UINT kLastTypeCommand = 28999;

} // namespace

CEditorsView::CEditorsView() { EditorViewList().AddTail(this); }

CEditorsView::~CEditorsView()
{
    CPtrList& views = EditorViewList();
    if (POSITION pos = views.Find(this)) views.RemoveAt(pos);
    if (m_pAutomation) {
        m_pAutomation->m_pView = nullptr;
        m_pAutomation->Release();
    }
}

IDispatch* CEditorsView::GetAutomationDispatch(BOOL bAddRef)
{
    if (!m_pAutomation) m_pAutomation = new CEditorAutomation(this);
    if (bAddRef) m_pAutomation->AddRef();
    return m_pAutomation;
}

CEditorsView* CEditorsView::FromAutomation(IDispatch* object)
{
    auto* automation = dynamic_cast<CEditorAutomation*>(object);
    return automation ? automation->m_pView : nullptr;
}

void CEditorsView::OnInitialUpdate()
{
    CDocument* doc = GetDocument();
    if (CDocTemplate* tpl = doc ? doc->GetDocTemplate() : nullptr) {
        CString ext;
        tpl->GetDocString(ext, CDocTemplate::filterExt);
        m_bScriptView = ::lstrcmpi(ext, u".script") == 0;
        m_bTemplateView = ext.Find(u"-template") >= 0 || ext.Find(u"-document") >= 0;
    }
    CView::OnInitialUpdate();
}

BOOL CEditorsView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nID >= kFirstTypeCommand && nID <= kLastTypeCommand) {
        CDocument* doc = GetDocument();
        auto* tpl = doc ? dynamic_cast<CUserMultiDocTemplate*>(doc->GetDocTemplate()) : nullptr;
        if (tpl && tpl->ExecuteCommand(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    }
    return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
