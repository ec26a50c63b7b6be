// The hyperlink row: its window follows the row's visibility, the pointer
// over the text shows the hover colour, and a click hands the link to the
// desktop's opener as one argument; a read-only link does neither.
#include "controls/optiontree/COptionTreeItemHyperLink.h"

#include "tests/controls/optiontree/OptionTreeSample.h"

#include "platform/display/HeadlessTest.h"
#include "platform/win/keyboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace dt = vesk::display::test;

TEST(OptionTreeHyperLinkTest, TheLinkFollowsItsRowAndOpensWithTheDesktopOpener)
{
    BYTE none[256] = {};
    ::SetKeyboardState(none);
    const auto dir = std::filesystem::temp_directory_path() / ("vesk-otree-link-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto opener = dir / "opener.sh", opened = dir / "opened.txt";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << "'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const char* before = std::getenv("VESK_OPEN_COMMAND");
    const std::string saved = before ? before : "";
    ::setenv("VESK_OPEN_COMMAND", opener.string().c_str(), 1);

    otsample::Sample s;
    ASSERT_TRUE(s.Build());
    auto* link = new COptionTreeItemHyperLink;
    link->SetLabelText(u"Home page");
    s.tree->InsertItem(s.advanced, link);
    const CString address(u"https://example.org/a b?c=1&d='x'");
    ASSERT_TRUE(link->CreateHyperLinkItem(OTREE_LINK_HOVERCOLOR | OTREE_LINK_VISITED, address, RGB(0, 0, 255),
                                          RGB(255, 0, 0), RGB(128, 0, 128)));
    EXPECT_FALSE(link->CreateHyperLinkItem(0, address, 0, 0, 0));
    s.tree->UpdateView();
    dt::PumpUntilIdle();
    // Hidden until its row is shown by an expansion; collapsing hides it.
    EXPECT_FALSE(link->IsWindowVisible());
    s.advanced->Expand(TRUE);
    s.tree->UpdateView();
    dt::PumpUntilIdle();
    EXPECT_TRUE(link->IsWindowVisible());
    s.advanced->Expand(FALSE);
    EXPECT_FALSE(link->IsWindowVisible());
    s.advanced->Expand(TRUE);
    // The other categories fold away so that the link's row shows.
    s.general->Expand(FALSE);
    s.indent->Expand(FALSE);
    s.tree->UpdateView();
    dt::PumpUntilIdle();
    ASSERT_TRUE(link->IsWindowVisible());

    const POINT onText = link->GetTextRect().CenterPoint();
    ASSERT_FALSE(link->GetTextRect().IsRectEmpty());
    EXPECT_EQ(link->GetShownColor(), RGB(0, 0, 255));
    dt::MouseMove(link->m_hWnd, onText);
    dt::PumpUntilIdle();
    EXPECT_TRUE(link->IsHovering());
    EXPECT_EQ(link->GetShownColor(), RGB(255, 0, 0));
    dt::Click(link->m_hWnd, onText);
    ASSERT_TRUE(dt::PumpUntil([&] { return std::filesystem::exists(opened) && std::filesystem::file_size(opened) > 0; }));
    std::stringstream got;
    got << std::ifstream(opened).rdbuf();
    EXPECT_EQ(got.str(), vesk::Utf16ToUtf8(address.View()));
    EXPECT_TRUE(link->IsVisited());
    // Away from the text the hover ends (the timer notices).
    dt::MouseMove(s.List(), POINT{5, 5});
    EXPECT_TRUE(dt::PumpUntil([&] { return !link->IsHovering(); }, 2000));
    EXPECT_EQ(link->GetShownColor(), RGB(128, 0, 128));

    // Read-only: no hover colour and nothing opened.
    std::filesystem::remove(opened);
    link->SetItemReadOnly(TRUE);
    dt::MouseMove(link->m_hWnd, onText);
    dt::Click(link->m_hWnd, onText);
    dt::PumpUntilIdle();
    EXPECT_FALSE(link->IsHovering());
    EXPECT_EQ(link->GetShownColor(), ::GetSysColor(COLOR_GRAYTEXT));
    EXPECT_FALSE(std::filesystem::exists(opened));

    if (before) ::setenv("VESK_OPEN_COMMAND", saved.c_str(), 1);
    else ::unsetenv("VESK_OPEN_COMMAND");
    std::filesystem::remove_all(dir);
}

} // namespace
