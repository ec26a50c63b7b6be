// The toolbar button objects as scripts use them before the main window
// places them: image files for the image and menu buttons (loaded, refused
// with the warning lines, the old image kept), the combo box's members
// that need its window, a label's width following its text, and the
// members each kind answers to.
#include "scriptobjects/ui/CXToolBarButton.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include "app/shared/OutputLines.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

using dispatch_calls::Bool;
using dispatch_calls::Call;
using dispatch_calls::Put;
using dispatch_calls::Str;

namespace {

namespace fs = std::filesystem;

// A 2 by 2 24-bit BMP: white top-left, the rest red.
const std::vector<unsigned char> kBmp = {
    'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,
    0,   0,   0,  0, 0, 0, 16, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // bottom row: red, red (blue, green, red order), padded
    0, 0, 255, 0, 0, 255, 0, 0,
    // top row: white, red
    255, 255, 255, 0, 0, 255, 0, 0};

// Buttons made here belong to no toolbar. Tests reach them through IDispatch, as a script would,
// and read the warnings that the output sink gathers in lines_.
class ToolBarButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name keeps the directories of different tests apart, and create_directories
        // accepts one that already exists.
        dir_ = fs::temp_directory_path() / ("toolbar-buttons-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        // The sink holds a pointer to this fixture, so TearDown has to take it out again before
        // the fixture is destroyed.
        SetOutputSink([this](const OutputRequest& r, WPARAM) { lines_.push_back(vesk::Utf16ToUtf8(r.text.View())); });
    }
    void TearDown() override
    {
        // Cleared first, so that nothing written while the buttons are released reaches lines_.
        SetOutputSink({});
        for (CXToolBarButton* b : made_) b->ExternalRelease();
        fs::remove_all(dir_);
    }
    // The fixture owns what it hands out: TearDown releases it, and a test must not. A null result
    // is passed on but not listed, since TearDown calls through each entry without checking.
    CXToolBarButton* Make(const char16_t* kind)
    {
        CXToolBarButton* b = CXToolBarButton::CreateOfKind(kind);
        if (b) made_.push_back(b);
        return b;
    }
    std::string File(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        const fs::path path = dir_ / name;
        // The stream is a temporary that ends with this statement, so the file is flushed and
        // closed before its path is used.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    // Joins the texts without a separator; the line ends in the expected strings are part of the
    // messages themselves.
    std::string Output() const
    {
        std::string all;
        for (const std::string& line : lines_) all += line;
        return all;
    }
    fs::path dir_;
    // Collects until it is cleared, so tests empty it right before the call whose output they
    // check.
    std::vector<std::string> lines_;
    std::vector<CXToolBarButton*> made_;
};

TEST_F(ToolBarButtonTest, AnImageButtonKeepsItsLastGoodImageAndWarnsAboutTheRest)
{
    const std::string good = File("good.bmp", kBmp);
    // A BMP's file header and info header take 54 bytes together, so 40 bytes end inside the
    // headers and hold no pixels.
    const std::string truncated = File("cut.bmp", std::vector<unsigned char>(kBmp.begin(), kBmp.begin() + 40));
    const std::string notImage = File("text.bmp", {'h', 'e', 'l', 'l', 'o', '\n'});
    // Never created, so the path names no file.
    const std::string missing = (dir_ / "missing.bmp").string();

    // Both kinds are held to the same texts, and the warning says ToolBarIconButton for the radio
    // kind too.
    for (const char16_t* kind : {u"icon", u"icon-radio"}) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(kind));
        CXToolBarButton* button = Make(kind);
        ASSERT_NE(button, nullptr);
        IDispatch* d = button->GetIDispatch(FALSE);
        lines_.clear();
        EXPECT_EQ(Put(d, u"imagePath", Str(vesk::Utf8ToUtf16(good))).hr, S_OK);
        EXPECT_EQ(Output(), "");
        // Without a first image the later comparisons with the loaded handle would prove nothing,
        // so the test stops here.
        ASSERT_NE(button->m_hImage, nullptr);
        HBITMAP loaded = button->m_hImage;
        EXPECT_EQ(vesk::Utf16ToUtf8(Call(d, u"imagePath").Text()), good);

        struct Case {
            std::string path;
            std::string line;
            // True where the file exists but is no usable bitmap: image and path then stay as they
            // were. False where the path names no file.
            bool kept;
        };
        // The order matters. The missing path drops the image, so it comes last; the two cases
        // before it compare against the handle loaded above.
        const std::vector<Case> cases{
            {truncated, "Warning: Bitmap at, \"" + truncated + "\" was not loaded", true},
            {notImage, "Warning: Bitmap at, \"" + notImage + "\" was not loaded", true},
            {missing, "Warning: Bitmap path, \"" + missing +
                          "\" is not a valid path for setting ToolBarIconButton.imagePath\r\n",
             false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            lines_.clear();
            // Never a script error.
            EXPECT_EQ(Put(d, u"imagePath", Str(vesk::Utf8ToUtf16(c.path))).hr, S_OK);
            // rfind with start 0 can match only at the beginning, so this is a "starts with" test.
            // The first two expected lines leave out how the message ends.
            EXPECT_EQ(Output().rfind(c.line, 0), 0u) << Output();
            if (c.kept) {
                EXPECT_EQ(button->m_hImage, loaded) << "the old image is kept";
                EXPECT_EQ(vesk::Utf16ToUtf8(Call(d, u"imagePath").Text()), good);
            } else {
                EXPECT_EQ(button->m_hImage, nullptr) << "a path that names nothing drops the image";
            }
        }
    }
}

