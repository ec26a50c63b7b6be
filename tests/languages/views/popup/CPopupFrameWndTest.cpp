// Popup text editors over a page's view: the view class the type's
// template chooses, the load callback filling the editor, typing making the
// page's document modified, closing handing a changed text to the save
// callback once (and an unchanged one to nobody), and callbacks or an owner
// that are not what they should be.
#include "tests/languages/views/popup/PopupFixture.h"

#include "languages/views/popup/CMiniGenericEdit.h"
#include "languages/views/popup/CMiniHtmlEdit.h"
#include "languages/views/popup/CMiniJavaEdit.h"
#include "languages/views/popup/CMiniJavascriptEdit.h"
#include "languages/views/popup/CPopupFrameWnd.h"
#include "languages/views/popup/CPopupTextDocument.h"
#include "languages/views/popup/MiniEditMessages.h"

#include "app/templates/CEditorMultiDocTemplate.h"
#include "browser/webedit/CWebDoc.h"
#include "browser/webedit/CWebEdit.h"
#include "editor/document/CSourceDoc.h"
#include "editor/view/EditorMessages.h"
#include "scriptobjects/data/CXEditor.h"

#include "platform/base/utf.h"
#include "platform/mfc/CCreateContext.h"

#include <filesystem>
#include <functional>
#include <map>

using namespace popuptest;

namespace {

// A script function as the page gives it: called with (Editor, data).
class FakeCallback : public IDispatch {
public:
    using Body = std::function<HRESULT(IDispatch* editor, const VARIANT& data)>;
    explicit FakeCallback(Body body) : body_(std::move(body)) {}
    // Answers every interface request with this same object, whatever the REFIID. The AddRef keeps
    // the count balanced with the Release the caller owes.
    HRESULT QueryInterface(REFIID, void** ppv) override
    {
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    // Release only counts and deletes nothing, because the fakes are locals of the tests. The
    // count starts at 1 for the test itself, so 1 after a close means that every reference the
    // editor took was given back.
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // Counted before the arguments are checked, so a malformed call also shows up in the
        // tests' call counts.
        ++calls;
        if (id != DISPID_VALUE || !params || params->cArgs != 2) return DISP_E_BADPARAMCOUNT;
        // IDispatch passes arguments in reverse order: for a call (Editor, data), data is
        // rgvarg[0] and the editor is rgvarg[1].
        const VARIANT& editor = params->rgvarg[1];
        return body_(V_VT(&editor) == VT_DISPATCH ? V_DISPATCH(&editor) : nullptr, params->rgvarg[0]);
    }
    int calls = 0;
    ULONG refs = 1;

private:
    Body body_;
};

// Gets from the script object that a callback receives to the window behind it. A null dispatch,
// or an object that is no CXEditor, gives null.
HWND EditorWindow(IDispatch* editor)
{
    auto* object = editor ? dynamic_cast<CXEditor*>(CCmdTarget::FromIDispatch(editor)) : nullptr;
    return object ? object->Window() : nullptr;
}

std::u16string EditorText(HWND window)
{
    TextRangeRequest request;
    request.startLine = 0;
    // An end column of 1 << 30, that is 1073741824, lies far beyond the length of any text used
    // here.
    request.endChar = 1 << 30;
    ::SendMessage(window, UM_EDITOR_GET_TEXT, 0, reinterpret_cast<LPARAM>(&request));
    return request.text.GetString();
}

// Takes no reference, so the result must not go to VariantClear: that would release a reference
// nobody added.
VARIANT Dispatch(IDispatch* object)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_DISPATCH;
    V_DISPATCH(&v) = object;
    return v; // not owned: the copies the editors take hold their own references
}

// The variant owns the string it allocates, so whoever receives it has to call VariantClear.
VARIANT Text(const char16_t* text)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(text);
    return v;
}

