// The WebEdit object over a page's view: openPopupTextEditor opens a popup
// editor of the asked type at the rectangle (in the view's client area),
// filled by the load callback, and answers its Editor; closing a changed
// text hands it to the save callback with the data. A script on a thread of
// its own gets the same, its callbacks running on its own thread (its engine
// answers nowhere else). Bad rectangles, unknown types and a view that is
// gone open nothing.
#include "scriptobjects/ui/CXWebEdit.h"

#include "app/shared/CXRect.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "browser/webedit/CWebDoc.h"
#include "browser/webedit/CWebEdit.h"
#include "editor/document/CSourceDoc.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/LanguageEditViews.h"
#include "languages/views/popup/CMiniGenericEdit.h"
#include "languages/views/popup/CMiniJavaEdit.h"
#include "languages/views/popup/CPopupFrameWnd.h"
#include "mainframe/MainFrameMessages.h"
#include "scriptobjects/data/CXEditor.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include "platform/base/thread.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CCreateContext.h"
#include "platform/mfc/CFrameWnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace dispatch_calls;
namespace test = vesk::display::test;

namespace {

constexpr HRESULT kWrongThread = static_cast<HRESULT>(0x8001010EL);

// A script's function as an engine hands it out: called with (Editor,
// data), and only on the thread it was made on.
class ScriptFunction : public IDispatch {
public:
    using Body = std::function<HRESULT(IDispatch* editor, const VARIANT& data)>;
    explicit ScriptFunction(Body body) : body_(std::move(body)), thread_(::GetCurrentThreadId()) {}
    HRESULT QueryInterface(REFIID, void** ppv) override
    {
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        if (::GetCurrentThreadId() != thread_) {
            ++refused;
            return kWrongThread;
        }
        ++calls;
        if (id != DISPID_VALUE || !params || params->cArgs != 2) return DISP_E_BADPARAMCOUNT;
        const VARIANT& editor = params->rgvarg[1];
        return body_(V_VT(&editor) == VT_DISPATCH ? V_DISPATCH(&editor) : nullptr, params->rgvarg[0]);
    }
    std::atomic<int> calls{0};
    std::atomic<int> refused{0};
    std::atomic<ULONG> refs{1};

private:
    Body body_;
    DWORD thread_;
};

HWND EditorWindow(IDispatch* editor)
{
    auto* object = editor ? dynamic_cast<CXEditor*>(CCmdTarget::FromIDispatch(editor)) : nullptr;
    return object ? object->Window() : nullptr;
}

std::u16string EditorText(HWND window)
{
    TextRangeRequest request;
    request.startLine = 0;
    request.endChar = 1 << 30;
    ::SendMessage(window, UM_EDITOR_GET_TEXT, 0, reinterpret_cast<LPARAM>(&request));
    return request.text.GetString();
}

void Pump()
{
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (CWnd::WalkPreTranslateTree(nullptr, &m)) continue;
        ::TranslateMessage(&m);
        ::DispatchMessage(&m);
    }
}

// Sent by a worker, like a script's wait for the main window: runs the
// test's action on the main window's thread while the worker waits.
constexpr UINT kRunOnMain = WM_APP + 901;

// The main window's part: the templates by extension, popup editors asked
// for from other threads, and a page brought to the front.
class PopupMain : public CFrameWnd {
public:
    std::function<CDocTemplate*(const CString&)> templateFor;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case UM_GET_DOCUMENT_TEMPLATE: {
            // An extension with or without its dot, as the program's main window takes it.
            CString extension = lParam ? reinterpret_cast<LPCTSTR>(lParam) : u"";
            if (!extension.IsEmpty() && extension[0] != u'.') extension = u"." + extension;
            return reinterpret_cast<LRESULT>(templateFor(extension));
        }
        case UM_OPEN_POPUP_EDITOR:
            return CPopupFrameWnd::OpenFor(*reinterpret_cast<CPopupFrameWnd::OpenRequest*>(lParam)) ? 1 : 0;
        case UM_ACTIVATE_EDITOR:
            return 1;
        case kRunOnMain:
            (*reinterpret_cast<std::function<void()>*>(lParam))();
            return 1;
        default:
            return CFrameWnd::WindowProc(message, wParam, lParam);
        }
    }
};

