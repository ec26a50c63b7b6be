// The script object "Document" and the editor window's state record: the
// record's 64-byte form and presence rule, the placeholder, the object's
// stored form (both schemas, damaged records), its named values from
// scripts on a worker thread, and its members against a real editor view
// behind a stand-in main window.
#include "scriptobjects/data/CXDocument.h"

#include "tests/app/shared/ScriptValueCalls.h"
#include "tests/editor/view/SourceEditFixture.h"
#include "tests/platform/mfc/MemFileBytes.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include "app/shared/MainWndMessaging.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/EditorViewState.h"
#include "editor/view/ScriptEditRequest.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/utf.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CMemFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace test = vesk::display::test;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Contents(CMemFile& file) { return MemFileBytes(file); }

// Appends the value low byte first, whatever the machine's own byte order: 300 becomes 2C 01 00
// 00.
void Put(Bytes& out, uint32_t v)
{
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(v >> (8 * b)));
}

// The archive form of a Unicode CString: the marker FF FE FF, a one-byte character count, then two
// bytes for each character, low byte first. The single count byte suits only texts shorter than
// 255 characters; an empty text is just FF FE FF 00.
void PutText(Bytes& out, std::u16string_view text)
{
    out.insert(out.end(), {0xFF, 0xFE, 0xFF, static_cast<uint8_t>(text.size())});
    for (char16_t c : text) out.insert(out.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
}

// Runs `body` over a loading archive of `bytes`; the archive error's cause, or -1 without one.
template <class Body>
int LoadCause(const Bytes& bytes, Body body)
{
    CMemFile file;
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    // Writing left the position at the end, so without this a load would find no data.
    file.SeekToBegin();
    try {
        // Declared inside the try, so the archive is destroyed before the handler runs and before
        // the file it reads from.
        CArchive ar(&file, CArchive::load);
        body(ar);
    } catch (CArchiveException* e) {
        // The cause is copied first because Delete frees the exception, which MFC throws as a
        // pointer.
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

// All sixteen values differ, so two fields stored in the wrong order cannot cancel out in the byte
// comparison.
EditorViewState Sample()
{
    EditorViewState s;
    s.flags = 2;
    s.showCmd = 3;
    s.minPosition[0] = -1;
    s.minPosition[1] = -2;
    s.maxPosition[0] = 5;
    s.maxPosition[1] = 6;
    s.normalRect[0] = 10;
    s.normalRect[1] = 20;
    s.normalRect[2] = 300;
    s.normalRect[3] = 400;
    s.topRow = 7;
    s.firstColumn = 8;
    s.anchorRow = 9;
    s.anchorChar = 11;
    s.caretRow = 12;
    s.caretChar = 13;
    return s;
}

TEST(EditorViewStateRecord, SixtyFourBytesInFieldOrderAndBack)
{
    CMemFile file;
    {
        // The archive buffers its output; closing this scope flushes it into the file before the
        // bytes are compared.
        CArchive ar(&file, CArchive::store);
        Sample().Store(ar);
    }
    // Sixteen values of four bytes make the 64. The length is not among them: the record starts
    // with the flags, 2, and a negative position such as -1 appears as FFFFFFFF.
    Bytes golden;
    for (uint32_t v : {2u, 3u, 0xFFFFFFFFu, 0xFFFFFFFEu, 5u, 6u, 10u, 20u, 300u, 400u, 7u, 8u, 9u, 11u, 12u, 13u})
        Put(golden, v);
    EXPECT_EQ(Contents(file), golden);

    // Reading clears every field and sets the length, whatever the record held.
    EditorViewState read;
    read.length = 99;
    // Fills all that follows the length with junk, which counts on length being the first member
    // with flags directly behind it. A field that Load missed would keep 5A bytes and fail the
    // comparison below.
    std::memset(&read.flags, 0x5A, sizeof read - sizeof read.length);
    EXPECT_EQ(LoadCause(golden, [&](CArchive& ar) { read.Load(ar); }), -1);
    const EditorViewState want = Sample();
    EXPECT_EQ(std::memcmp(&read, &want, sizeof read), 0);

    // A short record is the archive's end of file; a wrong direction its own error.
    EXPECT_EQ(LoadCause(Bytes(golden.begin(), golden.end() - 1), [&](CArchive& ar) { read.Load(ar); }),
              CArchiveException::endOfFile);
    EXPECT_EQ(LoadCause(golden, [&](CArchive& ar) { Sample().Store(ar); }), CArchiveException::readOnly);
    CMemFile out;
    int cause = -1;
    // Written out by hand because LoadCause opens only loading archives, and this case needs Load
    // to meet a storing one.
    try {
        CArchive ar(&out, CArchive::store);
        read.Load(ar);
    } catch (CArchiveException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(cause, CArchiveException::writeOnly);
}

TEST(EditorViewStateRecord, PresentOnlyWithALengthOf44AndANonZeroPlacementSum)
{
    // The caret is not part of the sum, so row 12 alone counts as absent. -5 and 5 add up to 0,
    // and so do two INT32_MIN once the sum wraps at 32 bits. With a length of 0 even a real
    // rectangle is not present.
    struct Case {
        const char* what;
        int32_t length;
        int32_t flags;
        int32_t left, right;
        int32_t caretRow;
        bool present;
    } cases[] = {
        {"all zero", 44, 0, 0, 0, 0, false},
        {"a caret alone is no placement", 44, 0, 0, 0, 12, false},
        {"a rectangle", 44, 0, 10, 300, 0, true},
        {"flags alone", 44, 2, 0, 0, 0, true},
        {"values that cancel out", 44, 0, -5, 5, 0, false},
        {"a wrapping sum of zero", 44, INT32_MIN, INT32_MIN, 0, 0, false},
        {"another length", 0, 2, 10, 300, 0, false},
    };
    for (const Case& c : cases) {
        EditorViewState s;
        s.length = c.length;
        s.flags = c.flags;
        s.normalRect[0] = c.left;
        s.normalRect[2] = c.right;
        s.caretRow = c.caretRow;
        EXPECT_EQ(s.IsPresent(), c.present) << c.what;
    }
}

TEST(EditorViewStateRecord, ThePlaceholderWritesZerosAndReadsPastOneRecord)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // The numbers 5 and 77 enclose the placeholder, so one byte too many or too few would show
        // in the comparison.
        ar << 5;
        SerializeEmptyViewState(ar);
        ar << 77;
    }
    Bytes golden;
    Put(golden, 5);
    golden.insert(golden.end(), 64, 0);
    Put(golden, 77);
    EXPECT_EQ(Contents(file), golden);
    Bytes full;
    Put(full, 5);
    CMemFile sample;
    {
        CArchive ar(&sample, CArchive::store);
        Sample().Store(ar);
    }
    const Bytes record = Contents(sample);
    full.insert(full.end(), record.begin(), record.end());
    Put(full, 77);
    int before = 0, after = 0;
    // Here the record in the middle is not zero. 77 can be read afterwards only if exactly 64
    // bytes were passed over, whatever they hold.
    EXPECT_EQ(LoadCause(full, [&](CArchive& ar) {
                  ar >> before;
                  SerializeEmptyViewState(ar);
                  ar >> after;
              }),
              -1);
    EXPECT_EQ(before, 5);
    EXPECT_EQ(after, 77);
    // Ten bytes cannot fill the record, and the placeholder reports that as an ordinary end of
    // file.
    EXPECT_EQ(LoadCause(Bytes(10, 0), [&](CArchive& ar) { SerializeEmptyViewState(ar); }), CArchiveException::endOfFile);
}

// --- The stored object -------------------------------------------------------------------

Bytes Store(CXDocument* document)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // WriteObject puts the class record in front of the object's own data, so the expected
        // bytes in the tests begin with ClassRecord.
        ar.WriteObject(document);
    }
    return Contents(file);
}