// Puts a page window with a CWebEdit on screen as the owner of the popups. Open records each popup
// and its template, so that TearDown can clean up even when a test stops early at a failed ASSERT.
class PopupEditorTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        pageDoc_ = new CWebDoc;
        CCreateContext context;
        // The frame builds its view from this class, which is why the active view can be cast to
        // CWebEdit below.
        context.m_pNewViewClass = RUNTIME_CLASS(CWebEdit);
        context.m_pCurrentDoc = pageDoc_;
        page_ = new CFrameWnd;
        ASSERT_TRUE(page_->Create(nullptr, u"page", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300),
                                  nullptr, nullptr, 0, &context));
        page_->InitialUpdateFrame(pageDoc_, TRUE);
        owner_ = dynamic_cast<CWebEdit*>(page_->GetActiveView());
        ASSERT_NE(owner_, nullptr);
        Pump();
    }
    void TearDown() override
    {
        // A test may have closed a popup already, so its pointer may be stale. It serves only as a
        // map key and for comparison until the permanent handle map confirms that the recorded
        // window still belongs to this frame.
        for (CPopupFrameWnd* frame : frames_)
            if (CWnd::FromHandlePermanent(frameWindows_[frame]) == frame) frame->DestroyWindow();
        if (::IsWindow(pageWindow())) page_->DestroyWindow();
        Pump();
        // Templates go last, after popups and page are destroyed and the pending messages pumped,
        // so that a closing window cannot reach a deleted one.
        for (auto* t : templates_) delete t;
        VariantClear(&data_);
        MainWindowFixture::TearDown();
    }
    // Null once a test has destroyed the page and cleared page_; IsWindow then answers false and
    // TearDown leaves the page alone.
    HWND pageWindow() const { return page_ ? page_->GetSafeHwnd() : nullptr; }
    CEditorMultiDocTemplate* Template(CRuntimeClass* viewClass)
    {
        templates_.push_back(new CEditorMultiDocTemplate(0, RUNTIME_CLASS(CSourceDoc), nullptr, viewClass, u"Type",
                                                         u"Type", u"Type", u".type", TRUE, nullptr));
        return templates_.back();
    }
    // Opens a popup through a new template, with the Java view class and the fixture's page as
    // defaults. Returns null when no view comes back or its parent is no CPopupFrameWnd, so tests
    // must check the result before using it.
    CSourceEdit* Open(const VARIANT& load, const VARIANT& save, CRuntimeClass* viewClass = nullptr,
                      BOOL readOnly = FALSE, CWebEdit* owner = nullptr)
    {
        CSourceEdit* view =
            CPopupFrameWnd::Open(Template(viewClass ? viewClass : RUNTIME_CLASS(CJavaSourceEdit)), u"Popup",
                                 readOnly, CRect(450, 60, 850, 300), owner ? owner : owner_, load, save, data_);
        if (!view) return nullptr;
        auto* frame = dynamic_cast<CPopupFrameWnd*>(view->GetParentFrame());
        if (!frame) return nullptr;
        frames_.push_back(frame);
        // The handle is noted while the frame is alive, because TearDown must not ask a possibly
        // deleted frame for it.
        frameWindows_[frame] = frame->m_hWnd;
        Pump();
        // Typed keys go to the window with the focus, so the editor has to hold it before a test
        // calls Type.
        view->SetFocus();
        Pump();
        return view;
    }
    // SendMessage returns only after the frame has handled WM_CLOSE, so the save callback has run
    // by then. The view must not be used afterwards.
    static void Close(CSourceEdit* view)
    {
        view->GetParentFrame()->SendMessage(WM_CLOSE);
        Pump();
    }
    // The load callback of a page: the editor shows `text`.
    FakeCallback Loader(const char16_t* text)
    {
        // Captures only the pointer, not the characters, so the text must outlive the callback;
        // the string literals passed by the tests do.
        return FakeCallback([text](IDispatch* editor, const VARIANT&) {
            const HWND window = EditorWindow(editor);
            if (!window) return E_INVALIDARG;
            ::SendMessage(window, UM_EDITOR_WRITE_TEXT, 1, reinterpret_cast<LPARAM>(text));
            return S_OK;
        });
    }
    // The save callback: keeps the editor's text and the data it came with.
    FakeCallback Saver()
    {
        // The text has to be read during the call, while the editor window still exists; the
        // copies in the fixture remain for the checks after closing.
        return FakeCallback([this](IDispatch* editor, const VARIANT& data) {
            saved_ = EditorText(EditorWindow(editor));
            savedData_ = StringFromVariant(data, u"");
            return S_OK;
        });
    }

    CWebDoc* pageDoc_ = nullptr;
    CFrameWnd* page_ = nullptr;
    CWebEdit* owner_ = nullptr;
    std::vector<CEditorMultiDocTemplate*> templates_;
    std::vector<CPopupFrameWnd*> frames_;
    std::map<CPopupFrameWnd*, HWND> frameWindows_;
    VARIANT data_ = Text(u"row 7");
    std::u16string saved_;
    std::u16string savedData_;
};

} // namespace

