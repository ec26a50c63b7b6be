/*
 * Checks how a layout document stores its embedded objects, refuses damaged files and reacts to
 * item notifications, and in what order a command group runs its members. The fixture registers a
 * COM class, Note; a test hands a Note to CreateLayoutItem, the document saves it through
 * IPersistStreamInit, and a second document builds a new Note from the file. Message boxes are
 * caught in messages_, so a test can tell whether a failure was reported, and how often. TearDown
 * expects g_liveNotes back at zero, so a test must release its own reference to a Note.
 */
#include "app/layout/COleLayoutDoc.h"
#include "app/layout/COleLayoutGroupCommand.h"
#include "app/layout/COleLayoutItem.h"

#include "platform/base/utf.h"
#include "platform/com/ComPtr.h"
#include "platform/com/objbase.h"
#include "platform/mfc/CWinApp.h"

#include "tests/platform/base/TempTree.h"
#include "tests/app/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

using namespace archive_bytes;

namespace {

// SetUp registers a factory for this class id, so a saved Note can be built again when its file is
// opened.
constexpr CLSID kNoteClass = {0x6a1f0c11, 0x2b3d, 0x4e5f, {0x81, 0x92, 0xa3, 0xb4, 0xc5, 0xd6, 0xe7, 0xf8}};
// Differs from kNoteClass in the last digit of the first field and is never registered, so no
// object can be made for it.
constexpr CLSID kUnknownClass = {0x6a1f0c12, 0x2b3d, 0x4e5f, {0x81, 0x92, 0xa3, 0xb4, 0xc5, 0xd6, 0xe7, 0xf8}};

// Counts Note objects between constructor and destructor. A reference that is never released
// leaves it above zero and fails the test in TearDown.
std::atomic<int> g_liveNotes{0};

// A component a layout script could embed: it keeps a text and writes it
// through IPersistStreamInit.
class Note : public IPersistStreamInit {
public:
    Note() { ++g_liveNotes; }
    virtual ~Note() { --g_liveNotes; }
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        // The pointer handed out is the IPersistStreamInit base for each accepted interface.
        // NoteOf relies on that when it casts an item's object back to a Note.
        if (riid == IID_IUnknown || riid == IID_IPersist || riid == IID_IPersistStreamInit) {
            *ppv = static_cast<IPersistStreamInit*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        const ULONG left = --refs;
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetClassID(CLSID* clsid) override
    {
        *clsid = kNoteClass;
        return S_OK;
    }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream* stream) override
    {
        // One read of at most 256 bytes is the whole load, so a test's text has to fit in that. A
        // short read is normal here, because the count in read, not the buffer size, sets the
        // length of the text.
        char buffer[256];
        ULONG read = 0;
        if (FAILED(stream->Read(buffer, sizeof buffer, &read))) return E_FAIL;
        text.assign(buffer, read);
        return S_OK;
    }
    HRESULT Save(IStream* stream, BOOL) override
    {
        // Plays a full disk: the object refuses before it has written a byte.
        if (failSave) return STG_E_MEDIUMFULL;
        return stream->Write(text.data(), static_cast<ULONG>(text.size()), nullptr);
    }
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override
    {
        size->QuadPart = text.size();
        return S_OK;
    }
    HRESULT InitNew() override { return S_OK; }