VARIANT RectArg(int left, int top, int right, int bottom)
{
    auto* rect = new CXRect(RECT{left, top, right, bottom});
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = rect->GetIDispatch(FALSE); // the creator's reference passes to the argument
    return v;
}

VARIANT Missing()
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

class WebEditObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        savedMain_ = g_pMainFrame;
        savedShuttingDown_ = g_bShuttingDown;
        g_bShuttingDown = 0;
        main_ = new PopupMain;
        main_->templateFor = [this](const CString& extension) -> CDocTemplate* {
            if (extension.CompareNoCase(u".txt") == 0) return &text_;
            if (extension.CompareNoCase(u".java") == 0) return &java_;
            return nullptr;
        };
        ASSERT_TRUE(main_->Create(nullptr, u"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 500)));
        g_pMainFrame = main_;
        page_ = OpenPage();
        ASSERT_NE(page_, nullptr);
        auto* web = new CXWebEdit;
        web->SetEditorWindow(page_);
        web_ = web->GetIDispatch(FALSE);
        Pump();
    }
    void TearDown() override
    {
        web_->Release();
        for (HWND frame : pages_)
            if (::IsWindow(frame)) ::DestroyWindow(frame); // the frame deletes itself
        Pump();
        if (::IsWindow(main_->GetSafeHwnd())) main_->DestroyWindow();
        g_pMainFrame = savedMain_;
        g_bShuttingDown = savedShuttingDown_;
        test::PumpUntilIdle();
        CoUninitialize();
    }
    CWebEdit* OpenPage()
    {
        auto* doc = new CWebDoc;
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CWebEdit);
        context.m_pCurrentDoc = doc;
        auto* frame = new CFrameWnd;
        if (!frame->Create(nullptr, u"page", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 30, 440, 330), nullptr,
                           nullptr, 0, &context))
            return nullptr;
        frame->InitialUpdateFrame(doc, TRUE);
        pages_.push_back(frame->m_hWnd);
        return dynamic_cast<CWebEdit*>(frame->GetActiveView());
    }
    // openPopupTextEditor with the arguments in script order.
    Outcome Open(VARIANT load, VARIANT type, VARIANT rect, VARIANT save, const char16_t* data = u"row 7")
    {
        return Call(web_, u"openPopupTextEditor",
                    {load, Str(u"Notes"), Bool(false), type, rect, save, Str(data)});
    }
    // The load callback of a page: the editor shows `text`.
    static ScriptFunction::Body Loader(const char16_t* text)
    {
        return [text](IDispatch* editor, const VARIANT&) {
            const HWND window = EditorWindow(editor);
            if (!window) return E_INVALIDARG;
            ::SendMessage(window, UM_EDITOR_WRITE_TEXT, 1, reinterpret_cast<LPARAM>(text));
            return S_OK;
        };
    }
    // The save callback: keeps the editor's text and the data it came with.
    ScriptFunction::Body Saver()
    {
        return [this](IDispatch* editor, const VARIANT& data) {
            saved_ = EditorText(EditorWindow(editor));
            savedData_ = StringFromVariant(data, u"");
            return S_OK;
        };
    }

    CEditorMultiDocTemplate text_{0, RUNTIME_CLASS(CSourceDoc), nullptr, RUNTIME_CLASS(CTextEdit), u"Text", u"Text",
                                  u"Text", u".txt", TRUE, nullptr};
    CEditorMultiDocTemplate java_{0, RUNTIME_CLASS(CSourceDoc), nullptr, RUNTIME_CLASS(CJavaSourceEdit), u"Java",
                                  u"Java", u"Java", u".java", TRUE, nullptr};
    PopupMain* main_ = nullptr;
    CWnd* savedMain_ = nullptr;
    int savedShuttingDown_ = 0;
    std::vector<HWND> pages_; // the pages' frames
    CWebEdit* page_ = nullptr;
    IDispatch* web_ = nullptr;
    std::u16string saved_;
    std::u16string savedData_;
};

} // namespace

