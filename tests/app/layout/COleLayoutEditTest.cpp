/*
 * Drives a layout view through window messages, much as a layout script would, and checks its
 * clients, items, undo history and stored frame placement. The fixture opens a document in an MDI
 * test application and installs a hook that supplies the view's script object; g_scriptObject must
 * be set before Open for the hook to find it. FakeClient records the ReleaseLayout calls that the
 * view makes when its document closes. Clients and components live on the test's stack and count
 * references without deleting themselves, so a test can compare the counts after closing.
 */
#include "app/templates/CEditorMultiDocTemplate.h"
#include "app/layout/COleLayoutDoc.h"
#include "app/layout/COleLayoutEdit.h"
#include "app/layout/COleLayoutGroupCommand.h"
#include "app/layout/COleLayoutItem.h"
#include "app/layout/COleLayoutMoveCommand.h"

#include "mainframe/frames/CLayoutFrame.h"

#include "platform/base/utf.h"
#include "platform/com/oaidl.h"
#include "platform/com/oleauto.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/EditorViewState.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CMemFile.h"

#include "tests/app/layout/LayoutViewFixture.h"
#include "tests/app/layout/PlainComponent.h"
#include "tests/platform/base/TempTree.h"
#include "tests/app/MdiTestApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A layout script object as the view sees it: it records the calls made on it.
class FakeClient : public IDispatch {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    // Reaching zero deletes nothing, because the object is a local of the test. The count is there
    // to be compared.
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // ReleaseLayout is the one name known here. Its id, 7, is what Invoke expects, so a caller has
    // to look the name up before it can make the call.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override
    {
        if (std::u16string(names[0]) != u"ReleaseLayout") return DISP_E_UNKNOWNNAME;
        ids[0] = 7;
        return S_OK;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // Accepts exactly one string argument, the document's path. A call of another shape is not
        // recorded, so it shows up as a missing entry in calls.
        if (id != 7 || params->cArgs != 1 || params->rgvarg[0].vt != VT_BSTR) return DISP_E_BADPARAMCOUNT;
        calls.push_back(vesk::Utf16ToUtf8(params->rgvarg[0].bstrVal));
        return S_OK;
    }
    ULONG refs = 1;
    std::vector<std::string> calls;
};

// An embedded object without persistence.
using Plain = PlainComponent;

// The object that the hook gives to the next view, or null for a view without a script object. It
// is global because the hook is a plain function pointer and its lambda can capture nothing.
FakeClient* g_scriptObject = nullptr;

class OleLayoutEditTest : public LayoutViewFixture {
protected:
    void SetUp() override
    {
        LayoutViewFixture::SetUp();
        g_pfnCreateLayoutScriptObject = [](COleLayoutEdit* view) -> IDispatch* {
            if (!g_scriptObject) return nullptr;
            // The object is attached while the view is still asking for it, so the view must
            // accept a client before it knows its script object.
            view->SendMessage(UM_LAYOUT_ATTACH_CLIENT, 0, reinterpret_cast<LPARAM>(g_scriptObject));
            // The returned pointer carries a reference of its own, which the view gives back when
            // it lets go of the object.
            g_scriptObject->AddRef();
            return g_scriptObject;
        };
    }
    void TearDown() override
    {
        LayoutViewFixture::TearDown();
        // It may point to a local of the test that has just ended, so the next test must not find
        // it.
        g_scriptObject = nullptr;
    }
};