// Opens one popup per language view class. The last row shows that a CTextEdit type also gets the
// generic mini editor, so its language view is CGenericEdit and not CTextEdit.
TEST_F(PopupEditorTest, TheTypesViewClassChoosesTheMiniEditor)
{
    struct Case {
        CRuntimeClass* typeView;
        CRuntimeClass* expected;
        CRuntimeClass* language; // the language view it is
    } cases[] = {
        {RUNTIME_CLASS(CHtmlEdit), RUNTIME_CLASS(CMiniHtmlEdit), RUNTIME_CLASS(CHtmlEdit)},
        {RUNTIME_CLASS(CJavaSourceEdit), RUNTIME_CLASS(CMiniJavaEdit), RUNTIME_CLASS(CJavaSourceEdit)},
        {RUNTIME_CLASS(CJScriptEdit), RUNTIME_CLASS(CMiniJavascriptEdit), RUNTIME_CLASS(CJScriptEdit)},
        {RUNTIME_CLASS(CGenericEdit), RUNTIME_CLASS(CMiniGenericEdit), RUNTIME_CLASS(CGenericEdit)},
        {RUNTIME_CLASS(CTextEdit), RUNTIME_CLASS(CMiniGenericEdit), RUNTIME_CLASS(CGenericEdit)},
    };
    // Empty variants stand for a popup without callbacks: it opens and closes without calling
    // anything.
    VARIANT none;
    VariantInit(&none);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeView->m_lpszClassName);
        CSourceEdit* view = Open(none, none, c.typeView);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->IsKindOf(c.expected));
        EXPECT_TRUE(view->IsKindOf(c.language));
        EXPECT_NE(dynamic_cast<CPopupTextDocument*>(view->GetDocument()), nullptr);
        auto* frame = static_cast<CPopupFrameWnd*>(view->GetParentFrame());
        EXPECT_EQ(frame->GetEditorView(), view);
        CRect client, own;
        frame->GetClientRect(&client);
        view->GetWindowRect(&own);
        // One rectangle is in client and the other in screen coordinates, so only the sizes can be
        // compared. Equal sizes mean that the view fills the frame.
        EXPECT_EQ(own.Size(), client.Size());
        // Exactly one entry in each round also proves that the popup of the round before has left
        // the owner's list.
        ASSERT_EQ(owner_->GetPopupFrames().size(), 1u);
        EXPECT_EQ(owner_->GetPopupFrames()[0], frame);
        Close(view);
        EXPECT_TRUE(owner_->GetPopupFrames().empty());
    }
}