TEST_F(WebEditObject, APopupOverThePageIsFilledTypedIntoAndSavedOnClose)
{
    ScriptFunction load(Loader(u"first line"));
    ScriptFunction save(Saver());
    Outcome opened = Open(Obj(&load), Str(u"txt"), RectArg(10, 20, 310, 220), Obj(&save));
    ASSERT_EQ(opened.hr, S_OK);
    const HWND view = EditorWindow(opened.Object());
    ASSERT_NE(view, nullptr) << "no Editor came back";
    EXPECT_EQ(load.calls, 1);
    EXPECT_EQ(EditorText(view), u"first line");
    auto* popupView = dynamic_cast<CSourceEdit*>(CWnd::FromHandlePermanent(view));
    ASSERT_NE(popupView, nullptr);
    EXPECT_TRUE(popupView->IsKindOf(RUNTIME_CLASS(CMiniGenericEdit)));
    auto* frame = popupView->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    const HWND frameWindow = frame->m_hWnd;
    // The rectangle is in the page view's client area.
    CRect expected(10, 20, 310, 220), shown;
    page_->ClientToScreen(&expected);
    frame->GetWindowRect(&shown);
    EXPECT_EQ(shown, expected);
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ(title, CString(u"Notes"));
    ASSERT_EQ(page_->GetPopupFrames().size(), 1u);
    EXPECT_TRUE(::IsWindowVisible(frameWindow));

    // Hidden and shown again by the page's script.
    Call(web_, u"showPopupTextEditors", {Bool(false)});
    EXPECT_FALSE(::IsWindowVisible(frameWindow));
    Call(web_, u"showPopupTextEditors", {Bool(true)});
    EXPECT_TRUE(::IsWindowVisible(frameWindow));

    popupView->SetFocus();
    Pump();
    test::Type(u"ok ");
    Pump();
    Call(web_, u"closePopupTextEditors");
    Pump();
    EXPECT_FALSE(::IsWindow(frameWindow));
    EXPECT_TRUE(page_->GetPopupFrames().empty());
    EXPECT_EQ(save.calls, 1);
    EXPECT_EQ(saved_, u"ok first line");
    EXPECT_EQ(savedData_, u"row 7");
}

TEST_F(WebEditObject, TheFileTypeChoosesTheEditorAndAnUnknownOneOpensNothing)
{
    const struct {
        const char* what;
        VARIANT (*type)();
        CRuntimeClass* editor; // null: nothing opens
    } rows[] = {
        {"java", [] { return Str(u"java"); }, RUNTIME_CLASS(CMiniJavaEdit)},
        {"with its dot", [] { return Str(u".java"); }, RUNTIME_CLASS(CMiniJavaEdit)},
        {"missing: text", [] { return Missing(); }, RUNTIME_CLASS(CMiniGenericEdit)},
        {"unknown", [] { return Str(u"nosuchtype"); }, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        VARIANT none;
        VariantInit(&none);
        Outcome opened = Open(none, row.type(), RectArg(0, 0, 200, 100), none);
        ASSERT_EQ(opened.hr, S_OK);
        if (!row.editor) {
            EXPECT_EQ(opened.value.vt, VT_EMPTY);
            EXPECT_TRUE(page_->GetPopupFrames().empty());
            continue;
        }
        CWnd* view = CWnd::FromHandlePermanent(EditorWindow(opened.Object()));
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->IsKindOf(row.editor));
        Call(web_, u"closePopupTextEditors");
        Pump();
        EXPECT_TRUE(page_->GetPopupFrames().empty());
    }
}