// Gives nullptr when the archive raised an error, because the assignment inside is then never
// reached. Otherwise the caller owns the object and must end it with ExternalRelease. The cause is
// -1 when loading went well.
CXDocument* Load(const Bytes& bytes, int* cause = nullptr)
{
    CXDocument* document = nullptr;
    const int c = LoadCause(bytes, [&](CArchive& ar) {
        document = static_cast<CXDocument*>(ar.ReadObject(RUNTIME_CLASS(CXDocument)));
    });
    if (cause) *cause = c;
    return document;
}

// What the archive writes the first time it meets a class: the new-class tag FF FF, the schema and
// the name's length as two bytes each, then the name in single bytes. 10 is the length of
// "CXDocument". Only the low byte of the schema is filled in, enough for the numbers used here.
Bytes ClassRecord(uint16_t schema)
{
    Bytes out{0xFF, 0xFF, static_cast<uint8_t>(schema), 0, 10, 0};
    for (char c : std::string("CXDocument")) out.push_back(static_cast<uint8_t>(c));
    return out;
}

TEST(DocumentObjectRecord, ANewObjectStoresItsPathAZeroStateAndNoProperties)
{
    auto* document = new CXDocument;
    document->SetPathName(u"a.txt");
    Bytes golden = ClassRecord(2);
    Put(golden, 0); // no maximised child window
    PutText(golden, u"a.txt");
    Put(golden, 1);
    golden.insert(golden.end(), 64, 0);
    // With no properties the record ends in an empty text.
    PutText(golden, u"");
    EXPECT_EQ(Store(document), golden);
    document->ExternalRelease();

    // Read back, the state is absent: opening moves no window.
    int cause = 0;
    CXDocument* read = Load(golden, &cause);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(cause, -1);
    EXPECT_EQ(read->GetPathName(), CString(u"a.txt"));
    // The length is not in the record, so Load must have set it. The state is absent all the same,
    // because the stored placement adds up to zero.
    EXPECT_EQ(read->GetViewState().length, 44);
    EXPECT_FALSE(read->GetViewState().IsPresent());
    read->ExternalRelease();
}