TEST_F(OleLayoutEditTest, ClientsAttachOnceAndAreReleasedWithTheDocumentsPath)
{
    FakeClient script, other;
    // Set before Open, since the hook runs while the view is being made.
    g_scriptObject = &script;
    MakeFile("form.layout", std::string(2, '\0')); // no items
    COleLayoutEdit* view = Open(P("form.layout").c_str());
    ASSERT_NE(view, nullptr);
    // The script object made for the view attached itself to it.
    EXPECT_EQ(view->GetEditorScriptObject(), &script);
    EXPECT_EQ(view->GetClientCount(), 1);

    const auto send = [view](UINT message, IDispatch* client) {
        return view->SendMessage(message, 0, reinterpret_cast<LPARAM>(client));
    };
    // A client that is already attached is answered with 0 and not added a second time.
    EXPECT_EQ(send(UM_LAYOUT_ATTACH_CLIENT, &script), 0);
    EXPECT_EQ(view->GetClientCount(), 1);
    send(UM_LAYOUT_ATTACH_CLIENT, &other);
    EXPECT_EQ(view->GetClientCount(), 2);
    FakeClient stranger;
    // Detaching a client that was never attached leaves the list as it was.
    send(UM_LAYOUT_DETACH_CLIENT, &stranger);
    EXPECT_EQ(view->GetClientCount(), 2);

    // Closing sends ReleaseLayout with the document's path to both attached clients, once each, as
    // the single-entry lists below show.
    view->GetDocument()->OnCloseDocument();
    EXPECT_EQ(script.calls, std::vector<std::string>{N("form.layout")});
    EXPECT_EQ(other.calls, std::vector<std::string>{N("form.layout")});
    EXPECT_TRUE(stranger.calls.empty());
    EXPECT_EQ(script.refs, 1u) << "the view let go of its script object";
}

TEST_F(OleLayoutEditTest, ADetachedClientIsNotReleasedAgain)
{
    COleLayoutEdit* view = Open();
    ASSERT_NE(view, nullptr);
    // With g_scriptObject null the hook returns null, and the view opens without a script object.
    EXPECT_EQ(view->GetEditorScriptObject(), nullptr);
    FakeClient client;
    view->SendMessage(UM_LAYOUT_ATTACH_CLIENT, 0, reinterpret_cast<LPARAM>(&client));
    view->SendMessage(UM_LAYOUT_DETACH_CLIENT, 0, reinterpret_cast<LPARAM>(&client));
    EXPECT_EQ(view->GetClientCount(), 0);
    view->GetDocument()->OnCloseDocument();
    // Detaching took the client off the list, so closing the document no longer calls it.
    EXPECT_TRUE(client.calls.empty());
}

TEST_F(OleLayoutEditTest, ThePathGoesOnlyIntoABufferThatHoldsIt)
{
    MakeFile("p.layout", std::string(2, '\0'));
    COleLayoutEdit* view = Open(P("p.layout").c_str());
    ASSERT_NE(view, nullptr);
    const std::u16string path = P("p.layout");
    // Eight characters longer than the path and filled with a marker, so the comparison below
    // succeeds only if the view writes the terminating zero itself.
    std::u16string buffer(path.size() + 8, u'#');
    // A wParam of 0 means that the sender gives no size. The view then copies the path unchecked,
    // and the sender must have made enough room.
    EXPECT_EQ(view->SendMessage(UM_LAYOUT_GET_PATH, 0, reinterpret_cast<LPARAM>(buffer.data())), 1);
    EXPECT_EQ(std::u16string(buffer.c_str()), path);
    // A sender that gives its size gets nothing written past it.
    std::u16string small(4, u'#');
    EXPECT_EQ(view->SendMessage(UM_LAYOUT_GET_PATH, small.size(), reinterpret_cast<LPARAM>(small.data())), 0);
    EXPECT_EQ(small, u"####");
    // The size counts characters including the terminating zero, so the path's length plus one is
    // the smallest that is accepted.
    EXPECT_EQ(view->SendMessage(UM_LAYOUT_GET_PATH, path.size() + 1, reinterpret_cast<LPARAM>(buffer.data())), 1);
}

