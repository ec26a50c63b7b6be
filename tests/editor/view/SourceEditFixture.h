// A source document shown in a focused editor view of a frame on the
// headless display; the frame and its view go with the test.
#pragma once

#include "tests/editor/SourceDocFixture.h"

#include "app/shared/MainWndMessaging.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/view/CSourceEdit.h"
#include "scriptobjects/data/CXFindParameters.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/afxwin.h"

#include <string>

class SourceEditFixture : public SourceDocTest {
protected:
    void SetUp() override
    {
        SourceDocTest::SetUp();
        // A test before may have left the program closing, which stops every post.
        savedShuttingDown_ = g_bShuttingDown;
        g_bShuttingDown = 0;
        // A selection in a test before may have become the shared find text.
        GetFindParameters()->findWhat.Empty();
    }
    void TearDown() override
    {
        CloseFrame();
        g_bShuttingDown = savedShuttingDown_;
        SourceDocTest::TearDown();
    }
    // Destroys the frame with its view (the frame deletes itself); a second
    // call does nothing.
    void CloseFrame()
    {
        if (frame_ && ::IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
        frame_ = nullptr;
        view_ = nullptr;
        vesk::display::test::PumpUntilIdle();
    }
    // The document's lines in UTF-8, joined by "\n" (folded lines too).
    std::string DocumentText() const
    {
        std::string out;
        for (int i = 0; doc_ && i <= doc_->m_lines.GetLastLineNumber(); ++i) {
            const CLineData* line = doc_->GetLine(i);
            if (i) out += '\n';
            if (line) out += vesk::Utf16ToUtf8(std::u16string_view(line->m_pText, line->m_nLength));
        }
        return out;
    }
    // The file `name` holding `text`, opened into a focused view of
    // `viewClass` in a frame of `size`; null when anything fails.
    CSourceEdit* ShowFile(const std::string& name, const std::string& text, CRuntimeClass* viewClass,
                          CSize size = CSize(600, 400))
    {
        WriteBytes(Path(name), text);
        doc_ = new CSourceDoc;
        if (!doc_->OpenFile(WidePath(name), true)) return nullptr;
        CCreateContext ctx;
        ctx.m_pNewViewClass = viewClass;
        ctx.m_pCurrentDoc = doc_;
        frame_ = new CFrameWnd;
        if (!frame_->Create(nullptr, u"view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(CPoint(0, 0), size), nullptr,
                            nullptr, 0, &ctx))
            return nullptr;
        frame_->InitialUpdateFrame(nullptr, TRUE);
        view_ = dynamic_cast<CSourceEdit*>(frame_->GetActiveView());
        if (!view_) return nullptr;
        view_->SetFocus();
        vesk::display::test::PumpUntilIdle();
        return view_;
    }

    int savedShuttingDown_ = 0;
    CSourceDoc* doc_ = nullptr;
    CFrameWnd* frame_ = nullptr;
    CSourceEdit* view_ = nullptr;
};
