// The workspace state over a small MDI program (a flat toolbar, documents
// with paths, child frames split in two columns): the image of a fixed
// state byte for byte, file and registry round trips that bring back the
// main window, the child frames in Z order and the splitter sizes, a save
// the user cancels, and damaged images that change nothing.
#include "framework/customize/COXChildFrameState.h"
#include "framework/customize/COXSplitterColRowState.h"
#include "framework/customize/COXWorkspaceState.h"

#include "platform/base/registry.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CDockState.h"
#include "platform/mfc/CSplitterWnd.h"
#include "platform/mfc/CDockBar.h"
#include "platform/mfc/CToolBar.h"
#include "platform/mfc/afxwin.h"
#include "platform/win/commctrl/toolbar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;
using Bytes = std::vector<BYTE>;

// SaveModified answers from a flag here, because the stock CDocument version asks about a modified
// document in a message box that a headless run could not answer.
class CWsDoc : public CDocument {
    DECLARE_DYNCREATE(CWsDoc)
public:
    // Static, so one value serves all documents and outlives a test; TearDown sets it back to
    // false to keep a refusal out of the next test.
    static inline bool refuseSave = false;
    BOOL SaveModified() override { return refuseSave ? FALSE : TRUE; }
};
IMPLEMENT_DYNCREATE(CWsDoc, CDocument)

class CWsView : public CView {
    DECLARE_DYNCREATE(CWsView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CWsView, CView)

// A child frame split into two columns of views.
class CWsSplitChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(CWsSplitChild)
public:
    CSplitterWnd splitter;
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override
    {
        // The chain stops at the first failure and returns FALSE, which makes the frame's creation
        // fail. CreateStatic must come first, since CreateView fills cells of an existing grid.
        // Passing pContext on attaches both views to the document being opened, so either pane
        // leads back to it.
        return splitter.CreateStatic(this, 1, 2) &&
               splitter.CreateView(0, 0, RUNTIME_CLASS(CWsView), CSize(100, 100), pContext) &&
               splitter.CreateView(0, 1, RUNTIME_CLASS(CWsView), CSize(100, 100), pContext);
    }
};
IMPLEMENT_DYNCREATE(CWsSplitChild, CMDIChildWnd)

// Counts the objects made of it: loading must never make one.
class CWsForeign : public CObject {
    // Registers the class by name, so an archive naming it resolves to a real class. The loader
    // then has to refuse it for its type, not for being unknown.
    DECLARE_SERIAL(CWsForeign)
public:
    static inline int made = 0;
    CWsForeign() { ++made; }
};
IMPLEMENT_SERIAL(CWsForeign, CObject, 0)

// Sets what a fixed image needs.
struct FixedState : COXWorkspaceState {
    using COXWorkspaceState::m_mainPlacement;
    using COXWorkspaceState::m_nScreenHeight;
    using COXWorkspaceState::m_nScreenWidth;
    using COXWorkspaceState::m_pChildFrames;
    using COXWorkspaceState::m_pSplitterPanes;
};
// Declares no runtime class of its own, so it is archived under the name COXChildFrameState, which
// is what the expected image spells out.
struct FixedChild : COXChildFrameState {
    FixedChild()
    {
        m_placement.showCmd = SW_SHOWNORMAL;
        m_placement.rcNormalPosition = RECT{1, 2, 301, 202};
        m_sPathName = u"a.txt";
        m_sDocClassName = u"D";
        m_sFrameClassName = u"F";
        m_sViewClassName = u"V";
        m_pSplitterPanes->Add(new COXSplitterColRowState(FALSE, 1, 120, 10));
    }
};