TEST_F(OleLayoutEditTest, AddedItemsAreShownAndMovesUndoAndRedo)
{
    COleLayoutEdit* view = Open();
    ASSERT_NE(view, nullptr);
    COleLayoutDoc* doc = view->GetLayoutDocument();
    Plain a, b;
    // The message carries a bare pointer, so the object is cast to IUnknown first, the type under
    // which an item holds it.
    EXPECT_EQ(view->SendMessage(UM_LAYOUT_ADD_ITEM, 0, reinterpret_cast<LPARAM>(static_cast<IUnknown*>(&a))), 1);
    EXPECT_EQ(view->SendMessage(UM_LAYOUT_ADD_ITEM, 0, reinterpret_cast<LPARAM>(static_cast<IUnknown*>(&b))), 1);
    ASSERT_EQ(doc->GetItemCount(), 2);
    COleLayoutItem* first = doc->GetItem(0);
    EXPECT_EQ(first->GetLastVerb(), COleLayoutItem::kVerbShow);
    EXPECT_EQ(first->m_pView, view);
    // One reference is the test's own and one is the item's.
    EXPECT_EQ(a.refs, 2u);
    // An object that cannot be bound: the message, no item, the message answered.
    EXPECT_EQ(view->SendMessage(UM_LAYOUT_ADD_ITEM, 0, 0), 1);
    EXPECT_EQ(doc->GetItemCount(), 2);
    EXPECT_EQ(env->messages.size(), 1u);

    // One script run moves both items; a later edit moves the first again.
    const RECT origin{0, 0, 10, 10}, right{50, 0, 60, 10}, down{50, 40, 60, 50};
    // The group moves the first item from origin to right and the second from origin to down. The
    // commands name their items by number, not by pointer, so they can outlast the items.
    auto* group = new COleLayoutGroupCommand;
    group->AddCommand(new COleLayoutMoveCommand(first->GetItemNumber(), origin, right));
    group->AddCommand(new COleLayoutMoveCommand(doc->GetItem(1)->GetItemNumber(), origin, down));
    group->Execute(view);
    // Adding a command does not run it, so Execute comes first. From here on the view owns the
    // group.
    view->AddUndoCommand(group);
    auto* again = new COleLayoutMoveCommand(first->GetItemNumber(), right, down);
    again->Execute(view);
    view->AddUndoCommand(again);
    EXPECT_EQ(first->GetRect().top, 40);
    EXPECT_TRUE(doc->IsModified());

    // Takes back the single move, from down to right: left stays 50 while top goes from 40 to 0.
    ASSERT_TRUE(view->UndoLast());
    EXPECT_EQ(first->GetRect().left, 50);
    EXPECT_EQ(first->GetRect().top, 0);
    // The group is one step in the history, so a single undo returns both items to origin.
    ASSERT_TRUE(view->UndoLast());
    EXPECT_EQ(first->GetRect().left, 0);
    EXPECT_EQ(doc->GetItem(1)->GetRect().top, 0);
    EXPECT_FALSE(view->UndoLast());
    // Redo repeats the group alone. The later move of the first item is still waiting to be
    // redone, until the new edit below.
    ASSERT_TRUE(view->RedoLast());
    EXPECT_EQ(first->GetRect().left, 50);
    EXPECT_EQ(doc->GetItem(1)->GetRect().top, 40);
    // A new edit ends what could be redone.
    auto* fresh = new COleLayoutMoveCommand(first->GetItemNumber(), right, origin);
    fresh->Execute(view);
    view->AddUndoCommand(fresh);
    EXPECT_FALSE(view->CanRedo());
    EXPECT_FALSE(view->RedoLast());

    // A command whose item is gone does nothing.
    doc->DeleteContents();
    // TRUE says that a command was taken from the history, not that an item moved.
    EXPECT_TRUE(view->UndoLast());
    view->GetDocument()->OnCloseDocument();
    // The items gave back their references when the document's contents were deleted, which leaves
    // the test's own.
    EXPECT_EQ(a.refs, 1u);
    EXPECT_EQ(b.refs, 1u);
}

TEST_F(OleLayoutEditTest, WithoutAContextMenuTheViewSaysSo)
{
    COleLayoutEdit* view = Open();
    ASSERT_NE(view, nullptr);
    view->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->m_hWnd), MAKELPARAM(10, 10));
    EXPECT_EQ(env->messages, std::vector<std::string>{"Popup not defined"});
}