    std::string text;
    bool failSave = false;
    // Starts at one, the reference of whoever called new. That caller must Release it, also when
    // an item has taken its own.
    std::atomic<ULONG> refs{1};
};

class OleLayoutDocTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
        // The factory's Note starts with one reference. A successful QueryInterface makes it two
        // and the Release brings it back to one, which belongs to the caller. If the interface is
        // refused, the same Release takes the count from one to zero and deletes the Note, so the
        // failure path leaks nothing.
        ASSERT_EQ(::ComRegisterClass(
                      kNoteClass, nullptr,
                      [](IUnknown* outer, REFIID riid, void** ppv) -> HRESULT {
                          if (outer) return CLASS_E_NOAGGREGATION;
                          auto* note = new Note;
                          const HRESULT hr = note->QueryInterface(riid, ppv);
                          note->Release();
                          return hr;
                      },
                      &cookie_),
                  S_OK);
        // Takes the place of real message boxes, which would stop the run. The answer is IDOK, and
        // the text is kept as UTF-8 for the checks.
        AfxSetMessageBoxHandler([this](HWND, LPCTSTR text, LPCTSTR, UINT) {
            messages_.push_back(vesk::Utf16ToUtf8(text));
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The handler captured this fixture, so it is removed before the fixture is destroyed.
        AfxSetMessageBoxHandler({});
        ::ComRevokeClass(cookie_);
        ::CoUninitialize();
        // Documents are locals of the test body and are gone by now, so a Note still alive means
        // that a reference was lost.
        EXPECT_EQ(g_liveNotes.load(), 0) << "embedded objects leaked";
        TempTree::TearDown();
    }

    // The caller owns the one reference of the returned Note and releases it once an item holds
    // the object.
    static Note* NewNote(const std::string& text)
    {
        auto* note = new Note;
        note->text = text;
        return note;
    }
    // Gives null for a missing item and for an item without an object. The cast is unchecked, so
    // it may be used only where the object is known to be a Note.
    static Note* NoteOf(COleLayoutItem* item)
    {
        return item ? static_cast<Note*>(static_cast<IPersistStreamInit*>(item->GetObject())) : nullptr;
    }

    DWORD cookie_ = 0;
    std::vector<std::string> messages_;
};

TEST_F(OleLayoutDocTest, ItemsRoundTripThroughTheFileWithTheirObjectsData)
{
    {
        // This document ends with the block, so what the second one shows can come only from the
        // file.
        COleLayoutDoc doc;
        Note* first = NewNote("button: OK");
        Note* second = NewNote("label");
        COleLayoutItem* a = doc.CreateLayoutItem(first, nullptr);
        COleLayoutItem* b = doc.CreateLayoutItem(second, nullptr);
        // The pointers stay usable after this, because the items hold references of their own.
        first->Release();
        second->Release();
        ASSERT_TRUE(a && b);
        EXPECT_EQ(first->refs.load(), 1u) << "the item holds one reference";
        EXPECT_EQ(a->GetItemNumber(), 1u);
        EXPECT_EQ(b->GetItemNumber(), 2u);
        a->SetRect(RECT{10, 20, 110, 45});
        // A negative edge shows that coordinates keep their sign in the file.
        b->SetRect(RECT{-5, 0, 7, 9});
        ASSERT_TRUE(doc.OnSaveDocument(P("form.layout").c_str()));
    }
    COleLayoutDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(P("form.layout").c_str()));
    ASSERT_EQ(doc.GetItemCount(), 2);
    EXPECT_FALSE(doc.IsModified());
    COleLayoutItem* a = doc.FindItem(1);
    COleLayoutItem* b = doc.FindItem(2);
    ASSERT_TRUE(a && b);
    ASSERT_NE(NoteOf(a), nullptr);
    EXPECT_EQ(NoteOf(a)->text, "button: OK");
    EXPECT_EQ(NoteOf(b)->text, "label");
    EXPECT_EQ(a->GetRect().left, 10);
    EXPECT_EQ(a->GetRect().bottom, 45);
    EXPECT_EQ(b->GetRect().left, -5);
    // An item read from a file starts in loadedState; its object has not been activated.
    EXPECT_EQ(a->GetItemState(), COleLayoutItem::loadedState);
    // A new item does not reuse a number read from the file.
    Note* third = NewNote("x");
    // The file held numbers 1 and 2, so the next free one is 3.
    EXPECT_EQ(doc.CreateLayoutItem(third, nullptr)->GetItemNumber(), 3u);
    third->Release();
    EXPECT_TRUE(messages_.empty());
}

TEST_F(OleLayoutDocTest, AnObjectWhoseClassIsMissingKeepsItsDataWhenSavedAgain)
{
    // One item of a class this program cannot make: its data must survive
    // an open and a save unchanged.
    const Bytes item = S({0xFF, 0xFF, 0x01, 0x00, 0x0E, 0x00}) + "COleLayoutItem" + I32(7) + I32(1) + I32(2) +
                       I32(3) + I32(4) + Bytes(reinterpret_cast<const char*>(&kUnknownClass), 16) + I32(5) +
                       "hello";
    // The file starts with the 16-bit item count, 1. The item follows: 0xFFFF for a new class,
    // schema 1, name length 14 and the name, then item number 7, the rectangle 1, 2, 3, 4, the
    // 16-byte class id, and the data length 5 before "hello".
    MakeFile("old.layout", S({0x01, 0x00}) + item);
    COleLayoutDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(P("old.layout").c_str()));
    ASSERT_EQ(doc.GetItemCount(), 1);
    // The item is kept without an object, so callers of GetObject must expect null even after a
    // successful open.
    EXPECT_EQ(doc.GetItem(0)->GetObject(), nullptr);
    ASSERT_TRUE(doc.OnSaveDocument(P("again.layout").c_str()));
    // Comparing whole files covers the item number, rectangle and class id as well as the object's
    // data.
    EXPECT_EQ(Read("again.layout"), Read("old.layout"));
}

