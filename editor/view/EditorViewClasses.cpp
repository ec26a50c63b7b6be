#include "editor/view/EditorViewClasses.h"

#include "app/templates/CEditorMultiDocTemplate.h"
#include "app/shared/EventScripts.h"
#include "app/documents/CExpressDocManager.h"
#include "editor/document/DocumentHooks.h"
#include "app/documents/FilePrompts.h"
#include "app/shared/MainWndMessaging.h"
#include "editor/document/CSourceDoc.h"
#include "editor/view/CEmptyView.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/LanguageDocs.h"
#include "editor/view/LanguageEditViews.h"
#include "editor/lines/KeywordFiles.h"
#include "app/templates/ContentTemplateTypes.h"
#include "editor/lines/SyntaxColors.h"

#include "platform/com/oleauto.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CDocument.h"

namespace {

CEditorsDoc* EditorDocument(CDocument* doc) { return dynamic_cast<CEditorsDoc*>(doc); }

CView* FirstView(CDocument* doc)
{
    POSITION pos = doc ? doc->GetFirstViewPosition() : nullptr;
    return pos ? doc->GetNextView(pos) : nullptr;
}

EditorDocumentServices MakeServices()
{
    EditorDocumentServices s;
    s.isEditorDocument = [](CDocument* doc) { return EditorDocument(doc) != nullptr; };
    s.loadKeywordSet = [](CMapStringToPtr& keywords, LPCTSTR keywordSet) {
        LoadKeywordFiles(&keywords, keywordSet, true);
    };
    s.releaseKeywords = [](CMapStringToPtr& keywords) { UnregisterKeywordMap(&keywords); };
    s.openFile = [](CDocument* doc, LPCTSTR path, BOOL visible, BOOL, int) {
        // The source document's own open: read-only attribute, backup, decoding.
        auto* source = dynamic_cast<CSourceDoc*>(doc);
        if (!source) return true;
        if (!source->OnOpenDocument(path)) return false;
        // Views made before the text arrived size their margin for it now.
        source->UpdateAllViews(nullptr);
        // The handlers hear of the files the user opens, not of hidden ones.
        if (visible) source->RunFileOpenedScripts();
        return true;
    };
    s.newEmptyDocument = [](CDocument* doc) {
        auto* source = dynamic_cast<CSourceDoc*>(doc);
        return source ? source->OnNewDocument() != FALSE : doc->OnNewDocument() != FALSE;
    };
    s.setLabel = [](CDocument* doc, const CString& label, BOOL) {
        // The document shows the label instead of a file name.
        doc->SetTitle(label);
    };
    s.runCloseHandling = [](CDocument* doc) {
        auto* view = dynamic_cast<CEditorsView*>(FirstView(doc));
        RunCloseFileScript(view ? view->GetAutomationDispatch(FALSE) : nullptr, doc);
        return true;
    };
    s.firstEditorView = [](CDocument* doc) -> CView* { return dynamic_cast<CEditorsView*>(FirstView(doc)); };
    s.setUpView = [](CView* view) {
        if (auto* editor = dynamic_cast<CEditorsView*>(view)) {
            if (auto* source = dynamic_cast<CSourceEdit*>(view)) source->LoadLanguageSettings();
            editor->ApplyFont();
            editor->OnInitialUpdate();
        }
    };
    s.applyTabSettings = [](CView* view, const EditorTabSettings& settings) {
        if (auto* source = dynamic_cast<CSourceEdit*>(view)) {
            source->SetTabSettings(settings);
            source->UpdateLayout();
        }
    };
    s.documentOfEditorObject = [](const VARIANT& object) -> CDocument* {
        if (V_VT(&object) != VT_DISPATCH) return nullptr;
        CEditorsView* view = CEditorsView::FromAutomation(V_DISPATCH(&object));
        return view ? view->GetDocument() : nullptr;
    };
    s.loadViewState = [](CView* view, CArchive& ar) {
        auto* source = dynamic_cast<CSourceEdit*>(view);
        if (!source) return false;
        source->LoadViewState(ar);
        return true;
    };
    s.writeOpenEditorWindows = [](CArchive& ar) {
        for (POSITION pos = EditorViewList().GetHeadPosition(); pos;) {
            auto* source = dynamic_cast<CSourceEdit*>(static_cast<CEditorsView*>(EditorViewList().GetNext(pos)));
            CDocument* doc = source ? source->GetDocument() : nullptr;
            if (!doc || !::IsWindow(source->m_hWnd) || !::IsWindowVisible(source->m_hWnd)) continue;
            if (doc->GetPathName().IsEmpty()) continue;
            ar << doc->GetPathName();
            source->SaveViewState(ar);
        }
    };
    return s;
}

} // namespace

