// The running program hands its scripts the "File" toolbox: a handler that
// runs when the user closes a document searches a folder (with the toolbox
// and with the Host's folder listing), extracts entries of an archive and
// renames a file onto a taken name. The handler records
// what it saw as copies of a file named after each answer; the test reads
// them and the files on disk.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <set>
#include <string>
#include <vector>

using namespace progtest;
namespace fs = std::filesystem;

namespace {

// Runs one script inside the started program and judges it twice: by the answers it leaves as file
// names and by the files on disk. The test lays out a folder of notes and an archive that
// StoredZip builds from StoredEntry values. Closing the document starts the handler, which takes
// its steps in a fixed order and copies one file into the results folder after each. The test
// polls that folder through NamesIn until enough names are there. Notes and archive must be ready
// before the document is closed, because the handler reads them at once.
class ScriptFilesTest : public ProgramTest {};

struct StoredEntry {
    std::string name, content;
    // Makes StoredZip write a checksum that does not fit the content, so that an extraction has
    // something to refuse.
    bool badCrc = false;
};

// Low byte first, as ZIP stores its numbers. Higher bits are dropped, so name lengths and entry
// counts must stay below 65536.
void Put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}
// The low half goes first: 0x04034b50 becomes the bytes 50 4b 03 04, the signature that opens an
// entry.
void Put32(std::string& out, unsigned long v)
{
    Put16(out, static_cast<unsigned>(v & 0xffff));
    Put16(out, static_cast<unsigned>((v >> 16) & 0xffff));
}

// An archive of stored (uncompressed) entries.
std::string StoredZip(const std::vector<StoredEntry>& entries)
{
    // The central records gather in a string of their own while the entries are written, since the
    // directory has to follow the last entry.
    std::string out, directory;
    for (const StoredEntry& e : entries) {
        unsigned long crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(e.content.data()),
                                  static_cast<uInt>(e.content.size()));
        // One flipped bit is enough. Both headers get the same wrong value, so they agree with
        // each other and only the content disagrees.
        if (e.badCrc) crc ^= 1;
        // Taken before the local header is appended, because the central record must point at that
        // header's first byte; the first entry gets 0.
        const auto offset = static_cast<unsigned long>(out.size());
        const auto header = [&](std::string& to, bool central) {
            Put32(to, central ? 0x02014b50 : 0x04034b50);
            if (central) Put16(to, 20);
            Put16(to, 20);   // version needed
            Put16(to, 0);    // flags
            Put16(to, 0);    // stored
            Put16(to, 0);    // time
            // Day 1 plus month 1 shifted up five bits, 1 + 32 = 0x21, with the year counted from
            // 1980.
            Put16(to, 0x21); // 1980-01-01
            Put32(to, crc);
            // Compressed and plain size are equal because the content is stored as it is.
            Put32(to, e.content.size());
            Put32(to, e.content.size());
            Put16(to, static_cast<unsigned>(e.name.size()));
            Put16(to, 0); // extra
            if (central) {
                Put16(to, 0); // comment
                Put16(to, 0); // disk
                Put16(to, 0); // internal attributes
                Put32(to, 0); // external attributes
                Put32(to, offset);
            }
            to += e.name;
        };
        header(out, false);
        out += e.content;
        header(directory, true);
    }
    // Must be read before the directory is appended, or it would point past the directory instead
    // of at its start.
    const auto directoryOffset = static_cast<unsigned long>(out.size());
    out += directory;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<unsigned>(entries.size()));
    Put16(out, static_cast<unsigned>(entries.size()));
    Put32(out, directory.size());
    Put32(out, directoryOffset);
    Put16(out, 0);
    return out;
}

std::set<std::string> NamesIn(const fs::path& folder)
{
    std::set<std::string> names;
    // With an error code, a folder that does not exist yet gives an empty set instead of an
    // exception, so the test can poll before the first result arrives.
    std::error_code error;
    // A copy under way stands as a hidden temporary file until it is renamed
    // into place: only finished files count.
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (!entry.path().filename().string().starts_with('.')) names.insert(entry.path().stem().string());
    return names;
}

