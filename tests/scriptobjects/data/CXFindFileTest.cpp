// The folder listing behind findFirstFile and findNextFile: entries that
// pass the pattern and the folders flag, in turn, each handed out as a
// File object, and nothing for a listing without a match.
#include "scriptobjects/data/CXFindFile.h"

#include "platform/base/utf.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;
using namespace dispatch_calls;

namespace {

TEST(CXFindFileTest, EachEntryThatPassesComesInTurnAsAFile)
{
    char pattern[] = "/tmp/vesk-findfile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    for (const char* name : {"a.java", "B.JAVA", "c.txt"}) std::ofstream(root + "/" + name) << "x";
    fs::create_directories(root + "/sub.java");
    struct Case {
        const char16_t* pattern;
        bool folders;
        std::set<std::string> names;
    } cases[] = {
        {u"*.java", false, {"a.java", "B.JAVA"}},
        {u"*.java", true, {"a.java", "B.JAVA", "sub.java"}},
        {u"*", false, {"a.java", "B.JAVA", "c.txt"}},
        {u"*.none", false, {}},
        {u"*.none", true, {"sub.java"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.pattern) + (c.folders ? " with folders" : ""));
        std::set<std::string> seen;
        CXFindFile* find = CXFindFile::FindFirst(vesk::Utf8ToUtf16(root + "/").c_str(), c.pattern, c.folders);
        ASSERT_EQ(find != nullptr, !c.names.empty());
        if (!find) continue;
        IDispatch* script = find->GetIDispatch(FALSE);
        EXPECT_EQ(Call(script, u"type").Text(), u"FindFile");
        do {
            const Outcome file = Call(script, u"getFile");
            ASSERT_NE(file.Object(), nullptr);
            const std::string path = vesk::Utf16ToUtf8(Call(file.Object(), u"path").Text());
            EXPECT_EQ(path.substr(0, root.size() + 1), root + "/");
            seen.insert(path.substr(root.size() + 1));
        } while (find->FindNext());
        EXPECT_FALSE(find->FindNext());
        EXPECT_EQ(seen, c.names);
        script->Release();
    }
    EXPECT_EQ(CXFindFile::FindFirst(vesk::Utf8ToUtf16(root + "/none").c_str(), u"*", true), nullptr);
    fs::remove_all(root);
}

} // namespace