TEST_F(WebEditObject, ARectangleThatIsNoRectRaisesTheMembersErrorAndOpensNothing)
{
    const struct {
        const char* what;
        VARIANT (*rect)();
    } rows[] = {
        {"text", [] { return Str(u"10,10,200,200"); }},
        {"number", [] { return Int(5); }},
        {"null", [] {
             VARIANT v;
             VariantInit(&v);
             v.vt = VT_NULL;
             return v;
         }},
        {"another object", [] {
             IDispatch* other = (new CXWebEdit)->GetIDispatch(FALSE);
             VARIANT v = Obj(other);
             other->Release();
             return v;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        VARIANT none;
        VariantInit(&none);
        Outcome opened = Open(none, Str(u"txt"), row.rect(), none);
        EXPECT_TRUE(FAILED(opened.hr));
        EXPECT_NE(opened.error.find(u"openPopupEditor"), std::u16string::npos);
        EXPECT_NE(opened.error.find(u"Expected Rect object"), std::u16string::npos);
        EXPECT_TRUE(page_->GetPopupFrames().empty());
    }
}

TEST_F(WebEditObject, WithoutItsViewOrAMainWindowNothingOpens)
{
    ScriptFunction load(Loader(u"never"));
    VARIANT none;
    VariantInit(&none);
    // No main window to find the type.
    g_pMainFrame = nullptr;
    Outcome orphan = Open(Obj(&load), Str(u"txt"), RectArg(0, 0, 100, 100), none);
    EXPECT_EQ(orphan.hr, S_OK);
    EXPECT_EQ(orphan.value.vt, VT_EMPTY);
    g_pMainFrame = main_;
    // The page's window closed.
    const HWND pageWindow = page_->GetSafeHwnd();
    ::DestroyWindow(pages_[0]);
    Pump();
    ASSERT_FALSE(::IsWindow(pageWindow));
    Outcome gone = Open(Obj(&load), Str(u"txt"), RectArg(0, 0, 100, 100), none);
    EXPECT_EQ(gone.hr, S_OK);
    EXPECT_EQ(gone.value.vt, VT_EMPTY);
    EXPECT_FALSE(Call(web_, u"isVisible").Bool());
    Call(web_, u"closePopupTextEditors"); // nothing to send to
    EXPECT_EQ(load.calls, 0);
    EXPECT_EQ(load.refs, 1u);
}

TEST_F(WebEditObject, AWorkerScriptsCallbacksRunOnItsOwnThread)
{
    // The worker opens the popup while this thread serves the main window,
    // then waits for the main window (as a script's Host.wait does) while
    // the user types and closes it.
    std::atomic<bool> done{false};
    std::u16string openedText;
    int loadCalls = 0, saveCalls = 0, refused = 0;
    ULONG refsLeft = 0;
    std::thread worker([&] {
        CoInitialize(nullptr);
        ScriptFunction load(Loader(u"from the worker"));
        ScriptFunction save(Saver());
        Outcome opened = Open(Obj(&load), Str(u"txt"), RectArg(0, 0, 300, 200), Obj(&save), u"worker data");
        const HWND view = EditorWindow(opened.Object());
        if (view) {
            openedText = EditorText(view);
            std::function<void()> userTypesAndCloses = [view] {
                ::SetFocus(view);
                Pump();
                test::Type(u"typed ");
                Pump();
                ::SendMessage(::GetParent(view), WM_CLOSE, 0, 0);
                Pump();
            };
            SendToMainFrame(kRunOnMain, 0, reinterpret_cast<LPARAM>(&userTypesAndCloses));
        }
        VariantClear(&opened.value);
        // The copies the popup held went with it; the script's own ends here.
        loadCalls = load.calls;
        saveCalls = save.calls;
        refused = load.refused + save.refused;
        // Let this thread's part go before the functions themselves end.
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&m);
        refsLeft = load.refs + save.refs;
        CoUninitialize();
        done = true;
    });
    while (!done) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    worker.join();
    EXPECT_EQ(openedText, u"from the worker");
    EXPECT_EQ(loadCalls, 1);
    EXPECT_EQ(saveCalls, 1);
    EXPECT_EQ(refused, 0) << "a callback was called off its thread";
    EXPECT_EQ(saved_, u"typed from the worker");
    EXPECT_EQ(savedData_, u"worker data");
    EXPECT_EQ(refsLeft, 2u);
    EXPECT_TRUE(page_->GetPopupFrames().empty());
}

TEST_F(WebEditObject, SignatureTypeVisibilityAndRelease)
{
    CWebEdit* second = OpenPage();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetSerialNumber(), page_->GetSerialNumber() + 1);
    auto* other = new CXWebEdit;
    other->SetEditorWindow(second);
    IDispatch* otherObject = other->GetIDispatch(FALSE);
    const std::u16string first = Call(web_, u"signature").Text();
    const std::string serial = std::to_string(page_->GetSerialNumber());
    EXPECT_EQ(first, std::u16string(serial.begin(), serial.end()));
    EXPECT_NE(Call(otherObject, u"signature").Text(), first);
    EXPECT_EQ(Call(web_, u"type").Text(), u"WebEdit");
    EXPECT_TRUE(Call(web_, u"isVisible").Bool());

    // Closing without posting: the page's frame is gone when close returns.
    const HWND secondFrame = second->GetParentFrame()->m_hWnd;
    Call(otherObject, u"close", {Bool(false)});
    EXPECT_FALSE(::IsWindow(secondFrame));
    otherObject->Release();

    // A released object reaches no window.
    Call(web_, u"ReleaseEditor", {Str(u"")});
    EXPECT_FALSE(Call(web_, u"isVisible").Bool());
    VARIANT none;
    VariantInit(&none);
    Outcome opened = Open(none, Str(u"txt"), RectArg(0, 0, 100, 100), none);
    EXPECT_EQ(opened.value.vt, VT_EMPTY);
    EXPECT_TRUE(page_->GetPopupFrames().empty());
}

