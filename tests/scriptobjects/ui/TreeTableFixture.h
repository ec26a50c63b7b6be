// A tree table in a frame of its own, as a tree form shows one, driven from
// JScript the way a script drives it; the rows are read back from the list.
#pragma once

#include "app/shared/OutputLines.h"
#include "controlpack/tree/COXTreeItem.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "scriptobjects/ui/CXTreeNode.h"
#include "scriptobjects/ui/CXTreeTable.h"
#include "tests/app/shared/ScriptValueCalls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace treetable_test {

class TreeTableFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = new CWinApp(u"TreeTableTest");
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Tables", WS_OVERLAPPEDWINDOW, CRect(0, 0, 460, 320)));
        app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        table = NewTable();
        ASSERT_TRUE(table->CreateTree(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                                      CRect(0, 0, 401, 260), frame, 100, TVOXS_COLUMNHDR));
        // As a new form leaves it: no items, no columns.
        table->DeleteAllColumns();
        vesk::display::test::PumpUntilIdle();
        SetOutputSink([this](const OutputRequest& request, WPARAM) { output += request.text.GetString(); });
        run = std::make_unique<script_values::ScriptRun>(u"JScript");
        run->Add(u"table", table->GetIDispatch(FALSE));
    }
    void TearDown() override
    {
        run.reset();
        SetOutputSink({});
        if (table) table->ExternalRelease();
        if (frame) frame->DestroyWindow();
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        delete app;
    }
    // The table under test: a tree table here, a deriving kind in fixtures
    // that derive.
    virtual CXTreeTable* NewTable() { return new CXTreeTable; }
    // Runs script text that throws when a check fails.
    void Script(const std::u16string& code)
    {
        EXPECT_TRUE(run->Run(code)) << (run->errors.empty() ? std::string() : vesk::Utf16ToUtf8(run->errors.back()));
    }
    // Releases what the script still holds (its variables go with the engine).
    void EndScript() { run.reset(); }
    // The first column's text of every row, top to bottom.
    std::vector<std::u16string> Rows()
    {
        std::vector<std::u16string> rows;
        for (int i = 0; i < table->GetItemCount(); ++i) {
            COXTreeItem* item = table->GetRowItem(i);
            LPCTSTR text = item ? item->item.pszText : nullptr;
            rows.push_back(text && text != LPSTR_TEXTCALLBACK ? std::u16string(text) : u"?");
        }
        return rows;
    }
    // Makes the list draw every row now.
    void Paint()
    {
        table->Invalidate();
        table->UpdateWindow();
    }

    CWinApp* app = nullptr;
    CFrameWnd* frame = nullptr;
    CXTreeTable* table = nullptr;
    std::unique_ptr<script_values::ScriptRun> run;
    std::u16string output;
};

} // namespace treetable_test
