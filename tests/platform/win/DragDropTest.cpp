// In-process drag and drop: the drop-target registry and DoDragDrop driven
// by injected mouse and keys, between two windows of the thread.
#include "tests/platform/win/WinTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/win/oledrag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;

// Counts references so a test can see they are all given back.
template <class I>
struct Counted : I {
    // Starts at 1 for the reference the test itself holds. The objects live on the stack, so
    // Release only counts down and deletes nothing, and a balanced run ends at 1 again.
    long refs = 1;
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == I::kIID) {
            *ppv = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG Release() override { return static_cast<ULONG>(--refs); }
};

// Text in one format, as a global memory block.
struct TextData : Counted<IDataObject> {
    std::u16string text = u"dragged text";
    HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override
    {
        // Asking QueryGetData keeps the offer and the delivery in step, and turns away a null
        // format before anything is allocated.
        if (QueryGetData(f) != S_OK) return DV_E_FORMATETC;
        // The terminator is counted because Drop reads the block as a zero-terminated string: 12
        // characters and the zero make 13 * 2 = 26 bytes.
        const size_t bytes = (text.size() + 1) * sizeof(char16_t);
        m->tymed = TYMED_HGLOBAL;
        m->hGlobal = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
        std::memcpy(::GlobalLock(m->hGlobal), text.c_str(), bytes);
        ::GlobalUnlock(m->hGlobal);
        // Null leaves the block itself to the receiver, whose ReleaseStgMedium then frees it.
        m->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* f) override
    {
        // tymed is a set of bits, so a caller that lists several media is accepted as long as
        // global memory is among them.
        return f && f->cfFormat == CF_UNICODETEXT && (f->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
};

// Goes on while the left button is down; Escape cancels.
struct Source : Counted<IDropSource> {
    std::vector<DWORD> feedback;
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        // Tested before the button, so Escape cancels even while the button is still held.
        if (escape) return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD effect) override
    {
        feedback.push_back(effect);
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }
};

// A target that logs the calls it gets and narrows the offered effects to the ones in answer. The
// tests compare the whole log, so an extra or missing call shows.
struct Target : Counted<IDropTarget> {
    std::vector<std::string> log;
    // Masks the effects the source allows. Copy or move (1 | 2 = 3) against copy (1) leaves copy;
    // copy (1) against link (4) leaves 0, which is DROPEFFECT_NONE.
    DWORD answer = DROPEFFECT_COPY;
    std::u16string dropped;
    POINTL lastPt{};
    HRESULT DragEnter(IDataObject* d, DWORD, POINTL pt, DWORD* e) override
    {
        FORMATETC f{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        log.push_back(d->QueryGetData(&f) == S_OK ? "enter:text" : "enter:other");
        lastPt = pt;
        *e &= answer;
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL pt, DWORD* e) override
    {
        // A run of calls is logged once, so the expected log does not depend on how often the drag
        // loop reports the same target.
        if (log.empty() || log.back() != "over") log.push_back("over");
        lastPt = pt;
        *e &= answer;
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        log.push_back("leave");
        return S_OK;
    }
    HRESULT Drop(IDataObject* d, DWORD, POINTL pt, DWORD* e) override
    {
        log.push_back("drop");
        lastPt = pt;
        FORMATETC f{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM m{};
        if (d->GetData(&f, &m) == S_OK) {
            // The assignment copies the text, which has to happen before the block is unlocked and
            // released.
            dropped = static_cast<const char16_t*>(::GlobalLock(m.hGlobal));
            ::GlobalUnlock(m.hGlobal);
            ReleaseStgMedium(&m);
        }
        *e &= answer;
        return S_OK;
    }
};

// Input played from a thread timer inside the drag's loop, one step per
// tick, as a user would move the mouse.
std::vector<std::function<void()>>* g_steps = nullptr;
// The timer procedure has no parameter for a context, so the steps and the position in them are
// passed through these globals.
size_t g_next = 0;
void CALLBACK StepTimer(HWND, UINT, UINT_PTR, DWORD)
{
    // The index moves on before the step runs, so a tick that came in during a step would not
    // repeat it. Ticks after the last step do nothing.
    if (g_steps && g_next < g_steps->size()) (*g_steps)[g_next++]();
}

class DragDropTest : public wintest::WinTest, public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two windows stand side by side without overlapping, so a point inside one cannot hit
        // the other.
        src = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {10, 10, 210, 160});
        dst = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {300, 10, 500, 160});
        child = Make(WS_CHILD | WS_VISIBLE, dst, {10, 10, 60, 60});
        dt::PumpUntilIdle();
    }
    // Presses the button on the source, then drags with the steps.
    HRESULT Drag(IDataObject* data, IDropSource* source, DWORD ok, DWORD* effect, std::vector<std::function<void()>> steps)
    {
        // The button has to be down before DoDragDrop starts; otherwise Source would see no
        // MK_LBUTTON and answer with a drop at once.
        dt::MouseDown(src, {20, 20});
        dt::PumpUntilIdle();
        // Points at the by-value parameter, which lives until this function returns; it is cleared
        // below before that.
        g_steps = &steps;
        g_next = 0;
        // Without a window the system picks the timer's id, and KillTimer needs that returned
        // value. DoDragDrop returns only when the drag is over, so the ticks have to be dispatched
        // from its own message loop.
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 5, &StepTimer);
        const HRESULT hr = DoDragDrop(data, source, ok, effect);
        ::KillTimer(nullptr, timer);
        // A drag that ended too early would leave steps unplayed.
        EXPECT_EQ(g_next, steps.size());
        g_steps = nullptr;
        // A drag ended by Escape leaves the button down. It is released here so that the next Drag
        // starts with it up.
        if (::GetKeyState(VK_LBUTTON) < 0) dt::MouseUp(src, {20, 20});
        dt::PumpUntilIdle();
        return hr;
    }
    HWND src = nullptr, dst = nullptr, child = nullptr;
};

