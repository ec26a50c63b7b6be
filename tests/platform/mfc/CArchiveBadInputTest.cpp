// Archives that lie: every one ends in an archive exception, with nothing
// leaked and nothing allocated beyond what the data could hold.
#include "tests/platform/mfc/TestClasses.h"

#include "platform/base/file.h"
#include "platform/base/handle.h"
#include "platform/base/pipe.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CFileException.h"

#include <string>
#include <thread>

namespace {

// One row of the table: the bytes, the read to try on them, and the exception cause that Load must
// report.
struct BadCase {
    const char* what;
    Bytes data;
    std::function<void(CArchive&)> read;
    int cause;
};

// Runs the parts in the order listed on one buffer, so the list reads like the archive from front
// to back.
Bytes With(std::initializer_list<std::function<void(Bytes&)>> parts)
{
    Bytes b;
    for (const auto& part : parts) part(b);
    return b;
}

// When ReadObject throws, the delete is never reached and the caller has no pointer, so freeing a
// half-read object is up to the archive.
void ReadObjectAndFree(CArchive& ar)
{
    CObject* ob = ar.ReadObject(nullptr);
    delete ob;
}

// The second read may be a reference back to the first object and then yields the same pointer,
// which must be deleted only once. If the second read throws, the first object already belongs to
// the caller and is freed here before the exception goes on.
void ReadTwoObjectsAndFree(CArchive& ar)
{
    CObject* first = ar.ReadObject(nullptr);
    try {
        CObject* second = ar.ReadObject(nullptr);
        if (second != first) delete second;
    } catch (...) {
        delete first;
        throw;
    }
    delete first;
}

} // namespace