void InstallEditorViewClasses()
{
    for (CRuntimeClass* c :
         {RUNTIME_CLASS(CSourceDoc), RUNTIME_CLASS(CHtmlDoc), RUNTIME_CLASS(CScriptDoc),
          RUNTIME_CLASS(CEditorsView), RUNTIME_CLASS(CEmptyView), RUNTIME_CLASS(CSourceEdit), RUNTIME_CLASS(CTextEdit),
          RUNTIME_CLASS(CJavaSourceEdit), RUNTIME_CLASS(CJScriptEdit), RUNTIME_CLASS(CVBScriptEdit),
          RUNTIME_CLASS(CGenericEdit), RUNTIME_CLASS(CScriptEdit), RUNTIME_CLASS(CHtmlEdit), RUNTIME_CLASS(CVrmlDoc),
          RUNTIME_CLASS(CTexEdit), RUNTIME_CLASS(CVrmlEdit)})
        RegisterEditorTemplateClass(c);
    SetEditorDocumentServices(MakeServices());
    // Dash types add the "Dash" keyword lists to their base type's.
    SetDashKeywordLoader([](CMapStringToPtr& keywords) { LoadKeywordFiles(&keywords, u"Dash", true); });
    // An open request with a row and column ("-row=", "-col=") puts the
    // caret there: lines from 1, display columns from 0.
    CExpressDocManager::Host host = CExpressDocManager::GetHost();
    host.placeCaret = [](CDocument& document, int row, int column) {
        if (auto* source = dynamic_cast<CSourceEdit*>(FirstView(&document)))
            source->SelectByLineColumn(row, column, row, column);
    };
    CExpressDocManager::SetHost(std::move(host));
    // The documents' script events reach the scripts registered for them
    // with the source editor's object ("editor.saved" goes without one).
    g_pfnPostEditorNotification = [](CEditorsDoc* doc, LPCTSTR event) {
        auto* view = dynamic_cast<CSourceEdit*>(FirstView(doc));
        if (!view) return;
        const bool saved = CString(event) == u"editor.saved";
        PostNotificationDispatch(saved ? nullptr : view->GetAutomationDispatch(FALSE), event);
    };
    // The type's scripts the source document runs while it reads a file: the
    // code-page choice, and the editor's configuration with the view's object.
    g_pfnRunOnEventScript = [](CDocument* doc, LPCTSTR name, const CString& argument, CString& result) {
        if (CString(name) != u"onSetCodepage.script") return false;
        return RunSetCodepageScript(doc, argument, result);
    };
    g_pfnRunOnNotifyScript = [](CDocument* doc, LPCTSTR name, const CString& argument) {
        if (CString(name) != u"onConfigureEditor.script") return;
        auto* view = dynamic_cast<CEditorsView*>(FirstView(doc));
        RunConfigureEditorScript(doc, view ? view->GetAutomationDispatch(FALSE) : nullptr, argument);
    };
    // A mark placed or taken away (a breakpoint, the execution arrow) shows
    // at once in every view of the document: margin and text of its rows.
    g_pfnRepaintDocumentRows = [](CDocument* doc, int firstRow, int lastRow) {
        auto* source = dynamic_cast<CSourceDoc*>(doc);
        if (!source || firstRow < 0) return;
        for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
            auto* view = dynamic_cast<CSourceEdit*>(doc->GetNextView(pos));
            if (!view) continue;
            for (int row = firstRow; row <= lastRow; ++row)
                view->InvalidateLine(source->GetLine(source->m_lines.GetLineNumber(row)));
        }
    };
    // Save As offers the line ends the open document has now.
    SetLineEndFormatLookup([](CDocument& document, int& format) {
        auto* source = dynamic_cast<CSourceDoc*>(&document);
        if (!source) return false;
        format = source->GetLineEndType();
        return true;
    });
}