TEST(DocumentObjectRecord, PropertiesGoThroughTheArchiveAndOlderSchemasReadLess)
{
    auto* document = new CXDocument;
    document->SetPathName(u"/p/b.txt");
    // One value goes in through the script interface and one through the C++ method; both must
    // land in the same set and come back from it.
    dispatch_calls::Call(document->GetIDispatch(FALSE), u"setProperty",
                         {dispatch_calls::Str(u"name"), dispatch_calls::Str(u"value")});
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 42;
    document->SetProperty(u"Count", number);
    const Bytes stored = Store(document);
    // Released before the load, so the values checked next can come only from the stored bytes.
    document->ExternalRelease();
    CXDocument* read = Load(stored);
    ASSERT_NE(read, nullptr);
    VARIANT v = read->GetProperty(u"name", nullptr);
    EXPECT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(v.bstrVal), u"value");
    // Frees the string before v is overwritten. The later values, a number and an empty one, hold
    // nothing that needs freeing.
    VariantClear(&v);
    v = read->GetProperty(u"Count", nullptr);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 42);
    // Keys keep their case.
    v = read->GetProperty(u"count", nullptr);
    EXPECT_EQ(v.vt, VT_EMPTY);
    read->ExternalRelease();

    // Schema 0: no maximised flag before the path, nothing after the state.
    Bytes old = ClassRecord(0);
    PutText(old, u"c.txt");
    Put(old, 7);
    CMemFile sample;
    {
        CArchive ar(&sample, CArchive::store);
        Sample().Store(ar);
    }
    const Bytes record = Contents(sample);
    old.insert(old.end(), record.begin(), record.end());
    const int saved = g_restoreMaximized;
    // 5 is a value the record does not contain, so finding it unchanged proves that schema 0 did
    // not touch the global.
    g_restoreMaximized = 5;
    read = Load(old);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(g_restoreMaximized, 5) << "schema 0 holds no maximised flag";
    EXPECT_EQ(read->GetPathName(), CString(u"c.txt"));
    EXPECT_TRUE(read->GetViewState().IsPresent());
    // The caret's character is the last field of the record, so a correct 13 also shows that the
    // reading started at the right byte.
    EXPECT_EQ(read->GetViewState().caretChar, 13);
    read->ExternalRelease();
    // Schema 1 carries the flag, which windows opened later follow.
    Bytes one = ClassRecord(1);
    // The same data with the flag put in before the path. Reading it must replace the 5 still in
    // the global by 1.
    Put(one, 1);
    PutText(one, u"c.txt");
    Put(one, 7);
    one.insert(one.end(), record.begin(), record.end());
    read = Load(one);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(g_restoreMaximized, 1);
    read->ExternalRelease();
    // The global is shared by the whole process, so the value found at the start is put back.
    g_restoreMaximized = saved;
}

TEST(DocumentObjectRecord, DamagedRecordsRaiseAndLeakNothing)
{
    auto* document = new CXDocument;
    document->SetPathName(u"d.txt");
    document->SetProperty(u"k", [] {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = 1;
        return v;
    }());
    const Bytes good = Store(document);
    document->ExternalRelease();
    // Every cut of the record is an archive error, never a half-read object.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        int cause = -1;
        CXDocument* read = Load(Bytes(good.begin(), good.begin() + static_cast<long>(cut)), &cause);
        EXPECT_EQ(read, nullptr) << cut;
        EXPECT_NE(cause, -1) << cut;
        // Reached only when the expectation above has failed; the object is then still released.
        if (read) read->ExternalRelease();
    }
    // A later schema than the program knows.
    Bytes later = good;
    // Byte 2 is the low byte of the schema, right behind the FF FF tag, so this turns schema 2
    // into 3 and leaves the rest of the record intact.
    later[2] = 3;
    int cause = -1;
    EXPECT_EQ(Load(later, &cause), nullptr);
    EXPECT_EQ(cause, CArchiveException::badSchema);
}

