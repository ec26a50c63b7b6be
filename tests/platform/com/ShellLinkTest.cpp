// The shell's link object: a shortcut written through IPersistFile::Save is
// a link to the target that every program follows, reads back its target
// through Load, replaces a shortcut of the same name, and reports missing
// and non-link files.
#include "platform/com/objbase.h"
#include "platform/com/shlobj.h"

#include "platform/base/findfile.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ShellLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        char pattern[] = "/tmp/vesk-link-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        std::ofstream(root + "/target.txt") << "content";
        std::ofstream(root + "/other.txt") << "other";
    }
    void TearDown() override
    {
        fs::remove_all(root);
        CoUninitialize();
    }
    static std::u16string U(const std::string& s) { return vesk::Utf8ToUtf16(s); }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // A new link object with both interfaces.
    void Make(IShellLinkW*& link, IPersistFile*& file)
    {
        ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)),
                  S_OK);
        ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    }
    std::string root;
};

TEST_F(ShellLinkTest, ASavedShortcutLeadsToItsTargetAndReadsBack)
{
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    Make(link, file);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(link->SetPath(U(root + "/target.txt").c_str()), S_OK);
    link->SetArguments(u"-x");
    link->SetDescription(u"a shortcut");
    EXPECT_EQ(file->IsDirty(), S_OK);
    const std::string shortcut = root + "/short.lnk";
    EXPECT_EQ(file->Save(U(shortcut).c_str(), TRUE), S_OK);
    EXPECT_EQ(file->IsDirty(), S_FALSE);
    EXPECT_EQ(Read(shortcut), "content");
    EXPECT_EQ(fs::read_symlink(shortcut), root + "/target.txt");
    LPOLESTR current = nullptr;
    EXPECT_EQ(file->GetCurFile(&current), S_OK);
    EXPECT_EQ(std::u16string(current), U(shortcut));
    CoTaskMemFree(current);
    // Saving again to the name with another target replaces the shortcut.
    link->SetPath(U(root + "/other.txt").c_str());
    EXPECT_EQ(file->Save(U(shortcut).c_str(), TRUE), S_OK);
    EXPECT_EQ(Read(shortcut), "other");
    file->Release();
    link->Release();

    // A second object loads it: the target comes back, the rest is empty.
    Make(link, file);
    EXPECT_EQ(file->Load(U(shortcut).c_str(), STGM_READ), S_OK);
    char16_t buffer[260] = {};
    WIN32_FIND_DATA data{};
    EXPECT_EQ(link->GetPath(buffer, 260, &data, 0), S_OK);
    EXPECT_EQ(std::u16string(buffer), U(root + "/other.txt"));
    EXPECT_EQ(std::u16string(data.cFileName), u"other.txt");
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(link->GetArguments(buffer, 260), S_OK);
    EXPECT_EQ(std::u16string(buffer), u"");
    EXPECT_EQ(link->Resolve(nullptr, SLR_NO_UI), S_OK);
    // A cut buffer keeps its terminator.
    char16_t small[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(link->GetPath(small, 4, nullptr, 0), S_OK);
    EXPECT_EQ(std::u16string(small), U(root.substr(0, 3)));
    EXPECT_EQ(link->GetPath(nullptr, 4, nullptr, 0), E_INVALIDARG);
    fs::remove(root + "/other.txt");
    EXPECT_EQ(link->Resolve(nullptr, SLR_NO_UI), S_FALSE);
    file->Release();
    link->Release();
}

TEST_F(ShellLinkTest, MissingFilesNonLinksAndAnEmptyTargetFail)
{
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    Make(link, file);
    EXPECT_EQ(file->Load(U(root + "/none.lnk").c_str(), STGM_READ), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(file->Load(U(root + "/target.txt").c_str(), STGM_READ), E_FAIL);
    char16_t buffer[16] = {u'x'};
    EXPECT_EQ(link->GetPath(buffer, 16, nullptr, 0), S_FALSE);
    EXPECT_EQ(buffer[0], 0);
    // Nothing to point at: no shortcut is written, an existing one stays.
    std::ofstream(root + "/kept.lnk") << "kept";
    EXPECT_EQ(file->Save(U(root + "/kept.lnk").c_str(), TRUE), E_FAIL);
    EXPECT_EQ(Read(root + "/kept.lnk"), "kept");
    EXPECT_EQ(file->Save(U(root + "/missing/dir/x.lnk").c_str(), TRUE), E_FAIL);
    CLSID clsid{};
    EXPECT_EQ(file->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_ShellLink);
    file->Release();
    link->Release();
}

} // namespace