// Unlike the icon kinds, a menu button stores the new path whatever the load gives, so afterwards
// its path and its image can belong to different files.
TEST_F(ToolBarButtonTest, AMenuButtonTakesItsImagePathEvenWhenTheFileDoesNotLoad)
{
    CXToolBarButton* menu = Make(u"menu");
    ASSERT_NE(menu, nullptr);
    IDispatch* d = menu->GetIDispatch(FALSE);
    const std::string good = File("good.bmp", kBmp);
    const std::string notImage = File("text.bmp", {'n', 'o'});
    Put(d, u"imagePath", Str(vesk::Utf8ToUtf16(good)));
    HBITMAP loaded = menu->m_hImage;
    // Needed for the comparison below, where two null handles would look like a kept image.
    ASSERT_NE(loaded, nullptr);
    lines_.clear();
    Put(d, u"imagePath", Str(vesk::Utf8ToUtf16(notImage)));
    EXPECT_EQ(Output(), "") << "a menu button's failed load is silent";
    EXPECT_EQ(menu->m_hImage, loaded);
    // The path now names text.bmp while the image is still the one from good.bmp.
    EXPECT_EQ(vesk::Utf16ToUtf8(Call(d, u"imagePath").Text()), notImage);
    EXPECT_EQ(Call(d, u"type").Text(), u"ToolBarMenuButton");
}

// The combo box has no window until a toolbar takes it. These members then write one line and
// answer false with S_OK, so a script carries on instead of stopping with an error.
TEST_F(ToolBarButtonTest, ACombosWindowMembersBeforeItIsPlacedSayWhyAndAnswerFalse)
{
    CXToolBarButton* combo = Make(u"combobox");
    ASSERT_NE(combo, nullptr);
    IDispatch* d = combo->GetIDispatch(FALSE);
    const std::string enableLine =
        "Method combobox button enable property cannot be set until the combobox has been added to a toolbar\r\n";
    const std::string editableLine =
        "Method combobox button editable property cannot be set until the combobox has been added to a toolbar\r\n";
    const std::string insertLine =
        "Method combobox button insert method cannot be called until the combobox has been added to a toolbar\r\n";
    struct Case {
        const char* what;
        // Kept as a function so that the call happens inside the loop, after lines_ has been
        // cleared, and not while the table is being built.
        std::function<dispatch_calls::Outcome()> call;
        std::string line;
    };
    // Reading and setting a property give the same line, although its wording speaks of setting.
    const std::vector<Case> cases{
        {"enable get", [&] { return Call(d, u"enable"); }, enableLine},
        {"enable set", [&] { return Put(d, u"enable", Bool(true)); }, enableLine},
        {"editable get", [&] { return Call(d, u"editable"); }, editableLine},
        {"editable set", [&] { return Put(d, u"editable", Bool(false)); }, editableLine},
        {"insert", [&] { return Call(d, u"insert", {Str(u"x")}); }, insertLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines_.clear();
        const dispatch_calls::Outcome out = c.call();
        EXPECT_EQ(out.hr, S_OK);
        EXPECT_FALSE(out.Bool());
        // Compared whole, so a second line or a repeated one would show.
        EXPECT_EQ(Output(), c.line);
    }
    // The members that need no window answer from what is stored.
    EXPECT_EQ(Call(d, u"index").Long(), -1);
    // The handlers are given and read back as plain text; nothing is called here.
    Put(d, u"onDropDownHandler", Str(u"Fill"));
    Put(d, u"onTextChangeHandler", Str(u"Typed"));
    Put(d, u"onItemChangeHandler", Str(u"Picked"));
    EXPECT_EQ(Call(d, u"onDropDownHandler").Text(), u"Fill");
    EXPECT_EQ(Call(d, u"onTextChangeHandler").Text(), u"Typed");
    EXPECT_EQ(Call(d, u"onItemChangeHandler").Text(), u"Picked");
    EXPECT_FALSE(Call(d, u"setActive").Bool());
}

TEST_F(ToolBarButtonTest, ALabelIsAsWideAsItsTextAndAnIconHasNoWidth)
{
    CXToolBarButton* label = Make(u"label");
    IDispatch* d = label->GetIDispatch(FALSE);
    Put(d, u"text", Str(u"Go"));
    const long shortWidth = Call(d, u"width").Long();
    Put(d, u"text", Str(u"Go somewhere far away"));
    const long longWidth = Call(d, u"width").Long();
    EXPECT_GT(shortWidth, 0);
    // The texts have 2 and 21 characters. Asking for more than three times the width leaves room
    // for letters of different widths.
    EXPECT_GT(longWidth, shortWidth * 3);
    // The width set afterwards stands.
    Put(d, u"width", dispatch_calls::Int(300));
    // A width given after the text replaces the measured one.
    EXPECT_EQ(Call(d, u"width").Long(), 300);

    IDispatch* icon = Make(u"icon")->GetIDispatch(FALSE);
    Put(icon, u"width", dispatch_calls::Int(40));
    // An icon button still answers 0 after 40 was put.
    EXPECT_EQ(Call(icon, u"width").Long(), 0);
    // The members of the command kinds, stored as given.
    Put(icon, u"description", Str(u"Runs it"));
    Put(icon, u"toolTipText", Str(u"Run"));
    Put(icon, u"runAsync", Bool(true));
    EXPECT_EQ(Call(icon, u"description").Text(), u"Runs it");
    EXPECT_EQ(Call(icon, u"toolTipText").Text(), u"Run");
    EXPECT_TRUE(Call(icon, u"runAsync").Bool());
    EXPECT_EQ(Call(icon, u"type").Text(), u"ToolBarIconButton");
}

} // namespace
