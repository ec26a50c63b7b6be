// CFile, CMemFile, CStdioFile and CFileFind on real files in a temporary tree.
#include "tests/platform/base/TempTree.h"

#include "platform/base/fileops.h"
#include "platform/base/utf.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CFileException.h"
#include "platform/mfc/CFileFind.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/CStdioFile.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Turns a CString into UTF-8 so that results can be compared with narrow literals and so that a
// failed check prints readable text.
std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }
// Wraps a UTF-16 path as the CString that the file classes take.
CString W(const std::u16string& s) { return CString(std::u16string_view(s)); }

} // namespace

class CFileTest : public TempTree {};

// What Open reports for each kind of refusal, and what it allows.
TEST_F(CFileTest, OpenModesAndErrors)
{
    MakeFile("data.txt", "hello");
    MakeFile("locked.txt", "x", 0444);
    // This object and denyWrite below stay open while the table runs. The rows for held.txt and
    // shared.txt depend on the share modes they hold.
    CFile holder;
    ASSERT_TRUE(holder.Open(W(P("held.txt")), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive));
    CFile denyWrite;
    MakeFile("shared.txt", "s");
    // Reads and lets others read, but not write; a later opener has to fit this mode, and its own
    // mode has to fit this reader.
    ASSERT_TRUE(denyWrite.Open(W(P("shared.txt")), CFile::modeRead | CFile::shareDenyWrite));

    struct Case {
        const char* what;
        std::string path;
        UINT flags;
        int cause; // -1: opens
        LONG osError;
    };
    // Sharing is checked in both directions. Writing to shared.txt fails because the first reader
    // denies it; exclusive reading fails because that reader is already there; a second deny-write
    // reader passes, as neither of them writes. The last row empties data.txt, which is checked
    // after the loop.
    const Case cases[] = {
        {"missing file", "missing.txt", CFile::modeRead, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
        {"missing folder", "nofolder/a.txt", CFile::modeCreate | CFile::modeWrite, CFileException::badPath,
         ERROR_PATH_NOT_FOUND},
        {"read-only file for writing", "locked.txt", CFile::modeWrite, CFileException::accessDenied,
         ERROR_ACCESS_DENIED},
        {"read-only file for reading", "locked.txt", CFile::modeRead | CFile::shareDenyNone, -1, 0},
        {"held exclusively", "held.txt", CFile::modeRead | CFile::shareDenyNone, CFileException::sharingViolation,
         ERROR_SHARING_VIOLATION},
        {"writing what another denies writes to", "shared.txt", CFile::modeWrite | CFile::shareDenyNone,
         CFileException::sharingViolation, ERROR_SHARING_VIOLATION},
        {"reading beside a deny-write reader", "shared.txt", CFile::modeRead | CFile::shareDenyWrite, -1, 0},
        {"exclusive beside a reader", "shared.txt", CFile::modeRead | CFile::shareExclusive,
         CFileException::sharingViolation, ERROR_SHARING_VIOLATION},
        {"create over an existing file", "data.txt", CFile::modeCreate | CFile::modeWrite, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new file and error for each row keep results from carrying over, and a file that did
        // open is closed again before the next row.
        CFile file;
        CFileException error;
        const BOOL opened = file.Open(W(P(c.path)), c.flags, &error);
        // For rows that open, the error fields mean nothing and are not looked at.
        if (c.cause < 0) {
            EXPECT_TRUE(opened);
            continue;
        }
        EXPECT_FALSE(opened);
        EXPECT_EQ(error.m_cause, c.cause);
        EXPECT_EQ(error.m_lOsError, c.osError);
        EXPECT_EQ(U8(error.m_strFileName), N(c.path)) << "the name as given";
        // A failed Open must leave the object without a handle, so that it can be told apart from
        // an open one.
        EXPECT_EQ(file.m_hFile, CFile::hFileNull);
    }
    EXPECT_EQ(Read("data.txt"), "") << "modeCreate truncates";

    // The constructor throws what Open would report.
    try {
        CFile missing(W(P("missing.txt")), CFile::modeRead);
        ADD_FAILURE() << "opened a missing file";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        e->Delete();
    }
}

TEST_F(CFileTest, ReadWriteSeekAndLength)
{
    // No share flag is given. The refusal near the end of this test shows that this counts as
    // exclusive.
    CFile file(W(P("f.bin")), CFile::modeCreate | CFile::modeReadWrite);
    file.Write("abcdef", 6);
    EXPECT_EQ(file.GetPosition(), 6u);
    EXPECT_EQ(file.GetLength(), 6u);
    file.SeekToBegin();
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    // The read of 4 left the position at 4, so one back is 3. The next read asks for 16 bytes but
    // gets the 3 that are left, "def", and the one after it gets 0 without an exception.
    EXPECT_EQ(file.Seek(-1, CFile::current), 3u);
    EXPECT_EQ(file.Read(buffer, 16), 3u);
    EXPECT_EQ(file.Read(buffer, 16), 0u) << "at the end";
    EXPECT_EQ(file.SeekToEnd(), 6u);
    // Lengthens the file and then cuts it below its first size, which leaves "ab" for the checks
    // further down.
    file.SetLength(10);
    EXPECT_EQ(file.GetLength(), 10u);
    file.SetLength(2);
    EXPECT_EQ(file.GetLength(), 2u);
    try {
        file.Seek(-5, CFile::begin);
        ADD_FAILURE() << "seek before the start";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::badSeek);
        e->Delete();
    }
    EXPECT_EQ(U8(file.GetFileName()), "f.bin");
    EXPECT_EQ(U8(file.GetFileTitle()), "f");
    EXPECT_EQ(U8(file.GetFilePath()), N("f.bin"));

    // The caller owns the duplicate. It is a second hold on the same open file, so closing the
    // first object does not release the file.
    std::unique_ptr<CFile> copy(file.Duplicate());
    // Sets the position explicitly, so that the read does not depend on where the duplicate
    // starts.
    copy->SeekToBegin();
    EXPECT_EQ(copy->Read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    file.Close();
    EXPECT_EQ(file.m_hFile, CFile::hFileNull);
    EXPECT_EQ(Read("f.bin"), "ab");
    CFile refused;
    EXPECT_FALSE(refused.Open(W(P("f.bin")), CFile::modeRead | CFile::shareDenyNone))
        << "the duplicate still holds the file exclusively";
    // Gives up the last hold on f.bin. Without this the next constructor would throw a sharing
    // violation.
    copy.reset();

    // Opening an open CFile again lets go of the first file.
    CFile reused(W(P("f.bin")), CFile::modeRead);
    MakeFile("other.bin", "o");
    ASSERT_TRUE(reused.Open(W(P("other.bin")), CFile::modeRead));
    // This exclusive open can succeed only if the second Open of reused really closed f.bin.
    EXPECT_TRUE(refused.Open(W(P("f.bin")), CFile::modeRead | CFile::shareExclusive));
    // The exclusive hold has to go before reader can open the same file below.
    refused.Close();

    // Writing through a handle opened for reading is refused.
    CFile reader(W(P("f.bin")), CFile::modeRead | CFile::shareDenyNone);
    try {
        // Opening for reading succeeded; the refusal comes at the write itself, as an exception
        // and not as a short count.
        reader.Write("x", 1);
        ADD_FAILURE() << "wrote through a read handle";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::accessDenied);
        e->Delete();
    }
}

TEST_F(CFileTest, StaticRenameRemoveAndStatus)
{
    MakeFile("a.txt", "12345");
    CFile::Rename(W(P("a.txt")), W(P("b.txt")));
    EXPECT_FALSE(Exists("a.txt"));
    EXPECT_EQ(Read("b.txt"), "12345");

    MakeFile("c.txt", "c");
    try {
        // Rename does not replace an existing target. Both files stay as they were, and the steps
        // below go on to use them.
        CFile::Rename(W(P("b.txt")), W(P("c.txt")));
        ADD_FAILURE() << "renamed over an existing file";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::accessDenied);
        e->Delete();
    }
    try {
        CFile::Remove(W(P("nothing.txt")));
        ADD_FAILURE() << "removed a missing file";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        EXPECT_EQ(U8(e->m_strFileName), N("nothing.txt"));
        e->Delete();
    }
    CFile::Remove(W(P("c.txt")));
    EXPECT_FALSE(Exists("c.txt"));

    CFileStatus status;
    // A missing file is an ordinary FALSE here, while Remove above throws for the same case.
    EXPECT_FALSE(CFile::GetStatus(W(P("nothing.txt")), status));
    ASSERT_TRUE(CFile::GetStatus(W(P("b.txt")), status));
    EXPECT_EQ(status.m_size, 5u);
    // The bit is tested by itself because the attribute field can hold other bits as well.
    EXPECT_EQ(status.m_attribute & CFile::readOnly, 0);
    EXPECT_EQ(vesk::Utf16ToUtf8(status.m_szFullName), N("b.txt"));
    EXPECT_GT(status.m_mtime.GetTime(), 0);

    // A fixed time long past cannot be mistaken for the time at which the file was made. The other
    // fields keep what GetStatus filled in.
    status.m_mtime = CTime(1000000000);
    status.m_atime = CTime(1000000000);
    status.m_attribute = CFile::readOnly;
    CFile::SetStatus(W(P("b.txt")), status);
    CFileStatus after;
    ASSERT_TRUE(CFile::GetStatus(W(P("b.txt")), after));
    EXPECT_EQ(after.m_mtime.GetTime(), 1000000000);
    EXPECT_NE(after.m_attribute & CFile::readOnly, 0);
    // Back to writable (the times can be set on a read-only file as well).
    after.m_attribute = CFile::normal;
    after.m_mtime = CTime(1100000000);
    // The file is read-only when this call starts, so the new time and the cleared attribute both
    // have to get through. The time differs from the earlier one so that a leftover value cannot
    // pass.
    CFile::SetStatus(W(P("b.txt")), after);
    ASSERT_TRUE(CFile::GetStatus(W(P("b.txt")), after));
    EXPECT_EQ(after.m_attribute & CFile::readOnly, 0);
    EXPECT_EQ(after.m_mtime.GetTime(), 1100000000);

    // A name longer than the record holds is refused, not cut.
    const std::string deep = std::string(100, 'd') + "/" + std::string(100, 'e') + "/" + std::string(100, 'f');
    // The relative path alone has 302 characters, three names of 100 and two slashes, yet no
    // single name is long. It is the whole path that does not fit.
    MakeFile(deep, "x");
    EXPECT_FALSE(CFile::GetStatus(W(P(deep)), status));

    // The same query made through an open file instead of a path.
    CFile open(W(P("b.txt")), CFile::modeRead);
    CFileStatus fromHandle;
    ASSERT_TRUE(open.GetStatus(fromHandle));
    EXPECT_EQ(fromHandle.m_size, 5u);
}

