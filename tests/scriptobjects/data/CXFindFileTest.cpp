// The folder listing behind findFirstFile and findNextFile: the script
// host's search members hand out FindFile objects, which give each entry
// that passes in turn as a File object.
#include "scriptobjects/data/CXFindFile.h"

#include "platform/base/utf.h"
#include "scripting/objects/FolderWalks.h"
#include "scripting/objects/HostFileObjects.h"
#include "scripting/objects/HostMemberTable.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;
using namespace dispatch_calls;

namespace {

TEST(CXFindFileTest, TheHostsSearchesHandOutFindFilesThatGiveEachEntryAsAFile)
{
    // Register comes first, so that the host knows the FindFile class before NewFindFileObject is
    // called below.
    CXFindFile::Register();
    EXPECT_TRUE(IsHostTargetRegistered(kFindFileClass));
    char pattern[] = "/tmp/vesk-findfile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    for (const char* name : {"a.java", "B.JAVA", "c.txt"}) std::ofstream(root + "/" + name) << "x";
    // A folder whose name fits the *.java mask, to tell apart what the mask decides and what the
    // folders flag decides.
    fs::create_directories(root + "/sub.java");
    struct Case {
        const char16_t* mask;
        // With the flag set a folder passes whatever the mask is, as the *.none case shows;
        // without it sub.java is left out although it matches. Files are matched without regard to
        // case.
        bool folders;
        std::set<std::string> names;
    } cases[] = {
        {u"*.java", false, {"a.java", "B.JAVA"}},
        {u"*.java", true, {"a.java", "B.JAVA", "sub.java"}},
        {u"*.none", true, {"sub.java"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.mask) + (c.folders ? " with folders" : ""));
        auto search = std::make_unique<FolderSearch>();
        // First already stands on an entry when it returns true, which is why the loop below reads
        // before it calls Next.
        ASSERT_TRUE(search->First(CString(vesk::Utf8ToUtf16(root + "/").c_str()), c.mask, c.folders));
        // The script object takes over the search, so the local pointer is empty from here on.
        IDispatch* script = NewFindFileObject(std::move(search));
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(Call(script, u"type").Text(), u"FindFile");
        VARIANT held = Obj(script);
        // Gives back the search held inside the script object. Moving it on with Next changes what
        // getFile returns, and the pointer is good only while the script object lives.
        FolderSearch* same = RequiredFolderSearch(held, u"1", u"test");
        ASSERT_NE(same, nullptr);
        std::set<std::string> seen;
        do {
            const Outcome file = Call(script, u"getFile");
            ASSERT_NE(file.Object(), nullptr);
            const std::string path = vesk::Utf16ToUtf8(Call(file.Object(), u"path").Text());
            EXPECT_EQ(path.substr(0, root.size() + 1), root + "/");
            seen.insert(path.substr(root.size() + 1));
        } while (same->Next());
        EXPECT_EQ(seen, c.names);
        // Two references are given back: first the variant's, then the one from NewFindFileObject.
        VariantClear(&held);
        script->Release();
    }
    fs::remove_all(root);
}

} // namespace