// The archive's little-endian values, to spell an image out.
struct Image {
    Bytes b;
    Image& u16(unsigned v) { return put(v, 2); }
    Image& i32(long long v) { return put(static_cast<unsigned long long>(v), 4); }
    // Appends the low n bytes of v, lowest first: put(0x1234FEDC, 4) gives DC FE 34 12. A negative
    // number passed through i32 is sign-extended first, so -1 gives FF FF FF FF.
    Image& put(unsigned long long v, int n)
    {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
        return *this;
    }
    // The header of an object whose class the archive meets for the first time: the tag FFFF, the
    // schema, the name's length, then the name in single-byte characters with no terminator. The
    // object's data follows directly.
    Image& newClass(unsigned schema, const std::string& name)
    {
        u16(0xFFFF).u16(schema).u16(static_cast<unsigned>(name.size()));
        b.insert(b.end(), name.begin(), name.end());
        return *this;
    }
    // An archived UTF-16 string: the marker bytes FF FE FF, a count of code units, then the units.
    // The count takes one byte here, which suits lengths up to 254. For example, "a.txt" gives FF
    // FE FF 05 and ten bytes of text.
    Image& wide(const std::u16string& s)
    {
        u16(0xFEFF).put(0xFF, 1).put(s.size(), 1);
        for (char16_t c : s) u16(c);
        return *this;
    }
    // The eight values of v are the minimised position, the maximised position, and the normal
    // rectangle as left, top, right, bottom.
    Image& placement(unsigned show, std::vector<int> v)
    {
        i32(0).i32(show);
        for (int x : v) i32(x);
        return *this;
    }
};

Bytes ToBytes(const CByteArray& a) { return Bytes(a.GetData(), a.GetData() + a.GetSize()); }
BOOL LoadBytes(COXWorkspaceState& state, const Bytes& b)
{
    CByteArray a;
    a.SetSize(static_cast<INT_PTR>(b.size()));
    // An empty vector may hand out a null pointer, which memcpy must not be given, so the state
    // then just sees an array of size zero.
    if (!b.empty()) std::memcpy(a.GetData(), b.data(), b.size());
    return state.LoadFromBinary(a);
}
// The tests compare whole states through their images, which covers each stored field without
// needing an accessor for it.
Bytes ImageOf(COXWorkspaceState& state)
{
    CByteArray a;
    EXPECT_TRUE(state.StoreToBinary(a));
    return ToBytes(a);
}

TEST(WorkspaceStateImage, AFixedStateIsWrittenByteForByteAndReadBack)
{
    FixedState state;
    state.m_nScreenWidth = 1024;
    state.m_nScreenHeight = 768;
    state.m_mainPlacement.showCmd = SW_SHOWMAXIMIZED;
    state.m_mainPlacement.ptMinPosition = POINT{-1, -1};
    state.m_mainPlacement.ptMaxPosition = POINT{-1, -1};
    state.m_mainPlacement.rcNormalPosition = RECT{10, 20, 610, 420};
    state.m_pChildFrames->Add(new FixedChild);
    state.m_pSplitterPanes->Add(new COXSplitterColRowState(TRUE, 0, 55, 5));

    Image want;
    // The magic, the version and the screen size open the image. The damaged cases in the next
    // test rely on this: byte 0 belongs to the magic and byte 4 is the low byte of the version.
    want.i32(0x1234FEDC).i32(1).i32(1024).i32(768).i32(1);
    want.placement(SW_SHOWMAXIMIZED, {-1, -1, -1, -1, 10, 20, 610, 420});
    // The archive numbers classes and objects from 1 in one shared sequence, in the order they are
    // first written. The notes at the line ends keep that count because later tags refer back to
    // it: one more object early in the image shifts the indices after it.
    want.i32(1).newClass(0, "CDockState").u16(1).i32(0).i32(0).u16(0); // classes 1, object 2
    want.i32(1).i32(1);
    want.newClass(0, "CObArray").u16(1);                               // class 3, object 4
    want.newClass(1, "COXChildFrameState");                            // class 5, object 6
    want.placement(SW_SHOWNORMAL, {0, 0, 0, 0, 1, 2, 301, 202});
    want.wide(u"a.txt").wide(u"D").wide(u"F").wide(u"V").i32(1);
    // A class already met is written as 0x8000 plus its index, with no name or schema: 0x8003 is
    // class 3, CObArray. The 1 after it is the element count.
    want.u16(0x8003).u16(1);                                           // object 7
    want.newClass(1, "COXSplitterColRowState").i32(0).i32(1).i32(120).i32(10); // class 8, object 9
    want.i32(1);
    // Objects 10 and 11, the outer array and its element, both of known classes. After the count
    // of one this is 22 bytes, three 16-bit and four 32-bit values, and the next test counts back
    // from the end by this layout.
    want.u16(0x8003).u16(1).u16(0x8008).i32(1).i32(0).i32(55).i32(5);
    EXPECT_EQ(ImageOf(state), want.b);

    COXWorkspaceState back;
    ASSERT_TRUE(LoadBytes(back, want.b));
    EXPECT_EQ(back.GetVersion(), 1);
    EXPECT_EQ(back.GetScreenSize().cx, 1024);
    EXPECT_EQ(back.GetMainPlacement().rcNormalPosition.right, 610);
    ASSERT_EQ(back.GetChildFrames().GetSize(), 1);
    const auto* child = static_cast<const COXChildFrameState*>(back.GetChildFrames().GetAt(0));
    EXPECT_EQ(child->GetPathName(), CString(u"a.txt"));
    EXPECT_EQ(child->GetViewClassName(), CString(u"V"));
    ASSERT_EQ(child->GetSplitterPanes().GetSize(), 1);
    EXPECT_EQ(static_cast<const COXSplitterColRowState*>(child->GetSplitterPanes().GetAt(0))->m_nIdealSize, 120);
    // Writing the loaded state again also checks fields not read above, such as the minimised and
    // maximised positions.
    EXPECT_EQ(ImageOf(back), want.b);
}