// --- CMemFile ------------------------------------------------------------------------

namespace {
class CMemFileProbe : public CMemFile {
public:
    using CMemFile::CMemFile;
    // The room allocated, as opposed to GetLength, which tells how much has been written.
    SIZE_T BufferSize() const { return m_nBufferSize; }
};
} // namespace

TEST(CMemFile, GrowsInStepsOfTheGrowthSize)
{
    CMemFileProbe file;
    file.Write("a", 1);
    // One byte already takes a whole step, 1024 by default.
    EXPECT_EQ(file.BufferSize(), 1024u);
    std::vector<char> block(1500, 'b');
    file.Write(block.data(), 1500);
    // 1 + 1500 bytes need 1501, which is rounded up to two steps, 2048, while the length stays
    // exact.
    EXPECT_EQ(file.BufferSize(), 2048u);
    EXPECT_EQ(file.GetLength(), 1501u);

    CMemFileProbe small(100);
    small.Write(block.data(), 250);
    // With a step of 100, 250 bytes take three steps.
    EXPECT_EQ(small.BufferSize(), 300u);

    // Seeking past the end grows the buffer, not the length; a write there
    // fills the gap with zeros.
    CMemFileProbe gap(16);
    gap.Write("x", 1);
    EXPECT_EQ(gap.Seek(40, CFile::begin), 40u);
    EXPECT_EQ(gap.GetLength(), 1u);
    // Position 40 needs three steps of 16, which is 48, although the length is still 1.
    EXPECT_EQ(gap.BufferSize(), 48u);
    gap.Write("y", 1);
    // The byte went to offset 40, so the length becomes 41 and offsets 1 to 39 are the gap. Offset
    // 20 is checked below as a sample of it.
    EXPECT_EQ(gap.GetLength(), 41u);
    char back[41];
    gap.SeekToBegin();
    ASSERT_EQ(gap.Read(back, 41), 41u);
    EXPECT_EQ(back[0], 'x');
    EXPECT_EQ(back[20], 0);
    EXPECT_EQ(back[40], 'y');

    for (LONGLONG off : {-1LL, -100LL}) {
        try {
            gap.Seek(off, CFile::begin);
            ADD_FAILURE() << "seek before the start";
        } catch (CFileException* e) {
            EXPECT_EQ(e->m_cause, CFileException::badSeek);
            e->Delete();
        }
    }
    // The read above left the position at 41, which is past the new end.
    gap.SetLength(5);
    EXPECT_EQ(gap.GetPosition(), 5u) << "a shorter length pulls the position back";
}