// --- Members ------------------------------------------------------------------------------

TEST(DocumentObjectMembers, NamedValuesFromScriptsOnAWorker)
{
    // Removing a name answers its old value, and a second removal answers undefined. In the row
    // expecting "trueobject", setProperty answers true and typeof gives object, so a stored null
    // comes back as null and is not mistaken for a missing value.
    struct Case {
        const char16_t* language;
        std::u16string code;
        std::u16string result;
    } cases[] = {
        {u"JScript", u"r = String(d.getProperty('none'));", u"undefined"},
        {u"JScript", u"r = d.getProperty('none', 'fallback');", u"fallback"},
        {u"JScript", u"d.setProperty('k', 1); d.setProperty('k', 'two'); r = d.getProperty('k', 'x');", u"two"},
        {u"JScript", u"d.setProperty('k', 'two'); r = d.removeProperty('k') + ',' + String(d.removeProperty('k'));",
         u"two,undefined"},
        {u"JScript", u"d.setProperty('K', 1); r = String(d.getProperty('k'));", u"undefined"},
        {u"JScript", u"r = String(d.setProperty('a', null)) + typeof d.getProperty('a');", u"trueobject"},
        {u"VBScript", u"d.setProperty \"k\", 5\nr = d.getProperty(\"k\") + 1", u"6"},
        {u"VBScript", u"r = TypeName(d.getProperty(\"none\"))", u"Empty"},
        {u"VBScript", u"d.setProperty \"k\", \"v\"\nr = d.removeProperty(\"k\") & TypeName(d.removeProperty(\"k\"))",
         u"vEmpty"},
    };
    for (const auto& c : cases) {
        // A new object for each case, so that no named value carries over from the one before.
        auto* document = new CXDocument;
        std::u16string result;
        std::thread worker([&] {
            script_values::ScriptRun run(c.language);
            run.Add(u"d", document->GetIDispatch(FALSE));
            // The result goes back through the object itself.
            const std::u16string tail = std::u16string(c.language) == u"JScript"
                                            ? u"\nd.setProperty('result', String(r));"
                                            : u"\nd.setProperty \"result\", CStr(r)";
            if (!run.Run(c.code + tail)) result = u"error: " + (run.errors.empty() ? u"" : run.errors.back());
        });
        // This thread only waits and handles no messages meanwhile, so the named-value members
        // must not depend on it; one that sent it a message would hang here.
        worker.join();
        // Empty means that the script reported no error. Only then is the value it left under
        // "result" read; "(none)" stands for a value that is missing or not text.
        if (result.empty()) {
            VARIANT v = document->GetProperty(u"result", nullptr);
            result = v.vt == VT_BSTR && v.bstrVal ? v.bstrVal : u"(none)";
            VariantClear(&v);
        }
        EXPECT_EQ(result, c.result) << vesk::Utf16ToUtf8(c.code);
        document->ExternalRelease();
    }
}

TEST(DocumentObjectMembers, AFolderIsADirectoryThatDoesNotOpen)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vesk-document-folder";
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // cases look for it.
    std::ofstream(folder / "file.txt") << "x";
    struct Case {
        std::filesystem::path path;
        bool exists, directory;
    } cases[] = {
        {folder, false, true},
        {folder / "file.txt", true, false},
        {folder / "none.txt", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        auto* document = new CXDocument;
        document->SetPathName(CString(vesk::Utf8ToUtf16(c.path.string())));
        IDispatch* d = document->GetIDispatch(FALSE);
        // For the folder, exists is false and directory is true; for the file it is the other way
        // round. A missing file and an empty path answer false to both.
        EXPECT_EQ(dispatch_calls::Call(d, u"exists").Bool(), c.exists) << c.path;
        EXPECT_EQ(dispatch_calls::Call(d, u"directory").Bool(), c.directory) << c.path;
        EXPECT_EQ(dispatch_calls::Call(d, u"type").Text(), u"Document");
        // No main window: nothing opens, saves or closes.
        EXPECT_EQ(dispatch_calls::Call(d, u"open").value.vt, VT_EMPTY) << c.path;
        EXPECT_FALSE(dispatch_calls::Call(d, u"save").Bool());
        EXPECT_FALSE(dispatch_calls::Call(d, u"close", {dispatch_calls::Bool(true), dispatch_calls::Bool(false)}).Bool());
        document->ExternalRelease();
    }
    std::filesystem::remove_all(folder);
}