TEST(WorkspaceStateImage, DamagedImagesAreRefusedAndChangeNothing)
{
    FixedState source;
    source.m_nScreenWidth = 800;
    source.m_pChildFrames->Add(new FixedChild);
    source.m_pSplitterPanes->Add(new COXSplitterColRowState(TRUE, 0, 55, 5));
    const Bytes good = ImageOf(source);

    // Overwrites bytes starting the given distance past the end of the name. For CDockState that
    // skips ten bytes, one 16-bit and two 32-bit values, to reach the 16-bit bar count. FFFF there
    // says a 32-bit count follows, so the six new bytes claim 0x7FFFFFFF bars.
    auto patched = [&](const std::string& find, size_t after, std::vector<BYTE> with) {
        Bytes b = good;
        const auto at = std::search(b.begin(), b.end(), find.begin(), find.end());
        EXPECT_NE(at, b.end()) << find;
        std::copy(with.begin(), with.end(), at + static_cast<long>(find.size() + after));
        return b;
    };
    // The schema and the name's length, two bytes each, stand right before the name, so the
    // schema's low byte is four bytes before the match.
    auto schemaOf = [&](const std::string& name, unsigned schema) {
        Bytes b = good;
        const auto at = std::search(b.begin(), b.end(), name.begin(), name.end());
        *(at - 4) = static_cast<BYTE>(schema);
        return b;
    };
    FixedState foreign; // a registered class where a child frame belongs
    foreign.m_pChildFrames->Add(new CWsForeign);
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The splitter case claims 0xFFFE elements, the largest count that fits in 16 bits without the
    // FFFF escape, while the image holds data for one.
    std::vector<Case> cases = {
        {"wrong magic", [&] { Bytes b = good; b[0] ^= 1; return b; }()},
        {"version 2", [&] { Bytes b = good; b[4] = 2; return b; }()},
        {"child frame schema 2", schemaOf("COXChildFrameState", 2)},
        {"splitter schema 2", schemaOf("COXSplitterColRowState", 2)},
        {"foreign class", ImageOf(foreign)},
        {"absurd bar count", patched("CDockState", 10, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"absurd splitter count", [&] { Bytes b = good; b[b.size() - 20] = 0xFE; b[b.size() - 19] = 0xFF; return b; }()},
        {"empty", {}},
    };
    // The last array's count of one stands before its element's tag and body.
    ASSERT_EQ(good[good.size() - 20], 1);
    // This is the low byte of the tag 0x8008. If the record's size changes, these checks fail
    // instead of letting the splitter case damage some other field.
    ASSERT_EQ(good[good.size() - 18], 0x08);
    // Takes each proper prefix, from no bytes to all but the last, so the image is cut inside
    // fields as well as between them.
    for (size_t cut = 0; cut < good.size(); ++cut)
        cases.push_back({"cut", Bytes(good.begin(), good.begin() + static_cast<long>(cut))});

    // One state, already holding the good image, serves all cases, so a refused load that cleared
    // or half filled it shows up as a changed image.
    COXWorkspaceState state;
    ASSERT_TRUE(LoadBytes(state, good));
    // Building the foreign state above made one object, so the count restarts here. Anything but
    // zero at the end means loading constructed the object before checking its class.
    CWsForeign::made = 0;
    for (const Case& c : cases) {
        EXPECT_FALSE(LoadBytes(state, c.bytes)) << c.what << " " << c.bytes.size();
        EXPECT_EQ(ImageOf(state), good) << c.what << " " << c.bytes.size();
    }
    EXPECT_EQ(CWsForeign::made, 0);
}

// The program: a main MDI frame with a flat toolbar and documents shown in
// split child frames; the application keeps its settings under a registry key.
class WorkspaceStateTest : public ::testing::Test {
protected:
    static constexpr UINT kBarId = 0xE800;
    void SetUp() override
    {
        ::InitCommonControls();
        app_ = new CWinApp(u"WorkspaceSample");
        app_->SetRegistryKey(u"VeskWorkspaceSample");
        ::RegDeleteTree(HKEY_CURRENT_USER, u"Software\\VeskWorkspaceSample");
        template_ = new CMultiDocTemplate(0, RUNTIME_CLASS(CWsDoc), RUNTIME_CLASS(CWsSplitChild), RUNTIME_CLASS(CWsView));
        // The application owns the template from here on, so the fixture does not delete it.
        app_->AddDocTemplate(template_);
        frame_ = new CMDIFrameWnd;
        ASSERT_TRUE(frame_->Create(nullptr, u"Workspace sample", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 700)));
        app_->m_pMainWnd = frame_;
        // Sets up the frame's dock bars, so it has to come before DockControlBar.
        frame_->EnableDocking(CBRS_ALIGN_ANY);
        ASSERT_TRUE(bar_.Create(frame_, WS_CHILD | WS_VISIBLE | CBRS_TOP, kBarId));
        static const UINT buttons[] = {0x7401, 0x7402};
        bar_.SetButtons(buttons, 2);
        // Create was not given the flat style, so it is added afterwards; the round trip checks
        // that it survives redocking.
        bar_.ModifyStyle(0, TBSTYLE_FLAT);
        bar_.EnableDocking(CBRS_ALIGN_ANY);
        frame_->DockControlBar(&bar_);
        frame_->ShowWindow(SW_SHOW);
        frame_->RecalcLayout();
        // The process id keeps test runs going on at the same time out of each other's files.
        dir_ = std::filesystem::temp_directory_path() / ("vesk-workspace-" + std::to_string(::GetCurrentProcessId()));
        std::filesystem::create_directories(dir_);
        dt::PumpUntilIdle();
    }
    // Documents go first, then the frame, then the application that owns the template. An MFC
    // frame deletes itself once its window is destroyed, so there is no delete for it and the main
    // window pointer is cleared.
    void TearDown() override
    {
        CWsDoc::refuseSave = false;
        if (app_) app_->CloseAllDocuments(TRUE);
        if (frame_ && ::IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
        app_->m_pMainWnd = nullptr;
        dt::PumpUntilIdle();
        CWnd::DeleteTempMap();
        ::RegDeleteTree(HKEY_CURRENT_USER, u"Software\\VeskWorkspaceSample");
        delete app_;
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Creates or overwrites the file, because opening a document needs it on disk. A test that
    // wants a missing file has to remove it again or change the returned name.
    CString PathOf(const char* name)
    {
        const auto path = dir_ / name;
        std::ofstream(path) << "text";
        return CString(path.u16string().c_str());
    }
    CWsSplitChild* Open(const char* name, CRect placed, int firstColumn)
    {
        CDocument* doc = template_->OpenDocumentFile(PathOf(name));
        EXPECT_NE(doc, nullptr);
        POSITION pos = doc->GetFirstViewPosition();
        auto* child = static_cast<CWsSplitChild*>(doc->GetNextView(pos)->GetParentFrame());
        child->MoveWindow(placed);
        // SetColumnInfo records the wanted width; RecalcLayout turns it into the current width
        // that Children reads back.
        child->splitter.SetColumnInfo(0, firstColumn, 10);
        child->splitter.RecalcLayout();
        return child;
    }
    static CDocument* DocOf(CWsSplitChild* child)
    {
        return static_cast<CView*>(child->splitter.GetPane(0, 0))->GetDocument();
    }
    // The child frames from the top of the Z order, as document name and
    // first column width.
    std::vector<std::pair<std::string, int>> Children()
    {
        std::vector<std::pair<std::string, int>> out;
        // GW_CHILD gives the topmost window and GW_HWNDNEXT the one below it. FromHandlePermanent
        // makes no temporary wrapper, and a window that is not a CWsSplitChild comes out null and
        // is skipped.
        for (HWND w = ::GetWindow(frame_->m_hWndMDIClient, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
            auto* child = DYNAMIC_DOWNCAST(CWsSplitChild, CWnd::FromHandlePermanent(w));
            if (!child) continue;
            int cur = 0, min = 0;
            child->splitter.GetColumnInfo(0, cur, min);
            const CString path = DocOf(child)->GetPathName();
            out.emplace_back(std::filesystem::path(std::u16string(static_cast<LPCTSTR>(path))).filename().string(), cur);
        }
        return out;
    }
    CRect MainNormal()
    {
        WINDOWPLACEMENT p{};
        p.length = sizeof(WINDOWPLACEMENT);
        frame_->GetWindowPlacement(&p);
        return CRect(p.rcNormalPosition);
    }

    CWinApp* app_ = nullptr;
    CMultiDocTemplate* template_ = nullptr;
    CMDIFrameWnd* frame_ = nullptr;
    CToolBar bar_;
    std::filesystem::path dir_;
};

TEST_F(WorkspaceStateTest, FileAndRegistryRoundTripsRestoreTheWorkspace)
{
    struct Way {
        const char* name;
        std::function<BOOL(COXWorkspaceState&)> store;
        std::function<BOOL(COXWorkspaceState&)> load;
    };
    const CString file = PathOf("layout.wks");
    const std::vector<Way> ways = {
        {"file", [&](COXWorkspaceState& s) { return s.StoreToFile(file); },
         [&](COXWorkspaceState& s) { return s.LoadFromFile(file); }},
        {"registry", [](COXWorkspaceState& s) { return s.StoreToRegistry(); },
         [](COXWorkspaceState& s) { return s.LoadFromRegistry(); }},
    };
    // Both ways run in one program, so each pass closes its documents at the end; leftovers would
    // break the next pass's first comparison.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        frame_->MoveWindow(CRect(30, 40, 830, 640));
        Open("first.txt", CRect(0, 0, 400, 300), 90);
        Open("second.txt", CRect(50, 50, 450, 350), 140); // on top
        dt::PumpUntilIdle();
        const auto before = Children();
        ASSERT_EQ(before, (std::vector<std::pair<std::string, int>>{{"second.txt", 140}, {"first.txt", 90}}));
        COXWorkspaceState saved;
        ASSERT_TRUE(way.store(saved));
        EXPECT_EQ(saved.GetChildFrames().GetSize(), 2);

        // Everything moved and closed, then restored.
        app_->CloseAllDocuments(FALSE);
        // The frame's place and size and the bar's side now differ from what was stored, so a load
        // that applies nothing cannot pass.
        frame_->MoveWindow(CRect(5, 5, 505, 405));
        frame_->DockControlBar(&bar_, AFX_IDW_DOCKBAR_LEFT);
        frame_->RecalcLayout();
        dt::PumpUntilIdle();
        ASSERT_TRUE(Children().empty());
        COXWorkspaceState restored;
        ASSERT_TRUE(way.load(restored));
        dt::PumpUntilIdle();
        EXPECT_EQ(MainNormal(), CRect(30, 40, 830, 640));
        EXPECT_EQ(Children(), before);
        ASSERT_NE(bar_.m_pDockBar, nullptr);
        EXPECT_EQ(bar_.m_pDockBar->GetDlgCtrlID(), static_cast<int>(AFX_IDW_DOCKBAR_TOP)) << "the bar docks where it was";
        EXPECT_TRUE(bar_.GetStyle() & TBSTYLE_FLAT) << "the toolbar stays flat";
        EXPECT_EQ(frame_->GetControlBar(kBarId), &bar_);
        app_->CloseAllDocuments(FALSE);
        dt::PumpUntilIdle();
    }

    // A damaged file is refused with nothing applied.
    std::ofstream(std::filesystem::path(std::u16string(static_cast<LPCTSTR>(file))), std::ios::binary) << "junk";
    COXWorkspaceState state;
    EXPECT_FALSE(state.LoadFromFile(file));
    // PathOf creates a file named "missing", but the path with the suffix added names a file that
    // was not written.
    EXPECT_FALSE(state.LoadFromFile(PathOf("missing") + u".none"));
    dt::PumpUntilIdle();
    EXPECT_TRUE(Children().empty());
    EXPECT_EQ(MainNormal(), CRect(30, 40, 830, 640));
}

TEST_F(WorkspaceStateTest, ACancelledSaveStoresNothingAndKeepsTheDocumentsModified)
{
    CDocument* doc = DocOf(Open("first.txt", CRect(0, 0, 400, 300), 90));
    doc->SetModifiedFlag(TRUE);
    CWsDoc::refuseSave = true;
    const CString file = PathOf("cancelled.wks");
    // PathOf has just created this file, so it is removed for its absence later to show that the
    // refused store wrote nothing.
    std::filesystem::remove(std::filesystem::path(std::u16string(static_cast<LPCTSTR>(file))));
    COXWorkspaceState state;
    EXPECT_FALSE(state.StoreToFile(file));
    EXPECT_FALSE(state.StoreToRegistry());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(std::u16string(static_cast<LPCTSTR>(file)))));
    // A read of nothing stored makes no keys on its way.
    HKEY software = nullptr;
    // Opens the parent key, or creates it if needed, so the later open can fail only below it.
    ASSERT_EQ(::RegCreateKeyEx(HKEY_CURRENT_USER, u"Software", 0, nullptr, 0, KEY_READ, nullptr, &software, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(software);
    EXPECT_FALSE(state.LoadFromRegistry(nullptr, nullptr, nullptr, HKEY_CURRENT_USER, FALSE));
    HKEY made = nullptr;
    // SetUp deleted this key, so its absence covers both the refused store and the load that found
    // nothing.
    EXPECT_NE(::RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\VeskWorkspaceSample", 0, KEY_READ, &made), ERROR_SUCCESS);
    if (made) ::RegCloseKey(made);

    // Saved: every document counts as saved and the workspace is stored.
    CWsDoc::refuseSave = false;
    EXPECT_TRUE(state.StoreToRegistry());
    // SaveModified leaves the modified flag alone here, so it is the store that clears it.
    EXPECT_FALSE(doc->IsModified());
    COXWorkspaceState back;
    EXPECT_TRUE(back.LoadFromRegistry(nullptr, nullptr, nullptr, HKEY_CURRENT_USER, FALSE));
    EXPECT_EQ(back.GetChildFrames().GetSize(), 1);
}

} // namespace
