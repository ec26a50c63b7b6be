// The Application's document-type members against a main window that
// records what reaches it: the record a new type sends, the refusals, an
// existing extension that defines nothing, a type the user disabled.
#include "scripting/CXApplication.h"

#include "app/documents/CExpressDocManager.h"
#include "app/shared/CXMapFile.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "app/shell/AppFolders.h"
#include "app/templates/CDocumentTypeInfo.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CMultiDocTemplate.h"
#include "scripting/objects/MapFileCache.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace dispatch_calls;
namespace fs = std::filesystem;

namespace {

// A main window that knows the ".java" type and keeps every definition and output line.
class RecordingFrame : public CFrameWnd {
public:
    // Holds copies taken in call order, so the tests read entries by index after the script call
    // has returned.
    std::vector<CDocumentTypeInfo> defined;
    std::vector<std::pair<std::u16string, std::u16string>> custom;
    std::u16string output;
    // The type the manager would answer for ".java" (no editor type).
    CMultiDocTemplate known{0, nullptr, nullptr, nullptr};

    LRESULT OnDefine(WPARAM, LPARAM lParam)
    {
        // The record is copied because only its address arrives in lParam, and the tests look at
        // it after the sender has returned. A null lParam adds nothing.
        if (lParam) defined.push_back(*reinterpret_cast<CDocumentTypeInfo*>(lParam));
        return 0;
    }
    LRESULT OnGetTemplate(WPARAM, LPARAM lParam)
    {
        const auto* ext = reinterpret_cast<LPCTSTR>(lParam);
        // Only an exact ".java" gets a non-zero answer, the address of `known`. Each other
        // extension, and a null pointer, gets 0, which is why ".cs" goes on to be defined while
        // ".java" only produces a warning.
        return ext && std::u16string(ext) == u".java" ? reinterpret_cast<LRESULT>(&known) : 0;
    }
    LRESULT OnCustom(WPARAM wParam, LPARAM lParam)
    {
        // Both parameters carry string pointers, name first and script second. Each builds a
        // std::u16string, so neither may be null.
        custom.emplace_back(reinterpret_cast<LPCTSTR>(wParam), reinterpret_cast<LPCTSTR>(lParam));
        return 0;
    }
    LRESULT OnOutput(WPARAM, LPARAM lParam)
    {
        // Texts are joined with no separator, so a test has to search for a line within `output`
        // rather than compare the whole.
        if (lParam) output += reinterpret_cast<OutputRequest*>(lParam)->text.GetString();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RecordingFrame, CFrameWnd)
    ON_MESSAGE(UM_DEFINE_DOCUMENT_TYPE, OnDefine)
    ON_MESSAGE(UM_GET_DOCUMENT_TEMPLATE, OnGetTemplate)
    ON_MESSAGE(UM_ADD_CUSTOM_FILE_TYPE, OnCustom)
    ON_MESSAGE(UM_APPEND_OUTPUT, OnOutput)
END_MESSAGE_MAP()

class ApplicationDocumentTypes : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        dir = fs::temp_directory_path() / ("vesk_doctypes_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Saved before the next line redirects the global to the temporary directory; TearDown
        // puts it back.
        savedData = g_dataPath;
        g_dataPath = CString(vesk::Utf8ToUtf16(dir.string()).c_str());
        frame = new RecordingFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        g_pMainFrame = frame;
        // FALSE asks for the interface without an added reference, so the single Release in
        // TearDown gives up the one the object was created with.
        app = (new CXApplication)->GetIDispatch(FALSE);
    }
    void TearDown() override
    {
        app->Release();
        g_pMainFrame = nullptr;
        frame->DestroyWindow();
        vesk::display::test::PumpUntilIdle();
        // Has to come before the data path is restored and the directory removed, so that anything
        // still to be saved goes to the temporary directory.
        MapFileCache::SaveAndRelease();
        // This map is global to the process; without clearing it, an entry such as ".cs" would
        // carry over into the next test.
        g_typeNameByExtension.RemoveAll();
        g_dataPath = savedData;
        fs::remove_all(dir);
        CoUninitialize();
    }
    static std::u16string Str8(const CString& s) { return s.GetString(); }
    fs::path dir;
    CString savedData;
    RecordingFrame* frame = nullptr;
    IDispatch* app = nullptr;
};

TEST_F(ApplicationDocumentTypes, ANewTypeSendsItsRecordWithTheDefaults)
{
    Outcome made = Call(app, u"createDocumentType", {Str(u"C# file"), Str(u""), Str(u"C# Files"), Str(u".cs")});
    EXPECT_EQ(made.error, u"");
    ASSERT_EQ(frame->defined.size(), 1u);
    // Refers into the vector, so it must not be used after the later calls below, whose push_back
    // may move the elements.
    const CDocumentTypeInfo& info = frame->defined[0];
    EXPECT_EQ(Str8(info.fileNewName), u"C# file");
    EXPECT_EQ(Str8(info.filterExt), u".cs");
    EXPECT_EQ(Str8(info.baseType), u"");
    // The keyword set and the handler folder default to the name; File/New shows it.
    EXPECT_EQ(Str8(info.keywordFolder), u"C# file");
    EXPECT_EQ(Str8(info.scriptFolder), u"C# file");
    EXPECT_TRUE(info.showInFileNew);
    EXPECT_EQ(info.resourceId, 0u);
    CString name;
    EXPECT_TRUE(g_typeNameByExtension.Lookup(u".cs", name));
    EXPECT_EQ(Str8(name), u"C# file");

    // Given values win; a flag that is no flag counts as true.
    Call(app, u"createDocumentType",
         {Str(u"Page"), Str(u"Doc"), Str(u"Pages"), Str(u".pg"), Str(u"html"), Str(u"php"), Bool(false), Str(u"Pages")});
    // The seventh argument is the File/New flag. Here it is text instead of a boolean, and the
    // third record below still has showInFileNew true.
    Call(app, u"createDocumentType",
         {Str(u"Other"), Str(u""), Str(u"Others"), Str(u".ot"), Str(u""), Str(u""), Str(u"not a flag")});
    ASSERT_EQ(frame->defined.size(), 3u);
    EXPECT_EQ(Str8(frame->defined[1].baseType), u"html");
    EXPECT_EQ(Str8(frame->defined[1].keywordFolder), u"php");
    EXPECT_FALSE(frame->defined[1].showInFileNew);
    EXPECT_TRUE(frame->defined[2].showInFileNew);
}

TEST_F(ApplicationDocumentTypes, RefusalsAndTypesThatAreNotDefined)
{
    // An extension without its dot is refused with the error's own words.
    Outcome bad = Call(app, u"createDocumentType", {Str(u"Bad"), Str(u""), Str(u"Bad"), Str(u"cs")});
    EXPECT_EQ(bad.error,
              u"Invalid filter parameter in call to Application.createDocumentType(). A filter must start with a '.'");
    // A type the manager knows already is only reported.
    Call(app, u"createDocumentType", {Str(u"Java again"), Str(u""), Str(u"Java"), Str(u".java")});
    // The warning is looked for only after pending messages have been handled.
    vesk::display::test::PumpUntilIdle();
    EXPECT_NE(frame->output.find(u"Warning: A document template for type .java has already been defined."),
              std::u16string::npos);
    // A type the user disabled stays undefined, and stays disabled.
    CXMapFile* types = OpenMapFile(u"ActiveFileTypes.map");
    ASSERT_NE(types, nullptr);
    // SetBool takes the value first and the key second, the reverse of GetBool below.
    types->SetBool(false, u"Off file");
    types->Release();
    Call(app, u"createDocumentType", {Str(u"Off file"), Str(u""), Str(u"Off"), Str(u".off")});
    // Covers all three calls so far: the bad filter, the known ".java" and the disabled type each
    // left the list empty.
    EXPECT_TRUE(frame->defined.empty());
    EXPECT_FALSE(CExpressDocManager::IsFileTypeEnabled(u"Off file"));
    // A new name is entered as enabled.
    Call(app, u"createDocumentType", {Str(u"On file"), Str(u""), Str(u"On"), Str(u".on")});
    EXPECT_EQ(frame->defined.size(), 1u);
    // Starts as false, so the true expected below can only come from the stored entry.
    bool enabled = false;
    types = OpenMapFile(u"ActiveFileTypes.map");
    EXPECT_TRUE(types->GetBool(u"On file", enabled));
    EXPECT_TRUE(enabled);
    types->Release();
}

TEST_F(ApplicationDocumentTypes, FileGroupsAndCustomTypes)
{
    Call(app, u"defineFileGroup", {Str(u"Logs (*.log)"), Str(u".log")});
    ASSERT_EQ(frame->defined.size(), 1u);
    // A file group has only a filter: its first argument ends up in filterName, and the name and
    // keyword folder stay empty, with no default taken from it.
    EXPECT_TRUE(frame->defined[0].fileNewName.IsEmpty());
    EXPECT_TRUE(frame->defined[0].keywordFolder.IsEmpty());
    EXPECT_FALSE(frame->defined[0].showInFileNew);
    EXPECT_EQ(Str8(frame->defined[0].filterName), u"Logs (*.log)");
    Call(app, u"addCreateCustomType", {Str(u"Memo"), Str(u"memo.script")});
    Call(app, u"addNewMenuDialogItem", {Str(u"Note"), Str(u"note.script")});
    // Both members reach the frame through the same message, so their entries share one list in
    // call order.
    ASSERT_EQ(frame->custom.size(), 2u);
    EXPECT_EQ(frame->custom[1].first, u"Note");
    EXPECT_EQ(frame->custom[1].second, u"note.script");
}

} // namespace
