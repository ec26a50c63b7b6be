// An application with a main MDI frame (a size-dock frame or a plain one),
// a template of docking documents shown in size-dock child frames, and
// answers for the save prompt: what the docking child and document tests
// stand on.
#pragma once

#include "framework/docking/COXDockDocument.h"
#include "framework/docking/COXMDIChildWndSizeDock.h"
#include "framework/docking/COXMDIFrameWndSizeDock.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace dockchild {

// A document of one text line, written as plain UTF-8.
class CLineDoc : public COXDockDocument {
    DECLARE_DYNCREATE(CLineDoc)
public:
    CLineDoc();
    ~CLineDoc() override;
    void Serialize(CArchive& ar) override;
    void DeleteContents() override;
    void PreCloseFrame(CFrameWnd* pFrame) override;
    // Refuses to close while m_bBusy is set, as a document in the middle of
    // loading or saving does.
    void OnCloseDocument() override;

    CString m_text;
    BOOL m_bBusy = FALSE;
    static int s_live;           // documents alive
    static int s_deleteContents; // DeleteContents calls
    static std::vector<CFrameWnd*> s_preClosed;
};

class CLineView : public CView {
    DECLARE_DYNCREATE(CLineView)
public:
    void OnDraw(CDC* pDC) override;
};

class CLineChild : public COXMDIChildWndSizeDock {
    DECLARE_DYNCREATE(CLineChild)
};

// Records the messages it is posted that the tests look for.
struct PostedToMain {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Commands at or above this id reaching the main frame are recorded.
constexpr UINT ID_RECORDED_FIRST = 0x8F00;

class CSizeDockMain : public COXMDIFrameWndSizeDock {
    DECLARE_DYNCREATE(CSizeDockMain)
public:
    std::vector<PostedToMain> m_closeViews;
    std::vector<UINT> m_commands;
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CPlainMain : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CPlainMain)
public:
    std::vector<PostedToMain> m_closeViews;
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Answers message boxes from a list (IDNO when it runs out) and keeps their texts.
class PromptAnswers {
public:
    explicit PromptAnswers(std::vector<int> answers);
    ~PromptAnswers();
    std::vector<std::u16string> texts;
    std::function<void()> whileAsking;  // runs inside the first prompt

private:
    std::vector<int> answers_;
    size_t next_ = 0;
};

class DockChildFixture : public ::testing::Test {
protected:
    // bSizeDock: the main frame is a size-dock frame, else a plain MDI frame.
    void Start(bool bSizeDock);
    void TearDown() override;

    // A file of that text in the scratch folder, opened.
    CLineDoc* OpenFile(const std::string& name, const std::string& text);
    // One more frame on the document, as Window/New Window makes it.
    CLineChild* NewFrameFor(CLineDoc* doc);
    std::vector<CLineChild*> FramesOf(CLineDoc* doc);
    std::string FileText(const std::string& name) const;
    std::string Title(CWnd* wnd) const;
    std::vector<PostedToMain>& CloseViewsPosted();

    CWinApp* app = nullptr;
    CMDIFrameWnd* main = nullptr;
    CMultiDocTemplate* docTemplate = nullptr;
    std::filesystem::path dir;
};

std::string Narrow(const CString& s);

} // namespace dockchild
