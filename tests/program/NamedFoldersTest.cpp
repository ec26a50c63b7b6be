// The places dialog of the View menu as a user drives it: a named directory
// chosen in its named-directories dialog becomes a place on top of the list,
// OK keeps it in the settings file, and the dialog shows it when reopened;
// a document set chosen from the document-set toolbar's list becomes a
// place the same way.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace progtest;

namespace {

class NamedFoldersTest : public ProgramTest {
protected:
    XWindow OpenPlaces()
    {
        EXPECT_TRUE(Key("alt+v"));
        EXPECT_TRUE(Key("g"));
        return WaitForWindowByTitle("^Manage Places$");
    }
    // Pixels of the selection's dark blue band in the upper left of the
    // dialog, where the list's first entry is.
    int HighlightPixels(const Image& image)
    {
        int n = 0;
        const Rect r = image.Clip({0, 0, image.Width() * 2 / 3, image.Height() / 3});
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                {
                const Rgb c = image.At(x, y);
                if (c.b > c.r + 50 && c.b > c.g + 50) ++n;
            }
        return n;
    }
};

// The texts the places update handler was called with, in the order its
// errors reached the output panel.
std::vector<std::string> UpdatesIn(const std::string& output)
{
    std::vector<std::string> updates;
    const std::regex line(R"(Script Error: PLACES \[([^\]]*)\])");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        updates.push_back((*it)[1].str());
    return updates;
}

} // namespace

TEST_F(NamedFoldersTest, ANamedDirectoryChosenThereBecomesTheCurrentPlaceAndIsKept)
{
    // The update handler shows what it was given as an error in the output.
    Program().AddTool("EventHandlers/Updates/onUpdateFindSearchPlaces.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  var parts = [];\n"
                      "  for (var i = 0; i < arguments.length; i++) parts.push(String(arguments[i]));\n"
                      "  throw new Error('PLACES [' + parts.join('|') + ']');\n"
                      "}\n"
                      "!!/script\n");
    // The document-set toolbar's script lists one set.
    Program().AddTool("Toolbars/DocumentSet/utilities.script",
                      "!!script\n"
                      "function GetListOfDocumentSets() { return Host.newList(['$Docs']); }\n"
                      "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_TRUE(main);
    SettleAfterStart(main);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);

    const XWindow places = OpenPlaces();
    ASSERT_TRUE(places) << "View/Manage Places... shows no dialog";
    // The list has the focus; the third button after it is "Named Directories...".
    ASSERT_TRUE(Key("Tab Tab Tab space"));
    const XWindow named = WaitForWindowByTitle("^Manage Named Directories$");
    ASSERT_TRUE(named);
    // The first row (sorted: "@Application"), then the default button.
    ASSERT_TRUE(Key("Down"));
    Program().SettledShot(named, "named-directories");
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Manage Named Directories$"));

    // Back in the list, then OK through the default button.
    FocusWindow(places);
    ASSERT_TRUE(Key("shift+Tab shift+Tab shift+Tab"));
    Program().SettledShot(places, "places-with-named-directory");
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Manage Places$"));

    ASSERT_TRUE(Program().WaitForFile(Program().SettingsFile(), "Place1=@Application"))
        << ReadFileText(Program().SettingsFile());
    const std::string settings = ReadFileText(Program().SettingsFile());
    EXPECT_NE(settings.find("[Search Places]"), std::string::npos);
    EXPECT_NE(settings.find("Count=1"), std::string::npos);
    EXPECT_NE(settings.find("Current=@Application"), std::string::npos);
    EXPECT_NE(settings.find("[Dialog:ManagePlaces]"), std::string::npos) << "the placement is kept too";

    // The new current place was announced once. The output panel lies just
    // above the status bar.
    std::vector<std::string> updates;
    WaitUntil([&] {
        updates = UpdatesIn(CopyTextOfEditAt(main, info->width / 3, info->height - 80));
        return !updates.empty();
    });
    EXPECT_EQ(updates, std::vector<std::string>{"@Application"});

    // Reopened, the place is there and selected.
    FocusWindow(main);
    const XWindow again = OpenPlaces();
    ASSERT_TRUE(again);
    const auto shot = Program().SettledShot(again, "places-reopened");
    ASSERT_TRUE(shot);
    EXPECT_GT(HighlightPixels(*shot), 100);
    // "Document Sets..." (the second button after the list) offers the
    // document-set toolbar's sets; the one chosen becomes a place on top,
    // and OK (from the list) makes it the current place.
    ASSERT_TRUE(Key("Tab Tab space"));
    const XWindow sets = WaitForWindowByTitle("^Document Sets$");
    ASSERT_TRUE(sets) << "Document Sets... shows no choice";
    Program().SettledShot(sets, "document-sets");
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Document Sets$"));
    FocusWindow(again);
    ASSERT_TRUE(Key("shift+Tab shift+Tab"));
    Program().SettledShot(again, "places-with-document-set");
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Manage Places$"));
    EXPECT_TRUE(Program().WaitForFile(Program().SettingsFile(), "Current=$Docs"))
        << ReadFileText(Program().SettingsFile());
    const std::string kept = ReadFileText(Program().SettingsFile());
    EXPECT_NE(kept.find("Place1=$Docs"), std::string::npos) << kept;
    EXPECT_NE(kept.find("Place2=@Application"), std::string::npos) << kept;
    FocusWindow(main);
    ExitThroughFileMenu();
}