TEST_F(OleLayoutDocTest, DamagedFilesAreRefusedWithoutAHalfOpenDocument)
{
    const Bytes classTag = S({0xFF, 0xFF, 0x01, 0x00, 0x0E, 0x00}) + "COleLayoutItem";
    // Item number 1, the rectangle 0, 0, 5, 5 and sixteen bytes of class id. The data length is
    // left for the cases to add, since one of them falsifies it.
    const Bytes body = I32(1) + I32(0) + I32(0) + I32(5) + I32(5) + Bytes(16, '\0');
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Some bytes lean on the MFC archive format. A count of 0xFFFF means that a 32-bit count
    // follows, here 0xFFFFFFF0. The archive numbers classes and objects together from 1, so after
    // one item the class is 1 and the item is 2: the tag 0x0002 names that same item again, while
    // 0x8001 announces a new object of class 1. A tag of zero is a null pointer.
    const Case cases[] = {
        {"huge item count", S({0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF}) + classTag + body + I32(0)},
        {"count beyond the items", S({0x03, 0x00}) + classTag + body + I32(0)},
        {"class that is no layout item", S({0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x0D, 0x00}) + "COleLayoutDoc"},
        {"class unknown to the program", S({0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00}) + "CEvil" + body},
        {"object data longer than the file", S({0x01, 0x00}) + classTag + body + I32(0x7FFFFFF0) + "ab"},
        {"truncated item", S({0x01, 0x00}) + classTag + I32(1) + I32(0)},
        {"null item", S({0x01, 0x00, 0x00, 0x00})},
        {"one item twice", S({0x02, 0x00}) + classTag + body + I32(0) + S({0x02, 0x00})},
        {"two items of one number", S({0x02, 0x00}) + classTag + body + I32(0) + S({0x01, 0x80}) + body + I32(0)},
    };
    for (const Case& c : cases) {
        MakeFile("bad.layout", c.bytes);
        // Cleared in each pass, so the count of one below belongs to this case alone.
        messages_.clear();
        COleLayoutDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(P("bad.layout").c_str())) << c.what;
        // In the case with count 3, one good item is read before the data ends; it must be gone as
        // well.
        EXPECT_EQ(doc.GetItemCount(), 0) << c.what;
        EXPECT_EQ(messages_.size(), 1u) << c.what;
    }
}

TEST_F(OleLayoutDocTest, ABackupHoldsTheItemsAndReadsBackAsALayout)
{
    // Two zero bytes are an item count of zero, the smallest valid layout.
    MakeFile("forms/main.layout", std::string(2, '\0'));
    COleLayoutDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(P("forms/main.layout").c_str()));
    // The backup's file name is derived from the original path, as the lookup below repeats. FALSE
    // keeps the path off the recent-file list.
    doc.SetPathName(P("forms/main.layout").c_str(), FALSE);
    Note* note = NewNote("field");
    doc.CreateLayoutItem(note, nullptr)->SetRect(RECT{1, 2, 3, 4});
    note->Release();
    doc.SetModifiedFlag(TRUE);
    ASSERT_TRUE(doc.BackUpTo(P("backup").c_str()));

    const std::string backup =
        "backup/" + vesk::Utf16ToUtf8(COleEditorsDoc::MakeBackupFileName(P("forms/main.layout").c_str()).GetString());
    COleLayoutDoc restored;
    // A backup is opened like any other layout, which shows that it has the same file format.
    ASSERT_TRUE(restored.OnOpenDocument(P(backup).c_str()));
    ASSERT_EQ(restored.GetItemCount(), 1);
    EXPECT_EQ(NoteOf(restored.GetItem(0))->text, "field");
    EXPECT_EQ(restored.GetItem(0)->GetRect().bottom, 4);
}