TEST(CArchiveBad, EachLieEndsInItsException)
{
    // Counts and lengths promise more than follows: E8 03 asks for 1000 DWORDs, or 4000 bytes,
    // where 8 are left, and the short string claims 5 characters but holds one. Classes and
    // objects are numbered in one sequence as they are read, so after the first CTestPoint the
    // class is 1 and the object is 2. A plain word 1 then names a class where an object is wanted,
    // and 0x8002 names an object where a class is wanted; both end in badIndex.
    const std::vector<BadCase> cases = {
        {"value cut short", Bytes{0x01}, [](CArchive& ar) { WORD w; ar >> w; }, CArchiveException::endOfFile},
        {"string cut short", Bytes{0xFF, 0xFE, 0xFF, 5, 'a', 0},
         [](CArchive& ar) { CString s; ar >> s; }, CArchiveException::endOfFile},
        {"string length past the data (QWORD)",
         With({[](Bytes& b) { Append(b, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}); },
               [](Bytes& b) { AppendQword(b, 0x7FFFFFFFFFFFFFFFULL); }}),
         [](CArchive& ar) { CString s; ar >> s; }, CArchiveException::endOfFile},
        {"8-bit length past the data", Bytes{0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x0F, 'x'},
         [](CArchive& ar) { std::string s; ar >> s; }, CArchiveException::endOfFile},
        {"object array count past the data", Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0},
         [](CArchive& ar) { CObArray a; a.Serialize(ar); }, CArchiveException::endOfFile},
        {"DWORD array count past the data", Bytes{0xE8, 0x03, 1, 2, 3, 4, 5, 6, 7, 8},
         [](CArchive& ar) { CDWordArray a; a.Serialize(ar); }, CArchiveException::endOfFile},
        {"string list count past the data", Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 'a'},
         [](CArchive& ar) { CStringList l; l.Serialize(ar); }, CArchiveException::endOfFile},
        {"64-bit count of an array", With({[](Bytes& b) { Append(b, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}); },
                                           [](Bytes& b) { AppendQword(b, 0xFFFFFFFFFFFFFFF0ULL); }}),
         [](CArchive& ar) { CByteArray a; a.Serialize(ar); }, CArchiveException::endOfFile},
        {"unknown class name", With({[](Bytes& b) { AppendNewClass(b, 1, "CNoSuchThing"); }}), ReadObjectAndFree,
         CArchiveException::badClass},
        {"class name too long", With({[](Bytes& b) { AppendNewClass(b, 1, std::string(70, 'C').c_str()); }}),
         ReadObjectAndFree, CArchiveException::badClass},
        {"class name with a NUL inside", Bytes{0xFF, 0xFF, 1, 0, 11, 0, 'C', 'T', 'e', 's', 't', 'P', 'o', 'i', 'n', 't', 0},
         ReadObjectAndFree, CArchiveException::badClass},
        {"class name cut short", Bytes{0xFF, 0xFF, 1, 0, 10, 0, 'C', 'T', 'e', 's', 't'}, ReadObjectAndFree,
         CArchiveException::endOfFile},
        {"non-serialisable class by name", With({[](Bytes& b) { AppendNewClass(b, 0xFFFF, "CFile"); }}),
         ReadObjectAndFree, CArchiveException::badClass},
        {"wrong schema", With({[](Bytes& b) { AppendNewClass(b, 3, "CTestPoint"); }, [](Bytes& b) { AppendPoint(b, 1, 2); }}),
         ReadObjectAndFree, CArchiveException::badSchema},
        {"class number never read", Bytes{0x05, 0x80}, ReadObjectAndFree, CArchiveException::badIndex},
        {"object number never read", Bytes{0x07, 0x00}, ReadObjectAndFree, CArchiveException::badIndex},
        {"big object number never read", Bytes{0xFF, 0x7F, 0x00, 0x00, 0x01, 0x00}, ReadObjectAndFree,
         CArchiveException::badIndex},
        {"object number naming a class",
         With({[](Bytes& b) { AppendNewClass(b, 1, "CTestPoint"); }, [](Bytes& b) { AppendPoint(b, 1, 2); },
               [](Bytes& b) { AppendWord(b, 1); }}),
         ReadTwoObjectsAndFree, CArchiveException::badIndex},
        {"class number naming an object",
         With({[](Bytes& b) { AppendNewClass(b, 1, "CTestPoint"); }, [](Bytes& b) { AppendPoint(b, 1, 2); },
               [](Bytes& b) { AppendWord(b, 0x8002); }, [](Bytes& b) { AppendPoint(b, 3, 4); }}),
         ReadTwoObjectsAndFree, CArchiveException::badIndex},
        {"object of another class than asked for",
         With({[](Bytes& b) { AppendNewClass(b, 1, "CTestPoint"); }, [](Bytes& b) { AppendPoint(b, 1, 2); }}),
         [](CArchive& ar) { delete ar.ReadObject(RUNTIME_CLASS(CTestName)); }, CArchiveException::badClass},
        {"reference to an object of another class than asked for",
         With({[](Bytes& b) { AppendNewClass(b, 1, "CTestPoint"); }, [](Bytes& b) { AppendPoint(b, 1, 2); },
               [](Bytes& b) { AppendWord(b, 2); }}),
         [](CArchive& ar) {
             // This read succeeds and gives the point number 2. The word 2 that follows refers
             // back to it, and the request for a CTestName then fails on its class. The point is
             // already the caller's, so the handler frees it before passing the exception on.
             CObject* first = ar.ReadObject(nullptr);
             try {
                 ar.ReadObject(RUNTIME_CLASS(CTestName));
             } catch (...) {
                 delete first;
                 throw;
             }
         },
         CArchiveException::badClass},
        {"object cut short inside its Serialize",
         With({[](Bytes& b) { AppendNewClass(b, 1, "CTestPoint"); }, [](Bytes& b) { AppendDword(b, 1); }}),
         ReadObjectAndFree, CArchiveException::endOfFile},
        {"nested object cut short",
         With({[](Bytes& b) { AppendNewClass(b, 1, "CTestNode"); }, [](Bytes& b) { AppendShortWide(b, "root"); },
               [](Bytes& b) { AppendWord(b, 2); },                 // two children
               [](Bytes& b) { AppendWord(b, 0x8001); },            // a node
               [](Bytes& b) { AppendShortWide(b, "child"); },
               [](Bytes& b) { AppendWord(b, 0); },                 // no children
               [](Bytes& b) { AppendWord(b, 2); },                 // link to the root
               [](Bytes& b) { AppendWord(b, 0x8001); },            // the second child, cut short
               [](Bytes& b) { Append(b, {0xFF, 0xFE}); }}),
         ReadObjectAndFree, CArchiveException::endOfFile},
    };
    // The trace puts the row's description into a failure message, since the rows share a single
    // check.
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load(c.data, c.read), c.cause);
    }
    // The last row stops while the root is still being read, with one child complete and another
    // begun, so this count covers nodes at several stages.
    EXPECT_EQ(CTestNode::alive, 0) << "half-read nodes are freed";
}