// Stands in for the main window: finds the fixture's document by its path,
// hands out its views, and records saves and closes.
class DocumentMainWindow : public CFrameWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case UM_FIND_OPEN_DOCUMENT:
            // The path must match exactly. A null path, or no document set, counts as not open and
            // answers 0.
            return document && lParam && document->GetPathName() == CString(reinterpret_cast<LPCTSTR>(lParam))
                       ? reinterpret_cast<LRESULT>(document)
                       : 0;
        case UM_GET_FIRST_VIEW: {
            // The document is recognised by its address, so lParam must be the same CDocument
            // pointer that the search by path handed out.
            if (!document || lParam != reinterpret_cast<LPARAM>(document)) return 0;
            POSITION pos = document->GetFirstViewPosition();
            return pos ? reinterpret_cast<LRESULT>(document->GetNextView(pos)) : 0;
        }
        case UM_SAVE_DOCUMENT:
            // Saves and closes are only noted and answered with success. The document and its view
            // stay as they are, and the test can compare the arguments afterwards.
            saves.push_back(lParam);
            return 1;
        case UM_CLOSE_VIEW:
            closes.push_back({wParam, lParam});
            return 1;
        default:
            return CFrameWnd::WindowProc(message, wParam, lParam);
        }
    }
    CDocument* document = nullptr;
    std::vector<LPARAM> saves;
    std::vector<std::pair<WPARAM, LPARAM>> closes;
};

class DocumentViewTest : public SourceEditFixture {
protected:
    void SetUp() override
    {
        SourceEditFixture::SetUp();
        main_ = new DocumentMainWindow;
        ASSERT_TRUE(main_->Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        g_pMainFrame = main_;
    }
    // The second window goes first, while the document it shows still exists, and the base fixture
    // comes last. g_pMainFrame is cleared before its window is destroyed. A frame window deletes
    // itself when destroyed, so main_ must not be used after that and is reset.
    void TearDown() override
    {
        if (second_ && ::IsWindow(second_->m_hWnd)) second_->DestroyWindow();
        g_pMainFrame = nullptr;
        if (main_) main_->DestroyWindow();
        main_ = nullptr;
        SourceEditFixture::TearDown();
    }
    // The caret at (line, character), then Shift+Left `steps` times with real keys.
    void SelectBackwards(int line, int character, int steps)
    {
        TextPosition at{line, character};
        // Both parameters point to the same position, which makes an empty selection. SendMessage
        // returns only after it has been handled, so the address of a local is enough.
        view_->SendMessage(UM_EDITOR_SET_SELECTION, reinterpret_cast<WPARAM>(&at), reinterpret_cast<LPARAM>(&at));
        // The anchor stays where the caret was put, and each key moves only the caret, so the
        // selection ends up with its caret before its anchor.
        for (int i = 0; i < steps; ++i) test::Press(VK_LEFT, true);
        test::PumpUntilIdle();
    }
    DocumentMainWindow* main_ = nullptr;
    CFrameWnd* second_ = nullptr;
};

TEST_F(DocumentViewTest, MembersFindTheOpenDocumentAndCaptureItsWindowsState)
{
    ASSERT_NE(ShowFile("Doc.txt", "alpha\nbeta\ngamma\n", RUNTIME_CLASS(CSourceEdit)), nullptr);
    // The path is set on the open document so that the main window can find it by name; FALSE
    // keeps it out of the recent file list.
    doc_->SetPathName(WidePath("Doc.txt"), FALSE);
    main_->document = doc_;
    SelectBackwards(1, 2, 2); // anchor 1:2, caret 1:0

    auto* document = new CXDocument;
    // The main window already knows the document and the selection is already made; both must come
    // first for the state to hold this caret and anchor.
    document->SetPathName(doc_->GetPathName());
    // Made on this (the user-interface) thread: the window's state is taken.
    const EditorViewState& state = document->GetViewState();
    EXPECT_TRUE(state.IsPresent());
    EXPECT_EQ(state.anchorRow, 1);
    EXPECT_EQ(state.anchorChar, 2);
    EXPECT_EQ(state.caretRow, 1);
    EXPECT_EQ(state.caretChar, 0);
    IDispatch* d = document->GetIDispatch(FALSE);

    // open gives the view's own Editor object.
    IDispatch* own = nullptr;
    // The message hands over a reference, which the Release further down gives back. Holding it
    // keeps the object alive while the pointers are compared.
    ASSERT_TRUE(::SendMessage(view_->m_hWnd, UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&own)));
    {
        const auto opened = dispatch_calls::Call(d, u"open");
        EXPECT_EQ(opened.Object(), own);
        const auto loaded = dispatch_calls::Call(d, u"load");
        EXPECT_EQ(loaded.Object(), own);
    }
    own->Release();

