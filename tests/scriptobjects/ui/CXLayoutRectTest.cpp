// The LayoutRect script object: its named values as scripts use them, and
// its stored form, which keeps the values only and refuses a later version
// or a record cut short without leaving anything behind.
#include "scriptobjects/ui/CXLayoutRect.h"

#include "tests/platform/mfc/MemFileBytes.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CMemFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dispatch_calls;
using Bytes = std::vector<uint8_t>;

// Gives the bytes as WriteObject lays them out, with the class record in front of the object's own
// data.
Bytes Stored(CXLayoutRect* rect)
{
    CMemFile file;
    {
        // The archive buffers what it writes. Its scope ends before the bytes are fetched, because
        // closing it is what flushes the rest into the file.
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(rect);
    }
    return MemFileBytes(file);
}

// The object read from `bytes`, or null with the archive error's cause.
CXLayoutRect* Read(const Bytes& bytes, int& cause)
{
    // Stays -1 when no archive exception was thrown, so a caller can tell a refusal from a null
    // that came back without an error.
    cause = -1;
    CMemFile file;
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    // Writing leaves the position at the end of the file; without the seek the archive would find
    // nothing to read.
    file.SeekToBegin();
    try {
        CArchive ar(&file, CArchive::load);
        // Passing the runtime class makes ReadObject check the stored class against it, and the
        // static_cast relies on that check. The caller owns the object and gives it up through its
        // IDispatch.
        return static_cast<CXLayoutRect*>(ar.ReadObject(RUNTIME_CLASS(CXLayoutRect)));
    } catch (CArchiveException* e) {
        cause = e->m_cause;
        // MFC throws its exceptions by pointer, so the handler has to dispose of this one, after
        // the cause has been copied out.
        e->Delete();
    }
    return nullptr;
}

// Puts the variant's type in front of its value, so that the number 4 and the text "4" cannot pass
// for each other in a table.
std::string Show(const Outcome& o)
{
    switch (o.value.vt) {
    case VT_EMPTY: return "empty";
    case VT_BSTR: {
        const auto text = o.Text();
        // Narrows each UTF-16 unit to one char, which is right only for ASCII texts such as those
        // used here.
        return "text:" + std::string(text.begin(), text.end());
    }
    case VT_I4: return "number:" + std::to_string(o.value.lVal);
    case VT_BOOL: return o.Bool() ? "true" : "false";
    default: return "vt" + std::to_string(o.value.vt);
    }
}

} // namespace

TEST(LayoutRectObject, NamedValuesAnswerCopiesDefaultsAndWhatWasRemoved)
{
    auto* rect = new CXLayoutRect;
    // FALSE adds no reference, so d shares the one the object was created with, and the single
    // Release at the end of the test destroys it.
    IDispatch* d = rect->GetIDispatch(FALSE);
    EXPECT_EQ(Call(d, u"type").Text(), u"LayoutRect");
    EXPECT_TRUE(Call(d, u"setProperty", {Str(u"colour"), Str(u"red")}).Bool());
    EXPECT_TRUE(Call(d, u"setProperty", {Str(u"count"), Int(3)}).Bool());
    // A second value under a name replaces the first.
    EXPECT_TRUE(Call(d, u"setProperty", {Str(u"count"), Int(4)}).Bool());
    // The rows share one object and run in order: "colour" has to be read before the row that
    // removes it, and the last two rows depend on that removal.
    const struct {
        const char* what;
        const char16_t* member;
        std::vector<const char16_t*> args;
        bool withDefault;
        std::string answer;
    } cases[] = {
        {"stored", u"getProperty", {u"colour"}, false, "text:red"},
        {"stored, default ignored", u"getProperty", {u"colour"}, true, "text:red"},
        {"replaced", u"getProperty", {u"count"}, false, "number:4"},
        {"missing", u"getProperty", {u"size"}, false, "empty"},
        {"missing with default", u"getProperty", {u"size"}, true, "number:9"},
        {"names keep their case", u"getProperty", {u"Colour"}, false, "empty"},
        {"removed answers the value", u"removeProperty", {u"colour"}, false, "text:red"},
        {"then it is gone", u"getProperty", {u"colour"}, false, "empty"},
        {"removing nothing", u"removeProperty", {u"colour"}, false, "empty"},
    };
    for (const auto& c : cases) {
        std::vector<VARIANT> args;
        for (const char16_t* a : c.args) args.push_back(Str(a));
        // The default goes in as a second argument after the name. It is a number, so it cannot be
        // mistaken for the stored text "red".
        if (c.withDefault) args.push_back(Int(9));
        EXPECT_EQ(Show(Call(d, c.member, args)), c.answer) << c.what;
    }
    // The sides and the script path are plain fields.
    Put(d, u"left", Int(-5));
    Put(d, u"bottom", Int(40));
    Put(d, u"scriptPath", Str(u"/t/move.script"));
    EXPECT_EQ(Call(d, u"left").Long(), -5);
    EXPECT_EQ(Call(d, u"bottom").Long(), 40);
    // Never set above, so it shows the starting value of a side.
    EXPECT_EQ(Call(d, u"top").Long(), 0);
    EXPECT_EQ(Call(d, u"scriptPath").Text(), u"/t/move.script");
    d->Release();
}