// The members that tell the page about its window and document: with the
// view, the document's state, and each answers its empty default once the
// object has no window.
TEST_F(WebEditObject, MembersOfThePagesWindowAndDocument)
{
    CDocument* doc = page_->GetDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(Call(web_, u"modified").Bool());
    Put(web_, u"modified", Bool(true));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(Call(web_, u"modified").Bool());
    Put(web_, u"modified", Bool(false));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(Call(web_, u"processDialogMessages").Bool());
    Put(web_, u"processDialogMessages", Bool(true));
    EXPECT_TRUE(page_->GetDialogMode());
    Put(web_, u"name", Str(u"Renamed"));
    EXPECT_EQ(Call(web_, u"name").Text(), u"Renamed");

    // The window's rectangle: its parent frame is moved, and a value that is
    // no rectangle names the member's parameter.
    Put(web_, u"windowRect", RectArg(60, 70, 360, 270));
    CRect frame;
    page_->GetParentFrame()->GetWindowRect(&frame);
    EXPECT_EQ(frame, CRect(60, 70, 360, 270));
    Outcome rect = Call(web_, u"windowRect");
    EXPECT_EQ(rect.value.vt, VT_DISPATCH);
    Outcome bad = Put(web_, u"windowRect", Str(u"wide"));
    EXPECT_EQ(bad.hr, DISP_E_EXCEPTION);
    EXPECT_NE(bad.error.find(u"Invalid parameter 1 in call to SetWindowRect"), std::u16string::npos);

    // A page's command goes on the view's undo stack without running, and
    // marks the document modified.
    VARIANT none;
    VariantInit(&none);
    Call(web_, u"pushUndoCommand", {Str(u"typing"), Str(u"data"), none, none});
    EXPECT_EQ(page_->GetCommandStacks().UndoCount(), 1);
    EXPECT_TRUE(page_->GetCommandStacks().CanRepeat());
    EXPECT_TRUE(doc->IsModified());
    Call(web_, u"pushUndoCommand", {Str(u"once"), Str(u"data"), none, none, Bool(false)});
    EXPECT_FALSE(page_->GetCommandStacks().CanRepeat());

    // Without its window every member answers empty or false.
    Call(web_, u"ReleaseEditor", {Str(u"")});
    for (const char16_t* text : {u"editorPath", u"destinationPath", u"fileFilter", u"fileFilterDescription",
                                 u"optionsFile", u"editorFolder", u"fileTypeName", u"name"})
        EXPECT_EQ(Call(web_, text).Text(), u"") << std::string(text, text + std::char_traits<char16_t>::length(text));
    EXPECT_FALSE(Call(web_, u"modified").Bool());
    EXPECT_FALSE(Call(web_, u"processDialogMessages").Bool());
    EXPECT_EQ(Call(web_, u"windowRect").value.vt, VT_EMPTY);
    EXPECT_EQ(Call(web_, u"getScripts").value.vt, VT_EMPTY);
    Call(web_, u"pushUndoCommand", {Str(u"later"), Str(u"data"), none, none});
    EXPECT_EQ(page_->GetCommandStacks().UndoCount(), 2);
}