TEST(CMemFile, AttachedBuffers)
{
    // A stack array, which CMemFile must neither reallocate nor free. It is attached without a
    // growth step, which is what makes the buffer fixed.
    BYTE fixed[4] = {1, 2, 3, 4};
    CMemFile file(fixed, 4);
    EXPECT_EQ(file.GetLength(), 4u) << "a fixed buffer holds its contents";
    BYTE two[2];
    EXPECT_EQ(file.Read(two, 2), 2u);
    EXPECT_EQ(two[1], 2);
    // At position 4 of 4 there is no room, so a single byte would need growth. The refusal is a
    // CMemoryException, not a file exception.
    file.SeekToEnd();
    try {
        file.Write("z", 1);
        ADD_FAILURE() << "a fixed buffer grew";
    } catch (CMemoryException* e) {
        e->Delete();
    }
    // Detach hands back the very same pointer and leaves the file empty.
    EXPECT_EQ(file.Detach(), fixed);
    EXPECT_EQ(file.GetLength(), 0u);

    // A growable attached buffer is reallocated and handed back by Detach.
    auto* grown = static_cast<BYTE*>(std::malloc(4));
    CMemFile growing;
    // The third argument is the growth step; giving one makes the buffer growable. Such a buffer
    // has to come from malloc, as it may be reallocated.
    growing.Attach(grown, 4, 8);
    EXPECT_EQ(growing.GetLength(), 0u) << "a growable buffer starts empty";
    growing.Write("0123456789", 10);
    // Ten bytes do not fit into four, so the buffer has been reallocated. From here on only the
    // pointer Detach returns may be used, not grown.
    BYTE* detached = growing.Detach();
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(std::memcmp(detached, "0123456789", 10), 0);
    // Detach passed ownership to the caller, who releases the buffer with free to match malloc.
    std::free(detached);
}