TEST(CArchiveBad, ObjectWhoseSerializeThrowsIsFreed)
{
    CTestFailing failing;
    const Bytes data = Store([&](CArchive& ar) { ar << &failing; });
    // The local object above counts itself too, so the check compares with this number and not
    // with zero.
    const int before = CTestFailing::alive;
    EXPECT_EQ(Load(data, ReadObjectAndFree), CArchiveException::genericException);
    EXPECT_EQ(CTestFailing::alive, before);
}

TEST(CArchiveBad, TruncatedArrayLeavesTheLoadedElementsToTheCaller)
{
    CTestPoint a(1, 1), b(2, 2);
    CObArray arr;
    arr.Add(&a);
    arr.Add(&b);
    Bytes data = Store([&](CArchive& ar) { arr.Serialize(ar); });
    // Three bytes less cuts into the second point's data and leaves the array's count and the
    // first point whole.
    data.resize(data.size() - 3);
    CObArray back;
    EXPECT_EQ(Load(data, [&](CArchive& ar) { back.Serialize(ar); }), CArchiveException::endOfFile);
    // The array takes its full size before its elements are read, so the element that failed
    // remains as a null slot.
    ASSERT_EQ(back.GetSize(), 2);
    ASSERT_NE(back[0], nullptr);
    EXPECT_EQ(static_cast<CTestPoint*>(back[0])->x, 1);
    EXPECT_EQ(back[1], nullptr);
    // CObArray holds plain pointers and does not delete them, so the one point that was loaded is
    // freed by hand.
    delete back[0];
}

// Over a pipe the archive cannot know how much is left: a lying count must
// still end at the end of the data, growing storage only as data arrives.
// (Reading a pipe whose writer has gone fails as ERROR_BROKEN_PIPE, so the
// end shows as a file exception, as it does on Windows.)
TEST(CArchiveBad, HugeCountOverAPipeEndsAtTheData)
{
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    Bytes data;
    Append(data, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}); // 0x7FFFFFFF strings
    // Each string takes six bytes, a four-byte prefix with the length 1 and one UTF-16 character,
    // so about 30000 bytes arrive against a count of over two thousand million.
    for (int i = 0; i < 5000; ++i) Append(data, {0xFF, 0xFE, 0xFF, 1, 'a', 0});
    // The pipe may fill before everything is written, and the write then waits for a reader, so it
    // needs its own thread. Closing the write end is what lets the reader meet the end of the
    // data.
    std::thread writer([&] {
        DWORD written = 0;
        WriteFile(writeEnd, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
        CloseHandle(writeEnd);
    });
    CFile pipe(readEnd);
    bool ended = false;
    CStringArray strings;
    try {
        // The archive lives inside the try block and is destroyed before a handler runs.
        // bNoFlushOnDelete keeps its destructor from flushing while the exception passes through.
        // The string array is declared outside, so that what it received can still be examined.
        CArchive ar(&pipe, CArchive::load | CArchive::bNoFlushOnDelete);
        strings.Serialize(ar);
    } catch (CFileException* e) {
        ended = e->m_lOsError == static_cast<LONG>(ERROR_BROKEN_PIPE);
        e->Delete();
    } catch (CArchiveException* e) {
        ended = e->m_cause == CArchiveException::endOfFile;
        e->Delete();
    }
    // The thread uses data and writeEnd by reference, and destroying a thread that was not joined
    // would end the program.
    writer.join();
    CloseHandle(readEnd);
    EXPECT_TRUE(ended);
    // The 5000 strings that arrived fit well under 16384, while storage for the claimed count
    // would be far above it. Index 4999 is the last string sent, so what came before the end is
    // kept.
    EXPECT_LE(strings.GetSize(), 2 * 8192) << "storage grew with the data, not with the count";
    EXPECT_EQ(strings[4999], u"a");
}