// The frame's placement goes into the view-state record and a record puts
// the frame back where it was; an absent record moves nothing. The view
// also answers what the layout script object asks of it.
TEST_F(OleLayoutEditTest, TheViewStateRecordKeepsTheFramesPlacement)
{
    COleLayoutEdit* view = Open();
    ASSERT_NE(view, nullptr);
    CFrameWnd* frame = view->GetParentFrame();
    // Document windows may open maximised; the record keeps the normal place.
    frame->ShowWindow(SW_RESTORE);
    // The arguments are left, top, width and height, so the right edge expected below is 12 + 300
    // = 312.
    frame->MoveWindow(12, 14, 300, 200);
    CMemFile file;
    {
        // The archive lives in its own block, because its end flushes the buffered bytes into the
        // file before the length is checked.
        CArchive ar(&file, CArchive::store);
        EXPECT_EQ(view->SendMessage(UM_EDITOR_STORE_VIEW_STATE, 0, reinterpret_cast<LPARAM>(&ar)), 0);
    }
    EXPECT_EQ(file.GetLength(), static_cast<ULONGLONG>(EditorViewState::kSize));
    file.SeekToBegin();
    EditorViewState state;
    {
        CArchive ar(&file, CArchive::load);
        state.Load(ar);
    }
    ASSERT_TRUE(state.IsPresent());
    EXPECT_EQ(state.normalRect[0], 12);
    EXPECT_EQ(state.normalRect[2], 312);

    // Moved away from the recorded place, so that a restore that does nothing would be noticed.
    frame->MoveWindow(40, 50, 100, 100);
    const EditorViewState zero; // all zero: no placement
    view->SendMessage(UM_EDITOR_RESTORE_VIEW_STATE, reinterpret_cast<WPARAM>(&zero), 0);
    CRect moved;
    frame->GetWindowRect(&moved);
    // GetWindowRect answers in screen coordinates, while MoveWindow placed this child window in
    // those of its parent.
    frame->GetParent()->ScreenToClient(&moved);
    EXPECT_EQ(moved.left, 40) << "an absent record moves nothing";
    view->SendMessage(UM_EDITOR_RESTORE_VIEW_STATE, reinterpret_cast<WPARAM>(&state), 0);
    WINDOWPLACEMENT wp{};
    // GetWindowPlacement requires the length to be set beforehand.
    wp.length = sizeof wp;
    frame->GetWindowPlacement(&wp);
    EXPECT_EQ(wp.rcNormalPosition.left, 12);
    EXPECT_EQ(wp.rcNormalPosition.right, 312);

    EXPECT_EQ(view->SendMessage(UM_EDITOR_IS_MODIFIED), 0);
    view->GetDocument()->SetModifiedFlag(TRUE);
    EXPECT_EQ(view->SendMessage(UM_EDITOR_IS_MODIFIED), 1);
    view->GetDocument()->SetModifiedFlag(FALSE);
    auto* group = new COleLayoutGroupCommand;
    // The new document has no item 1, which does not matter here: the group is added but never
    // run.
    group->AddCommand(new COleLayoutMoveCommand(1, RECT{0, 0, 1, 1}, RECT{2, 2, 3, 3}));
    view->SendMessage(UM_EDITOR_ADD_UNDO_COMMAND, 0, reinterpret_cast<LPARAM>(group));
    EXPECT_TRUE(view->CanUndo()) << "the view owns the group as its newest edit";
}

TEST_F(OleLayoutEditTest, TheTypesMouseMoveScriptIsFoundAtTheInitialUpdate)
{
    // An empty script is enough, since the view is asked for the file's path and nothing is run.
    MakeFile("handlers/onMouseMove.script", "");
    // Set before Open, because the view looks for the script during its initial update.
    layout->m_strHandlerFolder = P("handlers").c_str();
    COleLayoutEdit* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsInitialUpdateDone());
    EXPECT_EQ(vesk::Utf16ToUtf8(view->GetMouseMoveScript().GetString()), N("handlers/onMouseMove.script"));

    // No such folder was made, so the second view finds no script and keeps an empty path.
    layout->m_strHandlerFolder = P("elsewhere").c_str();
    COleLayoutEdit* second = Open();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->GetMouseMoveScript().IsEmpty());
}

} // namespace