TEST_F(ScriptFilesTest, ClosingADocumentRunsAHandlerThatSearchesExtractsAndRenamesThroughTheFileToolbox)
{
    const fs::path files = Program().Root() / "files";
    // Three .txt files, one of them in a subfolder, and a .java file that must not match: the
    // answer search-3 needs the search to go down into deep.
    WriteFileText(files / "notes/rename-me.txt", "renamed content");
    WriteFileText(files / "notes/taken.txt", "taken");
    WriteFileText(files / "notes/deep/more.txt", "more");
    WriteFileText(files / "notes/skip.java", "no");
    WriteFileText(files / "lib.jar", StoredZip({{"com/vesk/Deep.class", "class bytes"},
                                               {"empty.txt", ""},
                                               {"bad.txt", "damaged", true}}));
    // Stands where the damaged entry would be extracted, to show that a failed extraction leaves
    // an existing file alone.
    WriteFileText(files / "out/bad.txt", "kept");
    const std::string root = files.string();
    // Mark copies target, so target has to be found first; after the rename the same object must
    // still lead to the file. The class is asked for with backslashes although the archive names
    // it with slashes. OnNotify and OnEvent both lead to Run, so either entry point will do.
    Program().AddTool("EventHandlers/File/onCloseFile.script",
                      "!!script\n"
                      "var FILES = '" + root + "';\n"
                      "function Mark(source, text) { source.copyTo(FILES + '/results/' + text + '.txt', false); }\n"
                      "function Run() {\n"
                      "  var found = File.search(FILES + '/notes', '*.txt');\n"
                      "  var target = null;\n"
                      "  for (var i = 0; i < found.count; i++)\n"
                      "    if (found.item(i).name == 'rename-me.txt') target = found.item(i);\n"
                      "  Mark(target, 'search-' + found.count);\n"
                      "  var listing = Host.findFirstFile(FILES + '/notes', 'take*.txt', false);\n"
                      "  Mark(target, 'listed-' + listing.getFile().name);\n"
                      "  var zip = File.newZip(FILES + '/lib.jar');\n"
                      "  Mark(target, 'extract-' + zip.extract('com\\\\vesk\\\\Deep.class', FILES + '/out/com/vesk/Deep.class'));\n"
                      "  Mark(target, 'empty-' + zip.extract('empty.txt', FILES + '/out/empty.txt'));\n"
                      "  Mark(target, 'bad-' + zip.extract('bad.txt', FILES + '/out/bad.txt'));\n"
                      "  target.name = 'taken.txt';\n"
                      "  Mark(target, 'renamed-' + target.name);\n"
                      "}\n"
                      "function OnNotify() { Run(); }\n"
                      "function OnEvent() { Run(); }\n"
                      "!!/script\n");
    const auto document = Program().AddDocument("Hello.java", "class Hello {}\n");
    const XWindow main = StartAndWaitForMainWindow({document.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Hello.java") != std::string::npos; }));

    // Ctrl+F4 closes the document; its handler runs.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+F4"));
    // NamesIn cuts off only the last extension, so the file listed-taken.txt.txt counts as
    // listed-taken.txt.
    const std::set<std::string> expected = {"search-3", "listed-taken.txt", "extract-true", "empty-false", "bad-false",
                                            "renamed-taken (2).txt"};
    std::set<std::string> seen;
    // Waits for the number of names, not for the right ones: a wrong answer makes a file too, so
    // the wait still ends and the comparison below shows which answer differs.
    EXPECT_TRUE(WaitUntil([&] { return (seen = NamesIn(files / "results")).size() >= expected.size(); }))
        << Program().Stderr();
    EXPECT_EQ(seen, expected);

    EXPECT_EQ(ReadFileText(files / "out/com/vesk/Deep.class"), "class bytes");
    EXPECT_FALSE(fs::exists(files / "out/empty.txt"));
    EXPECT_EQ(ReadFileText(files / "out/bad.txt"), "kept");
    // The new name was taken, so the file went to a numbered one and the file already there kept
    // its content.
    EXPECT_EQ(ReadFileText(files / "notes/taken (2).txt"), "renamed content");
    EXPECT_EQ(ReadFileText(files / "notes/taken.txt"), "taken");
    EXPECT_FALSE(fs::exists(files / "notes/rename-me.txt"));
    EXPECT_EQ(Program().Terminate(), 0);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