namespace {

// A reference-counted object that someone holds while it is read (as a
// reference to it inside its own data would), whose data then runs out.
class CTestHeldWhileRead : public CCmdTarget {
    DECLARE_SERIAL(CTestHeldWhileRead)
public:
    CTestHeldWhileRead() { ++alive; }
    ~CTestHeldWhileRead() override { --alive; }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << 7;
            return;
        }
        // The extra reference is taken before the read below fails, so the object outlives the
        // archive's own release. ReadObject throws and returns nothing, which leaves this pointer
        // as the test's only way to reach the object.
        holder = this;
        ExternalAddRef();
        int value = 0;
        ar >> value >> value; // one more than stored
    }
    static inline int alive = 0;
    static inline CTestHeldWhileRead* holder = nullptr;
};
IMPLEMENT_SERIAL(CTestHeldWhileRead, CCmdTarget, 1)

TEST(CArchiveBad, AHalfReadObjectSomeoneHoldsLivesUntilTheyLetGo)
{
    auto* stored = new CTestHeldWhileRead;
    const Bytes data = Store([&](CArchive& ar) { ar << stored; });
    // A new object starts with one reference, so a single release destroys it and the count is
    // back at zero before loading begins.
    stored->ExternalRelease();
    ASSERT_EQ(CTestHeldWhileRead::alive, 0);
    EXPECT_EQ(Load(data, ReadObjectAndFree), CArchiveException::endOfFile);
    // The archive has given up its reference, and the one taken inside Serialize still keeps the
    // object alive. The release below drops that last one.
    ASSERT_EQ(CTestHeldWhileRead::alive, 1);
    CTestHeldWhileRead::holder->ExternalRelease();
    EXPECT_EQ(CTestHeldWhileRead::alive, 0);
}

} // namespace

namespace {

// A plain object and a reference-counted one that count themselves.
class CTestCountedPlain : public CObject {
    DECLARE_SERIAL(CTestCountedPlain)
public:
    CTestCountedPlain() { ++alive; }
    ~CTestCountedPlain() override { --alive; }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) ar << value;
        else ar >> value;
    }
    int value = 0;
    static inline int alive = 0;
};
IMPLEMENT_SERIAL(CTestCountedPlain, CObject, 1)

class CTestCountedShared : public CCmdTarget {
    DECLARE_SERIAL(CTestCountedShared)
public:
    CTestCountedShared() { ++alive; }
    ~CTestCountedShared() override { --alive; }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) ar << 1;
        else ar >> value;
    }
    int value = 0;
    static inline int alive = 0;
};
IMPLEMENT_SERIAL(CTestCountedShared, CCmdTarget, 1)

int Alive() { return CTestCountedPlain::alive + CTestCountedShared::alive; }