// --- CStdioFile ----------------------------------------------------------------------

TEST_F(CFileTest, StdioTextModeTranslatesLineEnds)
{
    {
        CStdioFile out(W(P("t.txt")), CFile::modeCreate | CFile::modeWrite);
        // Text mode stores UTF-8, so the accented letter becomes the two bytes C3 A9, and each LF
        // goes out as CR LF. The end of the block closes the stream before the file is read back.
        out.WriteString(u"one\ntwo \u00E9\n\nlast");
    }
    EXPECT_EQ(Read("t.txt"), "one\r\ntwo \xC3\xA9\r\n\r\nlast");

    MakeFile("mixed.txt", "a\r\nb\nc\rd\r\n");
    CStdioFile in(W(P("mixed.txt")), CFile::modeRead);
    std::vector<std::string> lines;
    CString line;
    while (in.ReadString(line)) lines.push_back(U8(line));
    // CR LF and a lone LF both end a line, but a lone CR stays in the text. The final line end
    // does not produce an extra empty line.
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c\rd"}));

    CStdioFile t(W(P("t.txt")), CFile::modeRead);
    lines.clear();
    while (t.ReadString(line)) lines.push_back(U8(line));
    // The empty line in the middle is returned as a line, and so is the last one, which has no
    // line end.
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two \xC3\xA9", "", "last"}));

    // Read and Write translate line ends too.
    {
        CStdioFile raw(W(P("raw.txt")), CFile::modeCreate | CFile::modeReadWrite);
        raw.Write("x\ny\n", 4);
        raw.SeekToBegin();
        char buffer[8] = {};
        // Counts are those of the caller's text: 8 bytes are asked for and 4 come back, although 6
        // are on disk.
        EXPECT_EQ(raw.Read(buffer, 8), 4u);
        EXPECT_EQ(std::string(buffer, 4), "x\ny\n");
        EXPECT_EQ(raw.GetLength(), 6u) << "CR LF on disk";
    }
    EXPECT_EQ(Read("raw.txt"), "x\r\ny\r\n");

    // The buffer form keeps the LF and cuts a long line into pieces.
    MakeFile("long.txt", "abcdefgh\r\nxy");
    CStdioFile piece(W(P("long.txt")), CFile::modeRead);
    // Six units hold five characters and the terminator, so the first line comes back as "abcde"
    // and then "fgh" with its LF.
    TCHAR buffer[6];
    std::vector<std::string> pieces;
    while (piece.ReadString(buffer, 6)) pieces.push_back(vesk::Utf16ToUtf8(buffer));
    EXPECT_EQ(pieces, (std::vector<std::string>{"abcde", "fgh\n", "xy"}));
}

