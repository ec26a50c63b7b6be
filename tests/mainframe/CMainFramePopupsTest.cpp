// The main window's side of popup lists over an editor: a pick runs the
// notify script with the Editor and the picked value on the main window's
// thread and gives the editor its typing back; an editor that closed before
// the pick arrived still has its script run, without the window; a script
// on a thread of its own has the main window show the list.
#include "tests/mainframe/StartedMainFrameFixture.h"

#include "app/shared/CXList.h"
#include "app/shared/MainWndMessaging.h"
#include "editor/document/CSourceDoc.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/ScriptEditRequest.h"
#include "languages/views/popup/CPopup.h"
#include "languages/views/popup/CPopupListBox.h"
#include "mainframe/MainFrameMessages.h"
#include "scripting/objects/ScriptGlobals.h"

#include "platform/base/utf.h"
#include "platform/com/oleauto.h"

#include <thread>

namespace dt = vesk::display::test;

namespace {

// The program's loop: the popups see keys before they are dispatched.
// Messages of `held` stay queued.
void Pump(UINT held = 0)
{
    MSG m;
    for (;;) {
        BOOL got = FALSE;
        if (held) {
            got = ::PeekMessage(&m, nullptr, 0, held - 1, PM_REMOVE) ||
                  ::PeekMessage(&m, nullptr, held + 1, 0xFFFFFFFF, PM_REMOVE);
        } else {
            got = ::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
        }
        if (!got) return;
        if (CWnd::WalkPreTranslateTree(nullptr, &m)) continue;
        ::TranslateMessage(&m);
        ::DispatchMessage(&m);
    }
}

std::u16string Global(const char16_t* name)
{
    VARIANT v;
    VariantInit(&v);
    if (!GetScriptGlobal(name, v)) return u"(none)";
    std::u16string text = V_VT(&v) == VT_BSTR ? std::u16string(V_BSTR(&v), SysStringLen(V_BSTR(&v))) : u"?";
    VariantClear(&v);
    return text;
}

class MainFramePopupsTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        StartedMainFrameFixture::SetUp();
        MakeFile("work/picked.script", "!!script\nfunction OnNotify(editor, value) {\n"
                                       "  editor.insert(0, 0, value);\n"
                                       "  Host.setGlobal('Popup.picked', value + ':' + typeof editor);\n"
                                       "}\n!!/script\n");
        MakeFile("work/pick.txt", "one\ntwo\n");
        doc_ = dynamic_cast<CSourceDoc*>(app_->OpenDocumentFileEx(P("work/pick.txt").c_str(), TRUE, TRUE, 0));
        ASSERT_NE(doc_, nullptr);
        POSITION pos = doc_->GetFirstViewPosition();
        view_ = dynamic_cast<CSourceEdit*>(doc_->GetNextView(pos));
        ASSERT_NE(view_, nullptr);
        ASSERT_TRUE(::SendMessage(view_->m_hWnd, UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&editor_)));
        items_ = new CXList;
        for (const char16_t* word : {u"alpha", u"beta", u"gamma"}) items_->AddString(word);
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        // A list a failed test left open goes with its popup.
        while (!CPopupListBox::OpenLists().empty()) {
            CPopupListBox* list = CPopupListBox::OpenLists().back();
            if (auto* popup = dynamic_cast<CPopup*>(CWnd::FromHandlePermanent(::GetParent(list->m_hWnd))))
                CPopup::Close(popup, 1, false);
            else
                delete list;
        }
        RemoveScriptGlobal(u"Popup.picked");
        if (items_) items_->ExternalRelease();
        if (editor_) editor_->Release();
        StartedMainFrameFixture::TearDown();
    }
    CPopupListBox::Request Request()
    {
        CPopupListBox::Request request;
        request.at = CPoint(100, 120);
        request.items = items_;
        request.notifyScript = P("work/picked.script").c_str();
        request.owner = editor_;
        request.parent = Frame();
        return request;
    }
    std::u16string FirstLine() const
    {
        CLineData* line = doc_->GetLine(0);
        return line ? std::u16string(line->m_pText, line->m_nLength) : u"";
    }

    CSourceDoc* doc_ = nullptr;
    CSourceEdit* view_ = nullptr;
    IDispatch* editor_ = nullptr;
    CXList* items_ = nullptr;
};

} // namespace

TEST_F(MainFramePopupsTest, APickRunsTheNotifyScriptWithTheEditorAndGivesItsTypingBack)
{
    CPopupListBox* list = CPopupListBox::ShowFor(Request());
    ASSERT_NE(list, nullptr);
    Pump();
    dt::Press(VK_DOWN);
    dt::Press(VK_RETURN);
    Pump();
    EXPECT_TRUE(CPopupListBox::OpenLists().empty());
    EXPECT_EQ(Global(u"Popup.picked"), u"beta:object");
    EXPECT_EQ(FirstLine(), u"betaone");
    // The editor takes what is typed again.
    view_->SetFocus();
    view_->GoToPosition(1, 0, true);
    dt::Type(u"q");
    Pump();
    CLineData* second = doc_->GetLine(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::u16string(second->m_pText, second->m_nLength), u"qtwo");
}

TEST_F(MainFramePopupsTest, AnEditorClosedBeforeThePickArrivesStillHasItsScriptRun)
{
    CPopupListBox* list = CPopupListBox::ShowFor(Request());
    ASSERT_NE(list, nullptr);
    Pump();
    dt::Press(VK_END);
    dt::Press(VK_RETURN);
    Pump(UM_RUN_SCRIPT_FOR_WINDOW);
    ASSERT_TRUE(CPopupListBox::OpenLists().empty());
    EXPECT_EQ(Global(u"Popup.picked"), u"(none)");
    doc_->OnCloseDocument();
    doc_ = nullptr;
    Pump();
    EXPECT_EQ(Global(u"Popup.picked"), u"gamma:object");
}

// A script running on a thread of its own asks the main window to make the
// list on the user-interface thread.
TEST_F(MainFramePopupsTest, AListAskedForFromAnotherThreadIsMadeOnTheMainWindowsThread)
{
    CPopupListBox::Request request = Request();
    LRESULT shown = -1;
    std::thread worker([&] { shown = SendToMainFrame(UM_SHOW_POPUP_LIST, 0, reinterpret_cast<LPARAM>(&request)); });
    ASSERT_TRUE(dt::PumpUntil([&] { return shown != -1; }));
    worker.join();
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(CPopupListBox::OpenLists().size(), 1u);
    CPopupListBox* list = CPopupListBox::OpenLists().back();
    EXPECT_EQ(::GetWindowThreadProcessId(list->m_hWnd, nullptr), ::GetCurrentThreadId());
    dt::Press(VK_ESCAPE);
    Pump();
    EXPECT_TRUE(CPopupListBox::OpenLists().empty());
    EXPECT_EQ(Global(u"Popup.picked"), u"(none)");
}
