// Index files as scripts reach them through the Host: made in the documents
// folder on first use, one object per name for the rest of the run, written
// to disk when the program lets go of them, and read back by a later run.
#include "tests/scripting/objects/HostScriptRunner.h"

#include "scripting/objects/MapFileCache.h"

#include <fstream>
#include <iterator>

namespace {

class IndexFiles : public HostScriptRunner {
protected:
    void SetUp() override
    {
        HostScriptRunner::SetUp();
        keptDocs = g_docsPath;
        g_docsPath = CString(vesk::Utf8ToUtf16((dir / "docs").string()).c_str());
    }
    void TearDown() override
    {
        MapFileCache::SaveAndRelease();
        g_docsPath = keptDocs;
        HostScriptRunner::TearDown();
    }
    std::string Disk(const std::string& name)
    {
        std::ifstream in(dir / "docs" / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    CString keptDocs;
};

TEST_F(IndexFiles, ScriptsCreateWriteAndReadBack)
{
    EXPECT_EQ(Run("make.script", Js("var a = getIndexFile('Words');\n"
                                    "a.writeProperty('colour', 'ultramarine');\n"
                                    "a.writeProperty('count', 42);\n"
                                    "var b = getIndexFile('Words.index');\n"
                                    "return [a.type, b.readProperty('colour', null), b.count].join('|');")),
              "IndexFile|ultramarine|2");
    // Nothing is written before the program lets go of its index files.
    EXPECT_TRUE(std::filesystem::exists(dir / "docs" / "Words.index"));
    MapFileCache::SaveAndRelease();
    EXPECT_NE(Disk("Words.index").find("ultramarine"), std::string::npos);

    // A later run finds the file without creating it and reads its values.
    EXPECT_EQ(Run("read.script", Js("var f = getIndexFile('Words', false);\n"
                                    "return [f.readProperty('colour', null),\n"
                                    "        f.readProperty('count', null)].join('|');")),
              "ultramarine|42");
}

// Names the member refuses or cannot open, and what a script sees of them.
TEST_F(IndexFiles, NamesThatGiveNoIndexFile)
{
    const struct {
        const char* call;
        const char* answer;
    } cases[] = {
        {"typeof getIndexFile('')", "undefined"},
        {"typeof getIndexFile('absent', false)", "undefined"},
        {"try { getIndexFile('notes.txt'); } catch (e) { return e.description; }",
         "Parameter 1 \"\nnotes.txt\" in call to getIndexFile() is not an .index file"},
    };
    for (const auto& c : cases) {
        const bool statement = std::string(c.call).rfind("try", 0) == 0;
        const std::string body = statement ? c.call : std::string("return ") + c.call + ";";
        EXPECT_EQ(Run("case.script", Js(body)), c.answer) << c.call;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "docs" / "absent.index"));
    EXPECT_FALSE(std::filesystem::exists(dir / "docs" / "notes.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "docs" / "notes.txt.index"));
}

} // namespace