TEST_F(CFileTest, StdioBinaryModeAndAppending)
{
    {
        CStdioFile out(W(P("w.bin")), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        // In binary mode the UTF-16 units go out unchanged: three units make six bytes, and no CR
        // is added.
        out.WriteString(u"a\nb");
    }
    // The explicit length is needed because the expected text contains zero bytes.
    EXPECT_EQ(Read("w.bin"), std::string("a\0\n\0b\0", 6));
    {
        CStdioFile in(W(P("w.bin")), CFile::modeRead | CFile::typeBinary);
        CString line;
        ASSERT_TRUE(in.ReadString(line));
        EXPECT_EQ(U8(line), "a");
        ASSERT_TRUE(in.ReadString(line));
        EXPECT_EQ(U8(line), "b");
        // The last line had no LF and was still returned; only now is the end reported.
        EXPECT_FALSE(in.ReadString(line));
    }

    MakeFile("log.txt", "first\r\n");
    {
        // modeWrite without modeCreate opens for appending.
        CStdioFile log(W(P("log.txt")), CFile::modeWrite);
        log.WriteString(u"second\n");
    }
    EXPECT_EQ(Read("log.txt"), "first\r\nsecond\r\n");

    // The stream's handle is the file's: it keeps share modes.
    CStdioFile held(W(P("log.txt")), CFile::modeRead | CFile::shareExclusive);
    CFile other;
    CFileException error;
    // Refused although this opener itself denies nothing, because the stream holds the file
    // exclusively.
    EXPECT_FALSE(other.Open(W(P("log.txt")), CFile::modeRead | CFile::shareDenyNone, &error));
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    // 7 bytes for "first" and 8 for "second", each with its CR LF.
    EXPECT_EQ(held.GetLength(), 15u);
}

// --- CFileFind -----------------------------------------------------------------------

TEST_F(CFileTest, FindWalksAFolder)
{
    // The files are made out of order and with mixed case, so the checks below can show the
    // sorting and the matching.
    MakeFile("b.TXT", "bb");
    MakeFile("a.txt", "a");
    MakeFile("sub/inner.txt", "i");
    MakeFile("c.dat", "ccc");

    CFileFind finder;
    struct Seen {
        std::string name, path, title;
        bool dir, dots;
        ULONGLONG length;
    };
    std::vector<Seen> seen;
    // FindFile only starts the search. A match can be read after FindNextFile has stepped onto it.
    BOOL more = finder.FindFile(W(P("*.*")));
    ASSERT_TRUE(more);
    EXPECT_EQ(U8(finder.GetRoot()), root());
    while (more) {
        // The result tells whether another match follows the one just loaded. The entry is
        // therefore stored before more is tested; testing first would lose the last match.
        more = finder.FindNextFile();
        seen.push_back({U8(finder.GetFileName()), U8(finder.GetFilePath()), U8(finder.GetFileTitle()),
                        finder.IsDirectory() != FALSE, finder.IsDots() != FALSE, finder.GetLength()});
    }
    // The two dot entries, three files and the folder sub. The file inside sub is not listed, as
    // the search stays in one folder.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].name, ".");
    EXPECT_TRUE(seen[0].dots);
    EXPECT_EQ(seen[1].name, "..");
    EXPECT_TRUE(seen[1].dots);
    EXPECT_EQ(seen[2].name, "a.txt");
    EXPECT_EQ(seen[2].path, N("a.txt"));
    EXPECT_EQ(seen[2].title, "a");
    EXPECT_EQ(seen[3].name, "b.TXT");
    EXPECT_EQ(seen[3].length, 2u);
    EXPECT_EQ(seen[4].name, "c.dat");
    EXPECT_EQ(seen[5].name, "sub");
    EXPECT_TRUE(seen[5].dir);
    EXPECT_FALSE(seen[5].dots);
    FILETIME written{};
    // The finder still stands on its last match after the loop, so the details of that entry can
    // be read.
    EXPECT_TRUE(finder.GetLastWriteTime(&written));

    // A pattern matches without regard to case.
    EXPECT_TRUE(finder.FindFile(W(P("*.txt"))));
    int count = 0;
    for (BOOL next = TRUE; next;) {
        next = finder.FindNextFile();
        // Counts after the step for the same reason as above: the match that comes with FALSE is a
        // real one.
        ++count;
    }
    // a.txt and b.TXT; sub/inner.txt lies a level deeper.
    EXPECT_EQ(count, 2);

    EXPECT_FALSE(finder.FindFile(W(P("nothing*.xyz"))));
    // The folder exists but nothing in it matches, whereas the next search names a folder that is
    // missing. The code has to be read before another call can change it.
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(finder.FindFile(W(P("nofolder/*.*"))));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(finder.GetFileName().IsEmpty()) << "a failed search has no match";
}

// --- CArchive over a disk file ----------------------------------------------------------

#include "platform/mfc/CArchive.h"

TEST_F(CFileTest, ArchiveOnADiskFileStopsAfterTheLastValue)
{
    {
        CFile file(W(P("doc.bin")), CFile::modeCreate | CFile::modeWrite);
        // Declared after file and so destroyed before it, which lets the archive write out its
        // buffer while the file is still open.
        CArchive ar(&file, CArchive::store);
        ar << CString(u"name") << static_cast<DWORD>(7);
        // The cast wraps the values at 256; what matters here is the number of bytes that follow
        // the two values read back.
        for (int i = 0; i < 5000; ++i) ar << static_cast<BYTE>(i);
    } // the destructor closes the archive: its buffer reaches the file
    // The string takes 4 bytes ahead of its text and 8 for four UTF-16 units, the DWORD takes 4,
    // and the loop adds 5000.
    EXPECT_EQ(Read("doc.bin").size(), 4u + 8 + 4 + 5000);

    CFile file(W(P("doc.bin")), CFile::modeRead);
    {
        CArchive ar(&file, CArchive::load);
        EXPECT_EQ(ar.m_strFileName, file.GetFilePath());
        CString name;
        DWORD value = 0;
        ar >> name >> value;
        EXPECT_EQ(U8(name), "name");
        EXPECT_EQ(value, 7u);
        // The archive reads ahead through its buffer. Close has to move the file back to the end
        // of what was taken out, so the position may be checked only after it.
        ar.Close();
    }
    // 4 + 8 for the string and 4 for the number; the 5000 bytes behind them are still unread, so a
    // caller could go on from here.
    EXPECT_EQ(file.GetPosition(), 16u);
}
