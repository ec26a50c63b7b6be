// Shared pieces of the framework tests: an application object per test,
// a scratch folder, message-box answers and a document/view/frame set that
// records which handler ran.
#pragma once

#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fwtest {

// Which handlers ran, in order.
std::vector<std::string>& Trail();

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(u"FrameworkTest") {}
    afx_msg void OnAppCmd() { Trail().push_back("app"); }
    afx_msg void OnUpdateAppCmd(CCmdUI* ui) { ui->SetCheck(1); Trail().push_back("app-ui"); }
    DECLARE_MESSAGE_MAP()
};

// A folder removed after the test.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    std::u16string Path(const std::string& name) const;
    std::string Native(const std::string& name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};

// Answers the framework's message boxes from a list (IDOK when it runs out)
// and remembers what they said.
class BoxAnswers {
public:
    explicit BoxAnswers(std::vector<int> answers);
    ~BoxAnswers();
    std::vector<std::u16string> texts;
    std::vector<UINT> types;

private:
    std::vector<int> answers_;
    size_t next_ = 0;
};

std::string Narrow(const CString& s);

// Commands the routing tests use.
constexpr UINT ID_CMD_ALL = 0x8101;       // view, document, template, app
constexpr UINT ID_CMD_DOC = 0x8102;       // document, template, app
constexpr UINT ID_CMD_TEMPLATE = 0x8103;  // template, app
constexpr UINT ID_CMD_APP = 0x8104;       // app only
constexpr UINT ID_CMD_NONE = 0x8105;      // nobody
constexpr UINT ID_CMD_EX = 0x8106;        // view declines (EX), document takes it
constexpr UINT ID_CMD_FRAME = 0x8107;     // the child frame
constexpr UINT ID_RANGE_FIRST = 0x8110;
constexpr UINT ID_RANGE_LAST = 0x8114;

// A document of text lines, serialised as an archive string.
class CTextDoc : public CDocument {
    DECLARE_DYNCREATE(CTextDoc)
public:
    CString m_text;
    void Serialize(CArchive& ar) override;
    void DeleteContents() override { m_text.Empty(); }
    afx_msg void OnAll() { Trail().push_back("doc"); }
    afx_msg void OnDoc() { Trail().push_back("doc"); }
    afx_msg BOOL OnEx(UINT) { Trail().push_back("doc-ex"); return TRUE; }
    afx_msg void OnUpdateDoc(CCmdUI* ui) { ui->Enable(FALSE); Trail().push_back("doc-ui"); }
    DECLARE_MESSAGE_MAP()
};

// The same with another extension, for template selection.
class COtherDoc : public CTextDoc {
    DECLARE_DYNCREATE(COtherDoc)
};

class CTextView : public CView {
    DECLARE_DYNCREATE(CTextView)
public:
    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    int m_initialUpdates = 0;
    afx_msg void OnAll() { Trail().push_back("view"); }
    afx_msg BOOL OnEx(UINT) { Trail().push_back("view-ex"); return FALSE; }
    afx_msg void OnRange(UINT id) { Trail().push_back("view-range-" + std::to_string(id - ID_RANGE_FIRST)); }
    afx_msg void OnUpdateAll(CCmdUI* ui) { ui->ContinueRouting(); Trail().push_back("view-ui"); }
    afx_msg void OnUpdateRange(CCmdUI* ui) { ui->SetCheck(ui->m_nID == ID_RANGE_FIRST + 2 ? 1 : 0); }
    DECLARE_MESSAGE_MAP()
};

class CTextTemplate : public CMultiDocTemplate {
public:
    using CMultiDocTemplate::CMultiDocTemplate;
    afx_msg void OnTemplateCmd() { Trail().push_back("template"); }
    DECLARE_MESSAGE_MAP()
};

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
public:
    afx_msg void OnFrameCmd() { Trail().push_back("child-frame"); }
    DECLARE_MESSAGE_MAP()
};

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    afx_msg void OnMainCmd() { Trail().push_back("main-frame"); }
    DECLARE_MESSAGE_MAP()
};

// An application with a main MDI frame and the text template.
class MdiFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    CTextDoc* Open(const std::u16string& path);

    CTestApp* app = nullptr;
    CMainFrame* main = nullptr;
    CTextTemplate* textTemplate = nullptr;
    CTextTemplate* otherTemplate = nullptr;
    ScratchDir dir;
};

} // namespace fwtest