TEST_F(OleLayoutDocTest, AnObjectThatFailsToSaveFailsTheSaveAndKeepsTheFile)
{
    // This text is no layout and is never opened. It is there to show whether a failed save
    // touches the file.
    MakeFile("kept.layout", "previous content");
    COleLayoutDoc doc;
    Note* note = NewNote("unsaved edit");
    doc.CreateLayoutItem(note, nullptr);
    note->failSave = true;
    note->Release();
    doc.SetModifiedFlag(TRUE);
    EXPECT_FALSE(doc.OnSaveDocument(P("kept.layout").c_str()));
    EXPECT_EQ(Read("kept.layout"), "previous content");
    // The edit has reached no file, so the document must still count as unsaved.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(OleLayoutDocTest, AnObjectThatCannotBeBoundGivesTheMessageAndNoItem)
{
    COleLayoutDoc doc;
    EXPECT_EQ(doc.CreateLayoutItem(nullptr, nullptr), nullptr);
    EXPECT_EQ(doc.GetItemCount(), 0);
    // Stops the test here if there is no message, because the next line reads the first one.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("Failed to create"), std::string::npos);
}

TEST_F(OleLayoutDocTest, ItemNotificationsMarkTheDocumentAndActivateTheObject)
{
    COleLayoutDoc doc;
    Note* note = NewNote("n");
    COleLayoutItem* item = doc.CreateLayoutItem(note, nullptr);
    note->Release();
    ASSERT_NE(item, nullptr);

    // With changedState, the second argument is the new state. Entering activeState also sends the
    // object the in-place activation verb.
    item->OnChange(COleLayoutItem::changedState, COleLayoutItem::activeState);
    EXPECT_FALSE(doc.IsModified()) << "a state change is no edit";
    EXPECT_EQ(item->GetLastVerb(), COleLayoutItem::kVerbInPlaceActivate);
    EXPECT_EQ(item->GetItemState(), COleLayoutItem::activeState);
    item->OnChange(COleLayoutItem::changedState, COleLayoutItem::activeUIState);
    EXPECT_EQ(item->GetItemState(), COleLayoutItem::activeUIState);

    // Leaving the user interface: an ordinary object stays active, an
    // inside-out one is hidden.
    item->OnDeactivateUI(FALSE);
    EXPECT_EQ(item->GetItemState(), COleLayoutItem::activeState);
    // Set directly on the item, so no object that reports this flag is needed.
    item->m_dwMiscStatus = COleLayoutItem::kMiscInsideOut;
    // Puts the item back into its user interface, so that the next OnDeactivateUI has a state to
    // leave.
    item->OnChange(COleLayoutItem::changedState, COleLayoutItem::activeUIState);
    item->OnDeactivateUI(FALSE);
    EXPECT_EQ(item->GetLastVerb(), COleLayoutItem::kVerbHide);

    for (int code : {COleLayoutItem::changed, COleLayoutItem::saved}) {
        // Cleared before each code, so that each one has to set the flag by itself.
        doc.SetModifiedFlag(FALSE);
        item->OnChange(code, 0);
        EXPECT_TRUE(doc.IsModified()) << code;
    }
}

// A member of a group that writes what it does into a shared log.
class LoggedCommand : public COleLayoutEditCommand {
public:
    // Keeps a reference to the log, which must outlive the command because the destructor writes
    // to it.
    LoggedCommand(std::string name, std::string& log) : m_name(std::move(name)), m_log(log) {}
    ~LoggedCommand() override { m_log += "~" + m_name + " "; }
    BOOL CanRepeat(COleLayoutEdit*) override { return TRUE; }
    COleLayoutEditCommand* CreateRepeat(COleLayoutEdit*) override { return nullptr; }
    CString GetUndoText() override { return u""; }
    CString GetRedoText() override { return u""; }
    void Execute(COleLayoutEdit*) override { m_log += "x" + m_name + " "; }
    void Undo(COleLayoutEdit*) override { m_log += "u" + m_name + " "; }
    void Redo(COleLayoutEdit*) override { m_log += "r" + m_name + " "; }

private:
    std::string m_name;
    std::string& m_log;
};

TEST(OleLayoutGroupCommand, MembersRunInOrderAndAreUndoneAndDeletedInReverse)
{
    // Declared outside the block, so it still exists when the group's end deletes the members.
    std::string log;
    {
        COleLayoutGroupCommand group;
        // A group without a name is shown as "Script"; SetName replaces that word in both texts.
        EXPECT_EQ(vesk::Utf16ToUtf8(group.GetUndoText().GetString()), "&Undo Script");
        EXPECT_EQ(vesk::Utf16ToUtf8(group.GetRedoText().GetString()), "&Redo Script");
        group.SetName(u"Move");
        EXPECT_EQ(vesk::Utf16ToUtf8(group.GetUndoText().GetString()), "&Undo Move");
        EXPECT_EQ(vesk::Utf16ToUtf8(group.GetRedoText().GetString()), "&Redo Move");
        EXPECT_TRUE(group.GetRepeatText().IsEmpty());
        EXPECT_FALSE(group.CanRepeat(nullptr));
        EXPECT_FALSE(group.CanMergeTyping());
        // The group takes ownership of the commands, so the test deletes none of them.
        for (const char* name : {"1", "2", "3"}) group.AddCommand(new LoggedCommand(name, log));
        group.Execute(nullptr);
        group.Undo(nullptr);
        group.Redo(nullptr);
    }
    // The prefix x is Execute, u Undo, r Redo and ~ deletion. Undo and deletion go from 3 down to
    // 1, while Execute and Redo go from 1 up to 3.
    EXPECT_EQ(log, "x1 x2 x3 u3 u2 u1 r1 r2 r3 ~3 ~2 ~1 ");
}

} // namespace