TEST(LayoutRectObject, TheStoredFormKeepsOnlyTheValues)
{
    auto* rect = new CXLayoutRect;
    IDispatch* d = rect->GetIDispatch(FALSE);
    Call(d, u"setProperty", {Str(u"caption"), Str(u"OK")});
    Call(d, u"setProperty", {Str(u"width"), Int(120)});
    Call(d, u"setProperty", {Str(u"visible"), Bool(true)});
    // Set to something other than zero, so the zeros after reading back prove that the sides were
    // not stored.
    for (const char16_t* side : {u"left", u"top", u"right", u"bottom"}) Put(d, side, Int(7));
    Put(d, u"scriptPath", Str(u"/t/a.script"));
    const Bytes bytes = Stored(rect);
    d->Release();

    // The class record, version 1 first; the empty name last.
    const Bytes head{0xFF, 0xFF, 1, 0, 12, 0, 'C', 'X', 'L', 'a', 'y', 'o', 'u', 't', 'R', 'e', 'c', 't', 1, 0, 0, 0};
    // The head is 22 bytes: tag, schema and name length at two each, twelve letters, and a
    // four-byte version. Anything over 26 means that values lie between it and the closing name,
    // and the slices below stay in range.
    ASSERT_GT(bytes.size(), head.size() + 4);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{0xFF, 0xFE, 0xFF, 0}));

    int cause = 0;
    CXLayoutRect* read = Read(bytes, cause);
    ASSERT_NE(read, nullptr) << cause;
    IDispatch* r = read->GetIDispatch(FALSE);
    EXPECT_EQ(Call(r, u"getProperty", {Str(u"caption")}).Text(), u"OK");
    EXPECT_EQ(Call(r, u"getProperty", {Str(u"width")}).Long(), 120);
    EXPECT_TRUE(Call(r, u"getProperty", {Str(u"visible")}).Bool());
    for (const char16_t* side : {u"left", u"top", u"right", u"bottom"}) EXPECT_EQ(Call(r, side).Long(), 0);
    EXPECT_EQ(Call(r, u"scriptPath").Text(), u"");
    r->Release();
}

TEST(LayoutRectObject, ALaterVersionOrACutRecordIsRefusedWholly)
{
    auto* rect = new CXLayoutRect;
    Call(rect->GetIDispatch(FALSE), u"setProperty", {Str(u"name"), Str(u"button1")});
    const Bytes bytes = Stored(rect);
    rect->GetIDispatch(FALSE)->Release();

    Bytes later = bytes;
    // The tag, the schema and the name length take 6 bytes and the name 12, so the version's low
    // byte is at index 18.
    later[18] = 2; // the version, after the class record
    int cause = 0;
    EXPECT_EQ(Read(later, cause), nullptr);
    EXPECT_EQ(cause, CArchiveException::badSchema);
    // Every cut: an error, no object, nothing leaked (the sanitized build
    // checks that).
    for (size_t size = 0; size < bytes.size(); ++size) {
        EXPECT_EQ(Read(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(size)), cause), nullptr) << size;
        EXPECT_NE(cause, -1) << size;
    }
}
