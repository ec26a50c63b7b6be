// The file prompts of the option tree: the filter list, the pieces of a
// chosen path, the names of a multiple selection, and a path longer than the
// old fixed buffers chosen in the real dialog.
#include "controls/optiontree/COptionTreeFileDlg.h"

#include "tests/controls/ModalStep.h"

#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;

// Turns the text into UTF-8 so that a failed comparison prints it readably.
std::string U8(const CString& s)
{
    return vesk::Utf16ToUtf8(s.View());
}

TEST(OptionTreeFileDlgTest, TheFilterBecomesPairsAndThePathComesApart)
{
    COptionTreeFileDlg dlg(TRUE, u"txt", nullptr, OFN_HIDEREADONLY, u"Text files|*.txt|All files|*.*|", nullptr);
    const std::u16string list = dlg.GetFilterList();
    // The length is given because the text has zeros inside and would otherwise end at the first
    // one: 11 + 6 + 10 + 4 units for the four strings with their zeros, plus one closing zero,
    // make 32.
    EXPECT_EQ(list, std::u16string(u"Text files\0*.txt\0All files\0*.*\0\0", 32));
    // This flag was not passed in; the dialog adds it and still keeps the caller's own flags.
    EXPECT_TRUE(dlg.GetOFN().Flags & OFN_EXPLORER);
    EXPECT_TRUE(dlg.GetOFN().Flags & OFN_HIDEREADONLY);

    // Only the last dot splits off the extension, so archive.tar.gz has the title archive.tar.
    // Both kinds of slash end the folder part, which keeps its closing slash, and a bare name has
    // an empty folder.
    struct Case {
        const char16_t* path;
        const char* name;
        const char* title;
        const char* ext;
        const char* dir;
    } cases[] = {
        {u"/home/dev/name.ext", "name.ext", "name", "ext", "/home/dev/"},
        {u"/home/dev/archive.tar.gz", "archive.tar.gz", "archive.tar", "gz", "/home/dev/"},
        {u"/home/dev/Makefile", "Makefile", "Makefile", "", "/home/dev/"},
        {u"C:\\dir\\name.ext", "name.ext", "name", "ext", "C:\\dir\\"},
        {u"plain", "plain", "plain", "", ""},
    };
    for (const Case& c : cases) {
        dlg.SetResult(c.path);
        EXPECT_EQ(U8(dlg.GetPathName()), vesk::Utf16ToUtf8(c.path));
        EXPECT_EQ(U8(dlg.GetFileName()), c.name);
        EXPECT_EQ(U8(dlg.GetFileTitle()), c.title);
        EXPECT_EQ(U8(dlg.GetFileExt()), c.ext);
        EXPECT_EQ(U8(dlg.GetFileDir()), c.dir);
        // Empty even for the path that starts with C:, whose drive stays in the folder part.
        EXPECT_EQ(U8(dlg.GetFileDrive()), "");
    }
    // With no result set, the pieces are empty and the start position is null, so a loop over the
    // names does not run at all.
    COptionTreeFileDlg empty;
    EXPECT_EQ(U8(empty.GetPathName()), "");
    EXPECT_EQ(U8(empty.GetFileDir()), "");
    EXPECT_EQ(empty.GetStartPosition(), nullptr);
}

TEST(OptionTreeFileDlgTest, AMultipleSelectionNamesEachFileInItsFolder)
{
    // A multiple selection arrives as the folder, a zero, then each name with its zero. A folder
    // that already ends in a slash gets no second one, a lone full path is taken as it is, and a
    // space does not separate names.
    struct Case {
        DWORD flags;
        std::u16string buffer;
        std::vector<std::string> paths;
    } cases[] = {
        {OFN_ALLOWMULTISELECT, std::u16string(u"/dir\0a.txt\0b.txt\0", 17), {"/dir/a.txt", "/dir/b.txt"}},
        {OFN_ALLOWMULTISELECT, std::u16string(u"/dir/\0a.txt\0", 12), {"/dir/a.txt"}},
        {OFN_ALLOWMULTISELECT, std::u16string(u"/dir/only.txt\0", 14), {"/dir/only.txt"}},
        {0, std::u16string(u"/dir/one two.txt\0", 17), {"/dir/one two.txt"}},
    };
    for (const Case& c : cases) {
        COptionTreeFileDlg dlg(TRUE, nullptr, nullptr, c.flags, nullptr, nullptr);
        dlg.SetResult(c.buffer);
        std::vector<std::string> got;
        // GetNextPathName moves the position on and sets it to null after the last name. The limit
        // of 10 keeps a position that never ends from hanging the test.
        for (void* at = dlg.GetStartPosition(); at && got.size() < 10;) got.push_back(U8(dlg.GetNextPathName(at)));
        EXPECT_EQ(got, c.paths);
    }
    // Hundreds of names: nothing is cut.
    std::u16string many = u"/a/folder";
    // The zero is pushed by itself because appending a literal stops at its first zero.
    many.push_back(u'\0');
    for (int i = 0; i < 400; ++i) {
        many += u"file-number-" + vesk::Utf8ToUtf16(std::to_string(i)) + u".txt";
        many.push_back(u'\0');
    }
    COptionTreeFileDlg dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT, nullptr, nullptr);
    dlg.SetResult(many);
    int count = 0;
    std::string last;
    for (void* at = dlg.GetStartPosition(); at; ++count) last = U8(dlg.GetNextPathName(at));
    EXPECT_EQ(count, 400);
    EXPECT_EQ(last, "/a/folder/file-number-399.txt");
}

TEST(OptionTreeFileDlgTest, APathLongerThanTheOldBuffersComesBackWhole)
{
    const HWND owner = ::CreateWindow(u"STATIC", u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 600, 400,
                                      nullptr, nullptr, nullptr, nullptr);
    dt::PumpUntilIdle();
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "vesk-otree-file";
    // Six levels of 50 letters and a slash come to 306 characters before the file name, while each
    // single name stays short enough for the file system.
    for (int i = 0; i < 6; ++i) dir /= std::string(50, static_cast<char>('a' + i));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / (std::string(40, 'z') + ".txt");
    // OFN_FILEMUSTEXIST needs a real file. The temporary stream closes at the end of this
    // statement, so the file is complete before the dialog opens.
    std::ofstream(file) << "x";
    ASSERT_GT(file.string().size(), 300u);

    COptionTreeFileDlg dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, u"All files|*.*|", CWnd::FromHandle(owner));
    // DoModal blocks until the dialog ends, so the step that fills in the name and confirms is
    // armed first. The dialog is recognised by cmb13, its file name box.
    modal_step::WhenUp(
        [] {
            const HWND active = ::GetActiveWindow();
            return active && ::GetDlgItem(active, cmb13) ? active : nullptr;
        },
        [&](HWND dialog) {
            ::SetDlgItemText(dialog, cmb13, vesk::Utf8ToUtf16(file.string()).c_str());
            ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    modal_step::Disarm();
    EXPECT_EQ(U8(dlg.GetPathName()), file.string());
    EXPECT_EQ(U8(dlg.GetFileName()), file.filename().string());
    EXPECT_EQ(U8(dlg.GetFileDir()), dir.string() + "/");
    ::DestroyWindow(owner);
    // Removes the top folder, and with it all six levels and the file.
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / "vesk-otree-file");
    dt::PumpUntilIdle();
}

} // namespace
