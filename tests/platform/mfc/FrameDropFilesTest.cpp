// Files dropped on a frame window: the frame comes to the front and the
// application opens every dropped file in the order of the drop.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/win/shellapi.h"

#include <string>
#include <vector>

using namespace fwtest;
namespace ht = vesk::display::test;

namespace {

class COpeningApp : public CTestApp {
public:
    std::vector<std::u16string> opened;
    CDocument* OpenDocumentFile(LPCTSTR name) override
    {
        opened.emplace_back(name);
        return nullptr;  // a failed open must not stop the files after it
    }
};

TEST(FrameDropFiles, EveryDroppedFileOpensInOrderAndTheFrameBecomesActive)
{
    COpeningApp app;
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, u"drop", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200)));
    frame->DragAcceptFiles(TRUE);
    auto* other = new CFrameWnd;
    ASSERT_TRUE(other->Create(nullptr, u"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(320, 0, 600, 200)));
    other->SetActiveWindow();
    ht::PumpUntilIdle();
    ASSERT_EQ(::GetActiveWindow(), other->m_hWnd);

    // A long name is read whole, not cut at a fixed buffer size.
    const std::u16string longName = u"/work/" + std::u16string(400, u'x') + u".txt";
    const std::vector<std::u16string> names{u"/work/b.txt", u"/work/a \u00e9.txt", longName};
    HDROP drop = vesk::MakeDropFiles(names, POINT{10, 10}, false);
    ASSERT_NE(drop, nullptr);
    ASSERT_TRUE(::PostMessage(frame->m_hWnd, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0));
    ht::PumpUntilIdle();

    EXPECT_EQ(app.opened, names);
    EXPECT_EQ(::GetActiveWindow(), frame->m_hWnd);
    // The block is freed by the frame; the leak checker reports it otherwise.
    other->DestroyWindow();
    frame->DestroyWindow();
}

} // namespace
