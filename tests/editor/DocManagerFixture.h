// Source documents opened through the application's document manager: an
// application object with a CExpressDocManager, text types whose template
// opens CSourceDoc documents without windows, a stand-in main window that
// serves the new-document request, and a temporary folder.
#pragma once

#include "tests/app/TestMainFrame.h"
#include "app/documents/CExpressDocManager.h"
#include "app/documents/FileFormatChoice.h"
#include "app/documents/OpenDocRegistry.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "app/shared/CXMapFile.h"
#include "app/shell/AppFolders.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/mfc/CWinApp.h"
#include "tests/editor/SourceDocFixture.h"

#include <vector>

// A text type whose documents are source documents without windows.
class SourceTemplate : public CEditorMultiDocTemplate {
public:
    SourceTemplate(LPCTSTR docName, LPCTSTR fileNewName, LPCTSTR filterExt)
        : CEditorMultiDocTemplate(0, RUNTIME_CLASS(CSourceDoc), nullptr, nullptr, docName, fileNewName, docName,
                                  filterExt, TRUE, nullptr)
    {
    }
    // An empty or null path makes a new document with a default title; any other path is loaded
    // from disk. Null comes back when no document could be created or loaded. No frame or view is
    // made here, so the visible, activate and view state arguments have no effect.
    CDocument* OpenFileDocument(LPCTSTR path, BOOL, BOOL, int) override
    {
        auto* doc = static_cast<CSourceDoc*>(CreateNewDocument());
        if (!doc) return nullptr;
        if (!path || !*path) {
            doc->OnNewDocument();
            SetDefaultTitle(doc);
            return doc;
        }
        if (!doc->OnOpenDocument(path)) {
            // CreateNewDocument has already put the document in this template's list. Deleting it
            // takes it out again, so a failed open leaves nothing for Documents() or TearDown to
            // find.
            delete doc;
            return nullptr;
        }
        // FALSE keeps the path out of the recent-files list.
        doc->SetPathName(path, FALSE);
        return doc;
    }
    CDocument* OpenFileDocumentEx(LPCTSTR path, BOOL visible, BOOL activate, int viewState, LPCTSTR,
                                  BOOL) override
    {
        return OpenFileDocument(path, visible, activate, viewState);
    }
    std::vector<CSourceDoc*> Documents()
    {
        std::vector<CSourceDoc*> docs;
        for (POSITION pos = GetFirstDocPosition(); pos;) docs.push_back(static_cast<CSourceDoc*>(GetNextDoc(pos)));
        return docs;
    }
};

// The save prompt answers with the names a test queues; none left: cancelled.
class PromptingDocManager : public CExpressDocManager {
public:
    // Names are used from the front, one per save prompt: with two queued, the third prompt
    // returns FALSE. Prompts for opening are refused without using up a name, and refused prompts
    // are counted too.
    BOOL PromptFileNameEx(CString& fileName, UINT, DWORD, BOOL open, CDocTemplate*, LPCTSTR, LPCTSTR) override
    {
        ++prompts;
        if (open || names.empty()) return FALSE;
        fileName = names.front();
        names.erase(names.begin());
        return TRUE;
    }
    std::vector<CString> names;
    int prompts = 0;
};

class DocManagerFixture : public SourceDocTest {
protected:
    void SetUp() override
    {
        // The base goes first because it makes `folder`, under which the data directory is
        // created.
        SourceDocTest::SetUp();
        std::filesystem::create_directories(folder / "data");
        savedDataPath = g_dataPath;
        g_dataPath = CString((folder / "data").string().c_str());
        CXMapFile::SetHooks({});
        // The framework's own message boxes are answered too, never left waiting.
        AfxSetMessageBoxHandler([this](HWND, LPCTSTR message, LPCTSTR, UINT type) {
            // Goes into the same list as the base's boxes, so SawBoxContaining searches both.
            // Queued `answers` are not used for these boxes; they get the default button.
            boxes.push_back(message);
            return AppServices::DefaultButton(type);
        });
        manager = new PromptingDocManager;
        app.m_pDocManager = manager;
        text = new SourceTemplate(u"Text", u"Text file", u".txt");
        java = new SourceTemplate(u"Java", u"Java", u".java");
        manager->AddDocTemplate(text);
        manager->AddDocTemplate(java);
        mainFrame.handler = [this](UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
            if (message != UM_NEW_DOCUMENT) return false;
            // The choice is copied before the request is served, because lParam only points at the
            // sender's object.
            requests.push_back(*reinterpret_cast<FileFormatChoice*>(lParam));
            result = reinterpret_cast<LRESULT>(OpenNewDocumentRequest(*reinterpret_cast<FileFormatChoice*>(lParam)));
            return true;
        };
    }
    void TearDown() override
    {
        mainFrame.handler = nullptr;
        // This handler is global and captures the fixture, so it has to be dropped before the
        // fixture goes.
        AfxSetMessageBoxHandler({});
        for (POSITION pos = manager->GetFirstDocTemplatePosition(); pos;) {
            CDocTemplate* t = manager->GetNextDocTemplate(pos);
            // Deleting a document takes it out of the template's list, so the pointers are
            // collected first and the walk by position is not disturbed.
            std::vector<CDocument*> docs;
            for (POSITION d = t->GetFirstDocPosition(); d;) docs.push_back(t->GetNextDoc(d));
            for (CDocument* doc : docs) delete doc;
        }
        // The application deletes the manager it still holds when it is destroyed, and `app`
        // outlives TearDown. Clearing the pointer prevents a second delete.
        app.m_pDocManager = nullptr;
        delete manager;
        // Every document that went has left the registry.
        EXPECT_TRUE(g_documentByIdentity.IsEmpty());
        EXPECT_TRUE(g_liveDocuments.IsEmpty());
        g_mappedTemplates.Empty();
        // Runs while g_dataPath still names the test's data folder, and before the base removes
        // that folder.
        FlushMapFiles();
        g_dataPath = savedDataPath;
        SourceDocTest::TearDown();
    }
    // Opens a file of the folder through the manager's road.
    CSourceDoc* OpenFile(const std::string& name, const std::string& bytes)
    {
        WriteBytes(Path(name), bytes);
        // Null when the open fails or yields a document of another class.
        return dynamic_cast<CSourceDoc*>(manager->OpenFile(WidePath(name)));
    }
    // The user types: the first line's text changes.
    static void Type(CSourceDoc& doc, const char16_t* typed)
    {
        // Changes the line directly and not through an edit command, so the modified flag is set
        // by hand afterwards. The document must have a first line.
        doc.GetLine(0)->InsertText(int(std::u16string(typed).size()), typed, 0, 4, nullptr, FALSE);
        doc.SetModifiedFlag(TRUE);
    }

    CWinApp app{u"DocManagerTest"};
    TestMainFrame mainFrame;
    PromptingDocManager* manager = nullptr;
    SourceTemplate* text = nullptr;
    SourceTemplate* java = nullptr;
    std::vector<FileFormatChoice> requests;
    CString savedDataPath;
};