TEST_F(DragDropTest, DropOnARegisteredWindowHandsOverTheData)
{
    Target target;
    ASSERT_EQ(RegisterDragDrop(dst, &target), S_OK);
    // One reference is the test's, the other is held by the registry.
    EXPECT_EQ(target.refs, 2);
    TextData data;
    Source source;
    // Not the expected result, so the check below shows that DoDragDrop wrote the value.
    DWORD effect = 99;
    EXPECT_EQ(Drag(&data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect,
                   {[&] { dt::MouseMove(src, {40, 40}); },   // not a target
                    [&] { dt::MouseMove(child, {5, 5}); },   // the child of a registered window
                    [&] { dt::MouseMove(dst, {150, 100}); },
                    [&] { dt::MouseUp(dst, {150, 100}); }}),
              DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    // Going from the child to its parent gives no leave and no second enter, because both points
    // lead to the same registered target.
    EXPECT_EQ(target.log, (std::vector<std::string>{"enter:text", "over", "drop"}));
    EXPECT_EQ(target.dropped, u"dragged text");
    POINT expect{150, 100};
    ::ClientToScreen(dst, &expect);
    // The mouse step takes client coordinates of dst, while the target is given screen
    // coordinates.
    EXPECT_EQ(target.lastPt.x, expect.x);
    EXPECT_EQ(target.lastPt.y, expect.y);
    // No target, then copy over the target.
    ASSERT_FALSE(source.feedback.empty());
    // The first step moves over src, which is not registered.
    EXPECT_EQ(source.feedback.front(), DROPEFFECT_NONE);
    EXPECT_EQ(source.feedback.back(), DROPEFFECT_COPY);
    // Everything lent was given back; the capture is gone.
    EXPECT_EQ(data.refs, 1);
    EXPECT_EQ(source.refs, 1);
    // Still the registry's reference and the test's own: the drag kept none.
    EXPECT_EQ(target.refs, 2);
    EXPECT_EQ(::GetCapture(), nullptr);
    // Revoked while target is still alive, since the registry holds a pointer to this stack
    // object.
    EXPECT_EQ(RevokeDragDrop(dst), S_OK);
    EXPECT_EQ(target.refs, 1);
}

TEST_F(DragDropTest, EscapeRefusalAndNowhereCancel)
{
    Target target;
    ASSERT_EQ(RegisterDragDrop(dst, &target), S_OK);
    TextData data;
    Source source;
    DWORD effect = 99;

    // Escape over the target: it is left, nothing dropped.
    EXPECT_EQ(Drag(&data, &source, DROPEFFECT_COPY, &effect,
                   {[&] { dt::MouseMove(dst, {100, 100}); }, [&] { dt::Press(VK_ESCAPE); }}),
              DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    // The single move gives only the enter; an over would need a further report.
    EXPECT_EQ(target.log, (std::vector<std::string>{"enter:text", "leave"}));

    // A target that accepts nothing the source allows: released over it, the
    // drag is cancelled and the target left.
    target.log.clear();
    // Link (4) and the allowed copy (1) share no bit, so the effect becomes 0. Source still
    // answers DRAGDROP_S_DROP on release, and DoDragDrop has to turn that into a cancel.
    target.answer = DROPEFFECT_LINK;
    EXPECT_EQ(Drag(&data, &source, DROPEFFECT_COPY, &effect,
                   {[&] { dt::MouseMove(dst, {100, 100}); }, [&] { dt::MouseUp(dst, {100, 100}); }}),
              DRAGDROP_S_CANCEL);
    EXPECT_EQ(target.log, (std::vector<std::string>{"enter:text", "leave"}));

    // Released over no target.
    target.log.clear();
    EXPECT_EQ(Drag(&data, &source, DROPEFFECT_COPY, &effect, {[&] { dt::MouseUp(src, {30, 30}); }}),
              DRAGDROP_S_CANCEL);
    EXPECT_TRUE(target.log.empty());
    EXPECT_EQ(data.refs, 1);
    RevokeDragDrop(dst);
}

TEST_F(DragDropTest, RegistryErrors)
{
    Target target;
    EXPECT_EQ(RegisterDragDrop(dst, nullptr), E_INVALIDARG);
    EXPECT_EQ(RegisterDragDrop(reinterpret_cast<HWND>(0x1234), &target), DRAGDROP_E_INVALIDHWND);
    ASSERT_EQ(RegisterDragDrop(dst, &target), S_OK);
    // A window holds one target at a time, and registering the same one again is refused too.
    EXPECT_EQ(RegisterDragDrop(dst, &target), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(RevokeDragDrop(dst), S_OK);
    EXPECT_EQ(RevokeDragDrop(dst), DRAGDROP_E_NOTREGISTERED);
    // Back to the test's own reference, so the refused registrations kept none.
    EXPECT_EQ(target.refs, 1);
    TextData data;
    Source source;
    EXPECT_EQ(DoDragDrop(nullptr, &source, DROPEFFECT_COPY, nullptr), E_INVALIDARG);
    DWORD e = 0;
    // The data and the effect pointer are valid here, so the missing source alone causes the
    // error.
    EXPECT_EQ(DoDragDrop(&data, nullptr, DROPEFFECT_COPY, &e), E_INVALIDARG);
}

} // namespace