TEST_F(PopupEditorTest, TypingMarksThePageAndClosingSavesTheNewTextOnce)
{
    FakeCallback load = Loader(u"class A {}");
    FakeCallback save = Saver();
    CSourceEdit* view = Open(Dispatch(&load), Dispatch(&save));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(load.calls, 1);
    EXPECT_EQ(EditorText(view->m_hWnd), u"class A {}");
    // Filling is not an edit.
    EXPECT_FALSE(view->GetDocument()->IsModified());
    EXPECT_FALSE(pageDoc_->IsModified());

    // Stops here if the focus is elsewhere, since the key would otherwise go to another window and
    // the later checks would mislead.
    ASSERT_EQ(::GetFocus(), view->m_hWnd);
    test::Type(u"x");
    Pump();
    EXPECT_TRUE(view->GetDocument()->IsModified());
    EXPECT_TRUE(pageDoc_->IsModified());
    // Taken before closing, because the view can no longer be asked for its frame afterwards.
    const HWND frame = view->GetParentFrame()->m_hWnd;
    Close(view);
    EXPECT_FALSE(::IsWindow(frame));
    EXPECT_EQ(save.calls, 1);
    // The caret stands at the start after filling, so typing x into "class A {}" gives "xclass A
    // {}".
    EXPECT_EQ(saved_, u"xclass A {}");
    EXPECT_EQ(savedData_, u"row 7");
    EXPECT_EQ(load.calls, 1);
    // The page comes to the front again.
    ASSERT_EQ(main_->activated.size(), 1u);
    // The cast to CView comes first because reinterpret_cast keeps the address as it is, and the
    // number compared must be that of the CView part.
    EXPECT_EQ(main_->activated[0], reinterpret_cast<LPARAM>(static_cast<CView*>(owner_)));
    // The callbacks' references went with the editor.
    EXPECT_EQ(load.refs, 1u);
    EXPECT_EQ(save.refs, 1u);
}

TEST_F(PopupEditorTest, ClosingUnchangedCallsNothingAndLeavesThePage)
{
    FakeCallback load = Loader(u"unchanged");
    FakeCallback save = Saver();
    CSourceEdit* view = Open(Dispatch(&load), Dispatch(&save));
    ASSERT_NE(view, nullptr);
    Close(view);
    EXPECT_EQ(save.calls, 0);
    EXPECT_FALSE(pageDoc_->IsModified());
}

// Page saves ask a popup for its text while it stays open: a changed text
// goes to the save callback, then it counts as saved.
TEST_F(PopupEditorTest, CommitIfChangedSavesOnlyAChangedText)
{
    FakeCallback load = Loader(u"text");
    FakeCallback save = Saver();
    CSourceEdit* view = Open(Dispatch(&load), Dispatch(&save));
    ASSERT_NE(view, nullptr);
    // The message answers 1 when there is nothing to save and 0 after handing over a changed text.
    // The sequence here is 1, then 0 after typing y, then 1 again because the save cleared the
    // modified flag.
    EXPECT_EQ(view->SendMessage(UM_MINIEDIT_COMMIT_IF_CHANGED), 1);
    test::Type(u"y");
    Pump();
    EXPECT_EQ(view->SendMessage(UM_MINIEDIT_COMMIT_IF_CHANGED), 0);
    EXPECT_EQ(save.calls, 1);
    EXPECT_FALSE(view->GetDocument()->IsModified());
    EXPECT_EQ(view->SendMessage(UM_MINIEDIT_COMMIT_IF_CHANGED), 1);
    // A reload fills it again through the load callback.
    EXPECT_EQ(view->SendMessage(UM_MINIEDIT_COMMIT), 1);
    EXPECT_EQ(load.calls, 2);
    EXPECT_EQ(EditorText(view->m_hWnd), u"text");
    Close(view);
    EXPECT_EQ(save.calls, 1);
}

