// The application object's roads into the document manager besides the
// plain open: by type, in an editor, in the web view, and the open prompt.
#include "app/shell/CTheApp.h"
#include "platform/mfc/CDocument.h"

#include "app/documents/CExpressDocManager.h"
#include "app/shared/BrowserControl.h"
#include "app/shared/MacroLines.h"
#include "app/shared/NamedFolders.h"
#include "app/templates/CWebBrowserMultiDocTemplate.h"
#include "browser/CKernoView.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/win/keyboard.h"
#include "platform/win/commdlg/commdlg.h"

namespace {

CExpressDocManager* Manager(CWinApp* app)
{
    return app ? dynamic_cast<CExpressDocManager*>(app->m_pDocManager) : nullptr;
}

} // namespace

CDocument* CTheApp::OpenDocumentByType(LPCTSTR type, BOOL makeVisible, BOOL activate, int viewState)
{
    CExpressDocManager* manager = Manager(this);
    return manager && type ? manager->OpenFileByType(type, makeVisible, activate, viewState) : nullptr;
}

CDocument* CTheApp::OpenInEditor(LPCTSTR path, BOOL makeVisible, BOOL activate, int viewState)
{
    CExpressDocManager* manager = Manager(this);
    return manager && path && *path ? manager->OpenFileInEditor(path, makeVisible, activate, viewState) : nullptr;
}

CDocument* CTheApp::OpenInEditorByType(LPCTSTR type, BOOL makeVisible, BOOL activate, int viewState)
{
    CExpressDocManager* manager = Manager(this);
    return manager && type ? manager->OpenFileInEditorByType(type, makeVisible, activate, viewState) : nullptr;
}

CDocument* CTheApp::OpenInWebView(LPCTSTR path, BOOL makeVisible, BOOL activate, int viewState)
{
    CExpressDocManager* manager = Manager(this);
    return manager && path && *path ? manager->OpenFileInWebView(path, makeVisible, activate, viewState) : nullptr;
}

CDocument* CTheApp::OpenInWebViewByType(LPCTSTR type, BOOL makeVisible, BOOL activate, int viewState)
{
    CExpressDocManager* manager = Manager(this);
    return manager && type && *type ? manager->OpenFileInWebViewByType(type, makeVisible, activate, viewState)
                                    : nullptr;
}

// The page goes to the information view opened last (a new one when none is
// open or Ctrl is held), which comes forward. Without the browser control the
// web road opens it as before.
CDocument* CTheApp::ShowInInfoView(LPCTSTR url, int)
{
    if (!url || !*url) return nullptr;
    if (!m_pKernoTemplate || !BrowserControlInstalled()) return OpenInWebViewByType(url, TRUE, TRUE, 0);
    CDocument* document = nullptr;
    if (!(::GetKeyState(VK_CONTROL) & 0x8000))
        for (POSITION pos = m_pKernoTemplate->GetFirstDocPosition(); pos;) document = m_pKernoTemplate->GetNextDoc(pos);
    if (!document) document = CWebBrowserMultiDocTemplate::OpenBrowserDocument(*m_pKernoTemplate, u"", TRUE, TRUE, 0);
    if (!document) return nullptr;
    for (POSITION pos = document->GetFirstViewPosition(); pos;) {
        auto* view = dynamic_cast<CKernoView*>(document->GetNextView(pos));
        if (!view) continue;
        view->OpenUrl(url);
        if (CFrameWnd* frame = view->GetParentFrame()) frame->ActivateFrame();
        break;
    }
    return document;
}

// The address opens in a browser document of the second information view
// type. A "file:" address opens its path: "file://" goes and the path keeps
// its leading "/".
CDocument* CTheApp::OpenWebBrowser(LPCTSTR address, int)
{
    if (!m_pKernoTemplate2 || !address || !*address) return nullptr;
    CString path = address;
    if (path.Left(1) == u"@") path = ExpandNamedPath(path, 0);
    if (IsMacroRecording()) {
        CString doubled = path;
        doubled.Replace(u"\\", u"\\\\");
        RecordMacroLine(u"\tFileOpenWebBrowser(\"" + doubled + u"\");\n");
    }
    if (path.Left(7).CompareNoCase(u"file://") == 0) path = path.Mid(7);
    return m_pKernoTemplate2->OpenFileDocument(path, TRUE, TRUE, 0);
}

BOOL CTheApp::PromptOpenFileName(LPCTSTR folder, CDocTemplate* pTemplate, LPCTSTR typeName)
{
    CExpressDocManager* manager = Manager(this);
    if (!manager) return FALSE;
    // The prompt allows several files and opens the chosen ones itself.
    CString name;
    return manager->PromptFileNameEx(name, AFX_IDS_OPENFILE, OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT, TRUE, pTemplate,
                                     folder ? folder : u"", typeName ? typeName : u"");
}