    // save on this thread saves through the first view; on a worker it answers false and sends nothing.
    EXPECT_TRUE(dispatch_calls::Call(d, u"save").Bool());
    ASSERT_EQ(main_->saves.size(), 1u);
    // The view is converted to CView before the cast to a number, because the main window hands
    // out CView pointers and the two values must come from the same type.
    EXPECT_EQ(main_->saves[0], reinterpret_cast<LPARAM>(static_cast<CView*>(view_)));
    std::atomic<bool> done{false};
    // Starts as true, so a false at the end can only have come from the call.
    bool workerSaved = true;
    std::thread worker([&] {
        workerSaved = dispatch_calls::Call(d, u"save").Bool();
        done = true;
    });
    // Messages are served while the worker runs, so a save wrongly sent from there would be
    // recorded and raise the count, not block the thread.
    test::PumpUntil([&] { return done.load(); }, 20000);
    worker.join();
    EXPECT_FALSE(workerSaved);
    EXPECT_EQ(main_->saves.size(), 1u);

    // close: a second window of the document closes as a user would close
    // it; the first goes to the main window with both flags.
    CCreateContext ctx;
    // The context makes the new frame build a CSourceEdit on the existing document, which then has
    // two views in two windows.
    ctx.m_pNewViewClass = RUNTIME_CLASS(CSourceEdit);
    ctx.m_pCurrentDoc = doc_;
    second_ = new CFrameWnd;
    ASSERT_TRUE(second_->Create(nullptr, u"second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr,
                                nullptr, 0, &ctx));
    second_->InitialUpdateFrame(nullptr, TRUE);
    // The handle is kept because the frame object deletes itself when its window closes; only the
    // handle can be tested after that.
    const HWND secondWindow = second_->m_hWnd;
    test::PumpUntilIdle();
    EXPECT_TRUE(dispatch_calls::Call(d, u"close", {dispatch_calls::Bool(true), dispatch_calls::Bool(false)}).Bool());
    // The closing may finish through queued messages, so the queue is emptied before the window is
    // checked.
    test::PumpUntilIdle();
    EXPECT_FALSE(::IsWindow(secondWindow));
    // The frame is gone, so TearDown must not touch it.
    second_ = nullptr;
    ASSERT_EQ(main_->closes.size(), 1u);
    // The first argument of close, true, is in the low word and the second, false, in the high
    // word. There is a single entry because the second window was closed directly and not through
    // the main window.
    EXPECT_EQ(main_->closes[0].first, MAKEWPARAM(1, 0));
    EXPECT_EQ(main_->closes[0].second, reinterpret_cast<LPARAM>(static_cast<CView*>(view_)));
    document->ExternalRelease();
}

TEST_F(DocumentViewTest, AStoredStateSelectsInTheWindowItIsAppliedTo)
{
    ASSERT_NE(ShowFile("Doc.txt", "alpha\nbeta\ngamma\n", RUNTIME_CLASS(CSourceEdit)), nullptr);
    SelectBackwards(2, 3, 7); // anchor 2:3, caret 1:1
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        view_->SaveViewState(ar);
    }
    // Moves to another, empty selection first. Without this the checks below would pass even if
    // loading the state did nothing.
    view_->SelectByLineColumn(1, 1, 1, 1);
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        view_->LoadViewState(ar);
    }
    const EditorViewState state = view_->GetViewState();
    EXPECT_EQ(state.anchorRow, 2);
    EXPECT_EQ(state.anchorChar, 3);
    EXPECT_EQ(state.caretRow, 1);
    EXPECT_EQ(state.caretChar, 1);
    // The direction is restored as well: the caret lies before the anchor, so the active end is
    // the start of the selection.
    EXPECT_FALSE(view_->IsEndActive());
}

} // namespace