// Callbacks that are no functions are not called; ones that fail change
// nothing of the popup's own course; either way nothing is lost or leaked.
TEST_F(PopupEditorTest, CallbacksThatAreNotFunctionsOrFail)
{
    FakeCallback failing([](IDispatch*, const VARIANT&) { return DISP_E_EXCEPTION; });
    struct Case {
        const char* name;
        VARIANT load;
        VARIANT save;
    } cases[] = {
        {"texts", Text(u"load()"), Text(u"save()")},
        {"failing functions", Dispatch(&failing), Dispatch(&failing)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSourceEdit* view = Open(c.load, c.save);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(EditorText(view->m_hWnd), u"");
        test::Type(u"z");
        Pump();
        EXPECT_EQ(EditorText(view->m_hWnd), u"z");
        Close(view);
        EXPECT_TRUE(owner_->GetPopupFrames().empty());
        // Only the strings are owned. Clearing a Dispatch variant would take the callback's count
        // from 1 to 0 and break the reference check at the end.
        if (V_VT(&c.load) == VT_BSTR) {
            VariantClear(&c.load);
            VariantClear(&c.save);
        }
    }
    EXPECT_EQ(failing.calls, 2); // loaded once, saved once
    EXPECT_EQ(failing.refs, 1u);
}

// The page's view closes first: the popup goes on and closes without it.
TEST_F(PopupEditorTest, APopupEditorWhoseOwnerIsGone)
{
    FakeCallback load = Loader(u"text");
    FakeCallback save = Saver();
    CSourceEdit* view = Open(Dispatch(&load), Dispatch(&save));
    ASSERT_NE(view, nullptr);
    page_->DestroyWindow();
    // The frame is destroyed, so the pointer is cleared to keep TearDown from using it.
    page_ = nullptr;
    Pump();
    view->SetFocus();
    test::Type(u"w");
    Pump();
    EXPECT_TRUE(view->GetDocument()->IsModified());
    Close(view);
    EXPECT_EQ(save.calls, 1);
    EXPECT_EQ(saved_, u"wtext");
    // With the owner gone there is no page view to bring to the front, yet the save callback has
    // still received the text.
    EXPECT_TRUE(main_->activated.empty());
}

// Read-only stops the keyboard but not the load callback, whose write message still fills the
// editor. The typed v changes nothing, so closing has nothing to save.
TEST_F(PopupEditorTest, AReadOnlyPopupIsFilledButNotTyped)
{
    FakeCallback load = Loader(u"fixed");
    FakeCallback save = Saver();
    CSourceEdit* view = Open(Dispatch(&load), Dispatch(&save), nullptr, TRUE);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(EditorText(view->m_hWnd), u"fixed");
    test::Type(u"v");
    Pump();
    EXPECT_EQ(EditorText(view->m_hWnd), u"fixed");
    Close(view);
    EXPECT_EQ(save.calls, 0);
}

TEST_F(PopupEditorTest, WithoutATemplateNothingOpens)
{
    VARIANT none;
    VariantInit(&none);
    // Calls the frame class directly because the fixture's Open always supplies a template. The
    // owner's list must stay empty after the refusal.
    EXPECT_EQ(CPopupFrameWnd::Open(nullptr, u"x", FALSE, CRect(0, 0, 100, 100), owner_, none, none, none), nullptr);
    EXPECT_TRUE(owner_->GetPopupFrames().empty());
}

// A popup Java editor, for a look by eye.
TEST_F(PopupEditorTest, APopupJavaEditor)
{
    FakeCallback load = Loader(u"class Shape {\r\n    int sides = 4;\r\n    // a comment\r\n    String name() { return \"square\"; }\r\n}");
    VARIANT none;
    VariantInit(&none);
    CSourceEdit* view = Open(Dispatch(&load), none);
    ASSERT_NE(view, nullptr);
    Pump();
    const auto dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(dir);
    // Checks only that the picture could be written, not what it shows. It must come before Close,
    // while the frame window exists.
    EXPECT_TRUE(test::SaveWindowPng(view->GetParentFrame()->m_hWnd, (dir / "PopupJavaEditor.png").string()));
    Close(view);
}
