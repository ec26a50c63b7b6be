// A table paints in the colour scheme's colours, and takes the new ones
// when the scheme changes while it is shown.
#include "scriptobjects/ui/CSchemeFollowers.h"
#include "tests/scriptobjects/ui/TreeTableFixture.h"

#include "controls/ControlServices.h"

using namespace treetable_test;

namespace {

COLORREF g_text = RGB(10, 20, 30);
COLORREF g_back = RGB(250, 240, 200);

class SchemeFollowers : public TreeTableFixture {
protected:
    void SetUp() override
    {
        saved = TheControlServices();
        TheControlServices().plainTextColor = [] { return g_text; };
        TheControlServices().backgroundColor = [] { return g_back; };
        TreeTableFixture::SetUp();
    }
    void TearDown() override
    {
        TreeTableFixture::TearDown();
        TheControlServices() = saved;
    }
    ControlServices saved;
};

TEST_F(SchemeFollowers, ATableTakesTheSchemesColoursAndTheirChanges)
{
    EXPECT_EQ(table->GetTextBkColor(), g_back);
    EXPECT_EQ(table->GetBkColor(), g_back);
    EXPECT_EQ(table->GetTextColor(), g_text);
    g_back = RGB(0, 0, 128);
    g_text = RGB(255, 255, 0);
    CSchemeFollowers::Notify(WM_SYSCOLORCHANGE);
    EXPECT_EQ(table->GetTextBkColor(), RGB(0, 0, 128));
    EXPECT_EQ(table->GetTextColor(), RGB(255, 255, 0));
    // A table that has gone is no longer told.
    table->ExternalRelease();
    table = nullptr;
    CSchemeFollowers::Notify(WM_SYSCOLORCHANGE);
}

} // namespace