// An object read before the collection, held by the reader, then the
// collection: elements made inside its read, a second reference to one of
// them, a reference to the earlier object, a nested collection and itself.
Bytes CollectionAfterAnEarlierObject(bool list, int cut)
{
    Bytes data = Store([&](CArchive& ar) {
        auto* earlier = new CTestCountedPlain;
        auto* shared = new CTestCountedShared;
        auto* plain = new CTestCountedPlain;
        auto* nested = new CObArray;
        nested->Add(new CTestCountedPlain);
        nested->Add(earlier);
        ar << static_cast<CObject*>(earlier);
        // The second mention of plain and the mention of earlier are stored as references to
        // objects already written. The nested array refers to earlier as well, so a loader that
        // freed each slot it saw would delete the same object more than once.
        std::vector<CObject*> items = {plain, shared, plain, earlier, nested};
        if (list) {
            CObList collection;
            for (CObject* item : items) collection.AddTail(item);
            ar << static_cast<CObject*>(&collection);
        } else {
            CObArray collection;
            for (CObject* item : items) collection.Add(item);
            // Only the array form contains itself. This works on loading because a collection gets
            // its number before its elements are read.
            collection.Add(&collection);
            ar << static_cast<CObject*>(&collection);
        }
        // Storing leaves the originals with their maker, so each is freed exactly once here. Slot
        // 1 of the nested array is earlier, which has its own delete below, and the shared object
        // is released instead of deleted because it is reference-counted.
        delete nested->GetAt(0);
        delete nested;
        delete plain;
        shared->InternalRelease();
        delete earlier;
    });
    data.resize(data.size() - static_cast<std::size_t>(cut));
    return data;
}

TEST(CArchiveBad, ARefusedOrHalfReadCollectionFreesWhatWasReadForIt)
{
    ASSERT_EQ(Alive(), 0);
    for (bool list : {false, true}) {
        // With 0 the data is whole. A reference takes two bytes and an int four, so in the array
        // form 1 splits the reference to itself, 4 removes that and the nested reference to
        // earlier, and 9 also takes the nested element's value and part of its class tag.
        for (int cut : {0, 1, 4, 9}) {
            SCOPED_TRACE(std::string(list ? "list" : "array") + " cut " + std::to_string(cut));
            const Bytes data = CollectionAfterAnEarlierObject(list, cut);
            CObject* earlier = nullptr;
            const int cause = Load(data, [&](CArchive& ar) {
                // The pointer is kept outside the lambda because a cut archive throws in the next
                // read, and the object must still be reachable afterwards.
                earlier = ar.ReadObject(nullptr);
                // In a cut archive this throws, the two lines after it do not run, and the archive
                // itself has to free what it made. Whole data reaches FreeCollectionElements
                // instead, and the counts below must come out the same either way.
                CObject* collection = ar.ReadObject(nullptr);
                // The reader does not want it: it and what it read go.
                ar.FreeCollectionElements(collection);
                // The elements go first, while the collection can still be walked. The collection
                // itself is left for this delete, even when it is one of its own elements.
                delete collection;
            });
            // Load returns -1 when nothing was thrown.
            EXPECT_EQ(cause, cut ? CArchiveException::endOfFile : -1);
            ASSERT_NE(earlier, nullptr);
            // Only the earlier object, which the reader holds, is left.
            EXPECT_EQ(Alive(), 1);
            delete earlier;
            EXPECT_EQ(Alive(), 0);
        }
    }
}


TEST(CArchiveBad, ARefusedCollectionLeavesWhatItsElementsMadeToThem)
{
    // A node that owns the child it read, and a second reference to that
    // child in the collection: the node frees its child, and the collection
    // does not free it again.
    const int before = CTestNode::alive;
    const Bytes data = Store([](CArchive& ar) {
        // The node is a local that owns its child, so both are gone when the lambda ends, while
        // the collection only borrows them. That is why the count is back at its start before
        // loading.
        CTestNode node(u"parent");
        auto* child = new CTestNode(u"child");
        node.children.Add(child);
        CObArray collection;
        collection.Add(&node);
        collection.Add(child);
        ar << static_cast<CObject*>(&collection);
    });
    EXPECT_EQ(CTestNode::alive, before);
    EXPECT_EQ(Load(data, [&](CArchive& ar) {
        CObject* collection = ar.ReadObject(nullptr);
        ASSERT_NE(collection, nullptr);
        // Two nodes and not three: the collection's second element is a reference to the child
        // already read inside the parent.
        EXPECT_EQ(CTestNode::alive, before + 2);
        ar.FreeCollectionElements(collection);
        delete collection;
    }), -1);
    EXPECT_EQ(CTestNode::alive, before);
}

} // namespace
