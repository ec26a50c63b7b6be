/*
 * Tests the project document: its binary file format, its open, save and close paths, and the
 * template that holds one project at a time. Helper functions build files byte by byte, the
 * fixture writes them into a temporary tree and opens them, and what a save produces is compared
 * with expected bytes. Host callbacks installed for the whole process log scripts, notifications
 * and panel changes into log_ in call order, and fields such as scriptLoadsWindows_ and
 * documentsAgree_ steer their replies. A test must leave g_currentProject null, by closing or
 * deleting its document.
 */
#include "app/workspace/ProjectHost.h"
#include "app/workspace/CProjectPackage.h"
#include "app/shared/CPropertyValue.h"
#include "app/shared/OutputLines.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "app/workspace/CWorkspaceTemplate.h"
#include "projects/CXPackage.h"

#include "tests/platform/base/TempTree.h"
#include "tests/app/ArchiveBytes.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/CWinApp.h"

#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

// A package class of another name: never accepted from a file. Its saves
// fail on request, as a package that cannot be written would.
class CForeignPackage : public CXPackage {
    // The macro registers the class by name, so a file that names it does find a class; the
    // refusal has to come from the package reader.
    DECLARE_SERIAL(CForeignPackage)
public:
    static inline bool failStoring = false;
    void Serialize(CArchive& ar) override
    {
        // Thrown before the base class writes its fields, so the save breaks off with the
        // package's data missing.
        if (ar.IsStoring() && failStoring) AfxThrowArchiveException(CArchiveException::genericException);
        CXPackage::Serialize(ar);
    }
};
IMPLEMENT_SERIAL(CForeignPackage, CXPackage, 1)

namespace {

using namespace archive_bytes;

Bytes ClassRecord(const std::string& name)
{
    // MFC's record of a class met for the first time: tag 0xFFFF, schema 1, the length of the name
    // and the name without terminator, numbers with the low byte first. For CXPackage this is FF
    // FF 01 00 09 00 and nine characters. The length's high byte is fixed at zero, so a name may
    // have at most 255 characters.
    return S({0xFF, 0xFF, 0x01, 0x00, static_cast<int>(name.size()), 0x00}) + name;
}
const Bytes kPackageClass = ClassRecord("CXPackage");
// A class already in the archive is given by its number with the bit 0x8000 set: number 1 gives
// 0x8001, stored as 01 80.
const Bytes kPackageClassAgain = S({0x01, 0x80});
// A package record of a named package without folders: flags 1 for
// automatic inclusion and 2 for subfolders.
Bytes Package(const std::u16string& name, int flags)
{
    // The record begins with its own version, 12, apart from the project's. Flags 2, for example,
    // become 0 for automatic inclusion and 1 for subfolders.
    return I32(12) + I32(flags & 1) + I32((flags >> 1) & 1) + WStr(u"Generic") + WStr(name) + kEnd + kEnd + kEnd +
           kEnd + I32(1) + kEnd + kEnd + kEnd + I32(0) + kEnd;
}
// A package as a script makes one, written as Package(name, 3).
CXPackage* NewPackage(const char16_t* name) { return new CXPackage(u"Generic", u"", u"", u"", name, u""); }
CForeignPackage* NewForeignPackage(const char16_t* name)
{
    // Filled so that its record after the class name equals Package(name, 3). The caller owns the
    // first reference and releases it once the project has taken its own.
    auto* package = new CForeignPackage;
    package->SetName(name);
    package->SetSourcePath(u"");
    package->SetDestinationPath(u"");
    package->GetPackageTypeRef() = u"Generic";
    return package;
}
Bytes ViewState(int seed)
{
    Bytes out;
    // Sixteen numbers of four bytes make the 64 bytes of a view state; seed 2 gives 200 to 215, so
    // the states of different windows differ.
    for (int i = 0; i < 16; ++i) out += I32(seed * 100 + i);
    return out;
}

struct Opened {
    std::vector<std::string> packages; // "name/flags"
    std::vector<std::string> windows;  // "path max=<flag>"
    int properties = 0;
    std::string sourceControl;
};

class ProjectTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        // Globals outlive a test, so a value left by a failed one is cleared here.
        g_restoreMaximized = 0;
        CForeignPackage::failStoring = false;
        // Counts the warnings about missing source folders, one per package read; OpenExisting
        // compares the count with the packages.
        SetOutputSink([this](const OutputRequest& r, WPARAM) {
            if (vesk::Utf16ToUtf8(static_cast<LPCTSTR>(r.text)).rfind("Warning: Source path", 0) == 0) ++checkedPaths_;
        });
        AfxSetMessageBoxHandler([this](HWND, LPCTSTR text, LPCTSTR, UINT) {
            messages_.push_back(vesk::Utf16ToUtf8(text));
            return answer_;
        });
        ProjectHost host;
        host.runNotifyScript = [this](const CString& s) { log_.push_back("notify " + U8(s)); };
        host.runEventScriptBool = [this](const CString& s) {
            log_.push_back("event " + U8(s));
            // One callback serves both window scripts, and the path decides which answer applies.
            return U8(s).find("onLoadWindows") != std::string::npos ? scriptLoadsWindows_ : scriptSavesWindows_;
        };
        host.postNotification = [this](const CString& s) { log_.push_back("post " + U8(s)); };
        host.saveModifiedDocuments = [this] { return documentsAgree_; };
        host.hasProjectPanel = [this] { return panel_; };
        host.attachProject = [this](CWorkspaceDoc&) {
            log_.push_back("attach");
            return true;
        };
        host.detachProject = [this](CWorkspaceDoc&) { log_.push_back("detach"); };
        host.addPackageItem = [this](CProjectPackage&) { log_.push_back("panel add"); };
        host.removePackageItem = [this](CProjectPackage&) { log_.push_back("panel remove"); };
        host.restoreWindow = [this](const CString& path, CArchive& ar) {
            // Strips the temporary folder and its slash from the path. The window is noted before
            // the refusal below, so a refused one appears in the list too.
            opened_.windows.push_back(U8(path).substr(N("").size() + 1) + " max=" + std::to_string(g_restoreMaximized));
            // A refusal leaves the view state unread, so the document itself has to step over the
            // 64 bytes to reach the next path.
            if (U8(path).find(".java") == std::string::npos) return false; // another kind of view
            Bytes state(64, '\0');
            ar.EnsureRead(state.data(), 64);
            return true;
        };
        host.activeViewMaximized = [this]() -> std::optional<bool> { return activeView_; };
        // Writes the pairs of path and state without an end mark; the document adds that itself.
        host.writeOpenEditorWindows = [this](CArchive& ar) {
            for (const auto& w : editorWindows_) {
                ar << CString(P(w).c_str());
                const Bytes state = ViewState(7);
                ar.Write(state.data(), 64);
            }
        };
        host.setReloadWorkspacePath = [this](const CString& path) { reloadPath_ = U8(path); };
        host.reloadWorkspace = [] { return true; };
        SetProjectHost(host);
    }

    void TearDown() override
    {
        SetProjectHost({});
        SetOutputSink(nullptr);
        AfxSetMessageBoxHandler({});
        // Catches a test that left its project open, which the next test would inherit.
        EXPECT_EQ(g_currentProject, nullptr);
        TempTree::TearDown();
    }

    static std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.GetString()); }

    // Opens a project file with these bytes; null when the open failed
    // (the document is then discarded, as the workspace template does).
    CWorkspaceDoc* Open(const Bytes& bytes, const std::string& name = "p.pxv")
    {
        MakeFile(name, bytes);
        return OpenExisting(name);
    }
    CWorkspaceDoc* OpenExisting(const std::string& name)
    {
        // Reset before the open, because the callbacks fill these during it.
        opened_ = {};
        checkedPaths_ = 0;
        auto* doc = new CWorkspaceDoc;
        if (!doc->OnOpenDocument(P(name).c_str())) {
            delete doc;
            return nullptr;
        }
        for (int i = 0; i < doc->GetPackageCount(); ++i) {
            auto* package = dynamic_cast<CXPackage*>(doc->GetPackage(i));
            EXPECT_NE(package, nullptr);
            if (!package) continue;
            // Folds the two settings back into the flags of Package: web has 0 and 1, so 0 + 2 * 1
            // gives "web/2".
            opened_.packages.push_back(U8(package->GetName()) + "/" +
                                       std::to_string(package->IsAutoInclude() + 2 * package->GetIncludeSubdirectories()));
            EXPECT_EQ(U8(package->GetBaseFolder()), N(""));
        }
        // Each package read had its folders checked (they are missing here).
        EXPECT_EQ(checkedPaths_, doc->GetPackageCount());
        opened_.properties = doc->GetPropertyCount();
        opened_.sourceControl = U8(doc->GetSourceControl());
        return doc;
    }

    std::vector<std::string> messages_;
    std::vector<std::string> log_;
    int answer_ = IDOK;
    bool scriptLoadsWindows_ = false;
    bool scriptSavesWindows_ = false;
    bool documentsAgree_ = true;
    bool panel_ = false;
    std::optional<bool> activeView_;
    std::vector<std::string> editorWindows_;
    std::string reloadPath_;
    int checkedPaths_ = 0;
    Opened opened_;
};

TEST_F(ProjectTest, EveryReadableVersionOpens)
{
    MakeFile("A.java");
    MakeFile("b.html");
    const Bytes twoPackages = Package(u"core", 1) + Package(u"web", 2);
    // The form used from version 4 on, with a class record before each package; the rows for
    // versions 1 and 2 have the bare records.
    const Bytes classed = kPackageClass + Package(u"core", 1) + kPackageClassAgain + Package(u"web", 2);
    // Pairs of path and state, ended by an empty string. The file gone.java is not on the disk, so
    // its state must be passed over and no window is offered for it.
    const Bytes windows = WStr(P("A.java")) + ViewState(1) + WStr(P("b.html")) + ViewState(2) +
                          WStr(P("gone.java")) + ViewState(3) + kEnd;
    // Names are compared with case, so the three entries give two properties: Name with 3 and name
    // with 2.
    const Bytes properties = WStr(u"Name") + I4Value(1) + WStr(u"name") + I4Value(2) + WStr(u"Name") + I4Value(3) + kEnd;
    const std::vector<std::string> both = {"core/1", "web/2"};
    const std::vector<std::string> restored0 = {"A.java max=0", "b.html max=0"};
    const std::vector<std::string> restored1 = {"A.java max=1", "b.html max=1"};
    // What follows the version number, as the rows show: 1 has packages, 2 adds the window list, 4
    // adds class records and the maximised flag, 6 adds properties and 7 the source control name.
    // The row for version 7, for example, reads one package, flag 1, two empty lists and git. A
    // package count of -1 counts as none.
    struct Case {
        int version;
        Bytes rest;
        std::vector<std::string> packages, windows;
        int properties;
        std::string sourceControl;
    } cases[] = {
        {-2, I32(5) + "junk", {}, {}, 0, ""}, // nothing after the version is read
        {0, "", {}, {}, 0, ""},
        {1, I32(2) + twoPackages, both, {}, 0, ""},
        {1, I32(-1), {}, {}, 0, ""},
        {2, I32(2) + twoPackages + windows, both, restored0, 0, ""},
        {3, I32(0) + windows, {}, restored0, 0, ""},
        {4, I32(2) + classed + I32(1) + windows, both, restored1, 0, ""},
        {5, I32(2) + classed + I32(0) + windows, both, restored0, 0, ""},
        {6, I32(2) + classed + I32(1) + kEnd + properties, both, {}, 2, ""},
        {7, I32(1) + kPackageClass + Package(u"x", 1) + I32(1) + kEnd + kEnd + WStr(u"git"), {"x/1"}, {}, 0, "git"},
        // Older files may name an earlier package class; a package is read all the same.
        {4, I32(1) + ClassRecord("CPackage") + Package(u"x", 3) + I32(0) + kEnd, {"x/3"}, {}, 0, ""},
        {5, I32(2) + ClassRecord("CJavaApplicationPackage") + Package(u"a", 3) + ClassRecord("CJavaAppletPackage") +
                Package(u"b", 0) + I32(0) + kEnd,
         {"a/3", "b/0"}, {}, 0, ""},
        {8, I32(0) + I32(1) + kEnd + properties + WStr(u"svn") + "trailing bytes are not read", {}, {}, 2, "svn"},
    };
    for (const auto& c : cases) {
        log_.clear();
        CWorkspaceDoc* doc = Open(I32(c.version) + c.rest);
        ASSERT_NE(doc, nullptr) << "version " << c.version;
        EXPECT_EQ(opened_.packages, c.packages) << "version " << c.version;
        EXPECT_EQ(opened_.windows, c.windows) << "version " << c.version;
        EXPECT_EQ(opened_.properties, c.properties) << "version " << c.version;
        EXPECT_EQ(opened_.sourceControl, c.sourceControl) << "version " << c.version;
        // The flag from the file applies while the windows are restored and is back to zero
        // afterwards.
        EXPECT_EQ(g_restoreMaximized, 0);
        EXPECT_FALSE(doc->IsModified());
        // The announcement comes last, when listeners can already use the loaded project.
        EXPECT_EQ(log_.back(), "post project.changed") << "version " << c.version;
        EXPECT_EQ(g_currentProject, doc);
        EXPECT_EQ(U8(doc->GetTitle()), "p");
        EXPECT_EQ(reloadPath_, N("p.pxv"));
        delete doc;
    }
    EXPECT_TRUE(messages_.empty());

    // A property stored twice keeps the later value.
    CWorkspaceDoc* doc = Open(I32(6) + I32(0) + I32(1) + kEnd + properties);
    ASSERT_NE(doc, nullptr);
    // The same object carries the question and the answer: the name goes in, the value comes back.
    CPropertyValue request(u"Name");
    EXPECT_TRUE(doc->GetProperty(request));
    EXPECT_EQ(request.m_value.lVal, 3);
    delete doc;

    // When the load script restores the windows itself, none is opened and
    // every view state is skipped.
    scriptLoadsWindows_ = true;
    // Flag 1 and three windows are in the file, yet the script's answer leaves both without
    // effect.
    doc = Open(I32(4) + I32(0) + I32(1) + windows);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(opened_.windows.empty());
    EXPECT_EQ(g_restoreMaximized, 0);
    delete doc;

    // An empty file is an empty project, and nothing is announced.
    log_.clear();
    // This is the state in which CreateNewProject leaves its file, so it must open even if the
    // project was never saved.
    doc = Open("");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPackageCount(), 0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "post project.changed"), 0);
    delete doc;
}

TEST_F(ProjectTest, ASavedProjectReadsBackByteIdentical)
{
    // The property Name stands after z and a, so byte equality also requires that properties keep
    // the order of the file.
    const Bytes file = I32(8) + I32(2) + kPackageClass + Package(u"core", 1) + kPackageClassAgain +
                       Package(u"web", 2) + I32(1) + kEnd + WStr(u"z") + I4Value(1) + WStr(u"a") +
                       BStrValue("hi") + WStr(u"Name") + I4Value(3) + kEnd +
                       WStr(u"git");
    CWorkspaceDoc* doc = Open(file);
    ASSERT_NE(doc, nullptr);
    log_.clear();
    ASSERT_TRUE(doc->OnSaveDocument(P("copy.pxv").c_str()));
    EXPECT_EQ(Read("copy.pxv"), file);
    EXPECT_EQ(log_.front(), "notify /EventHandlers/Project/onSaveProject.script");
    delete doc;

    // An older file is written as version 8, with a class record per package.
    doc = Open(I32(1) + I32(2) + Package(u"core", 1) + Package(u"web", 2));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->OnSaveDocument(P("p.pxv").c_str()));
    // The old file has no maximised flag, and with no active view the save writes 1. The three end
    // marks close the windows, the properties and the empty source control name.
    EXPECT_EQ(Read("p.pxv"), I32(8) + I32(2) + kPackageClass + Package(u"core", 1) + kPackageClassAgain +
                                 Package(u"web", 2) + I32(1) + kEnd + kEnd + kEnd);
    delete doc;

    // The window list of an active maximised view, unless the save script
    // writes it itself.
    MakeFile("A.java");
    // Two views of the same file give two entries; the list is not thinned.
    editorWindows_ = {"A.java", "A.java"};
    activeView_ = false;
    doc = Open(I32(0));
    ASSERT_TRUE(doc->OnSaveDocument(P("p.pxv").c_str()));
    EXPECT_EQ(Read("p.pxv"), I32(8) + I32(0) + I32(0) + WStr(P("A.java")) + ViewState(7) + WStr(P("A.java")) +
                                 ViewState(7) + kEnd + kEnd + kEnd);
    scriptSavesWindows_ = true;
    ASSERT_TRUE(doc->OnSaveDocument(P("p.pxv").c_str()));
    // The flag is 1 although the active view still reports false: once the script has answered
    // true, neither the view nor the editor list is used.
    EXPECT_EQ(Read("p.pxv"), I32(8) + I32(0) + I32(1) + kEnd + kEnd + kEnd);
    delete doc;
}

TEST_F(ProjectTest, DamagedOrHostileFilesFailTheOpenCleanly)
{
    // Fills all sections, so the cuts below fall into each of them.
    const Bytes valid = I32(8) + I32(2) + kPackageClass + Package(u"core", 1) + kPackageClassAgain +
                        Package(u"web", 2) + I32(1) + WStr(P("gone.java")) + ViewState(1) + kEnd + WStr(u"k") +
                        I4Value(1) + kEnd + WStr(u"git");
    // Schema 2 stands where the class has 1, and 01 00 lacks the bit 0x8000 that marks a class.
    // The huge string begins with FF FE FF for wide text; the following FF and FF FF pass on to a
    // length of 32 bits, 0x7FFFFFFF. The property value is a text, type 8, with the length
    // 0x7FFFFFF0. A reader that reserved memory by such numbers before reading could exhaust it,
    // although the file ends a few bytes later.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"a registered class that is not a package", I32(5) + I32(1) + ClassRecord("CXMapFile") + Package(u"a", 1)},
        {"a package class of another name", I32(5) + I32(1) + ClassRecord("CForeignPackage") + Package(u"a", 1)},
        {"an unknown class", I32(8) + I32(1) + ClassRecord("CNothing") + Package(u"a", 1)},
        {"an earlier package class in a current file", I32(8) + I32(1) + ClassRecord("CPackage") + Package(u"a", 1)},
        {"an unknown class in version 4", I32(4) + I32(1) + ClassRecord("CNothing") + Package(u"a", 1)},
        {"a wrong schema", I32(5) + I32(1) + S({0xFF, 0xFF, 0x02, 0x00, 9, 0}) + "CXPackage" + Package(u"a", 1)},
        {"an object reference for a class", I32(5) + I32(1) + S({0x01, 0x00}) + Package(u"a", 1)},
        {"a huge package count", I32(8) + I32(0x7FFFFFFF) + kPackageClass + Package(u"a", 1)},
        {"a huge string length", I32(8) + I32(0) + I32(1) + S({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                               0xFF, 0x7F})},
        {"a huge property value", I32(8) + I32(0) + I32(1) + kEnd + WStr(u"k") + S({0x08, 0, 0xF0, 0xFF, 0xFF, 0x7F})},
    };
    for (const auto& c : cases) {
        messages_.clear();
        EXPECT_EQ(Open(c.bytes), nullptr) << c.what;
        // One message and no more: the layers that pass the failure on must not report it again.
        EXPECT_EQ(messages_, std::vector<std::string>{"Unexpected file format."}) << c.what;
        EXPECT_EQ(g_currentProject, nullptr) << c.what;
    }
    // A file that ends inside any section (read from memory: every cut).
    for (size_t length = 1; length < valid.size(); ++length) {
        // Serialized directly, without OnOpenDocument, so that the exception itself can be looked
        // at instead of a message.
        CWorkspaceDoc doc;
        Bytes cut = valid.substr(0, length);
        CMemFile file(reinterpret_cast<BYTE*>(cut.data()), static_cast<UINT>(cut.size()));
        CArchive ar(&file, CArchive::load);
        // Stays -1 if nothing is thrown, so a cut that loads without complaint fails the check.
        int cause = -1;
        try {
            doc.Serialize(ar);
        } catch (CArchiveException* e) {
            cause = e->m_cause;
            // MFC throws its exceptions by pointer, and the catcher has to free them.
            e->Delete();
        }
        // MFC's own cause for a short read is endOfFile; the document has to report badIndex for
        // each cut instead.
        EXPECT_EQ(cause, CArchiveException::badIndex) << "cut at " << length;
        EXPECT_EQ(g_restoreMaximized, 0) << "cut at " << length;
        doc.DeleteContents(); // the sanitized build's leak check sees the packages read so far
    }
    // A newer version says so, then the open fails as any other.
    messages_.clear();
    EXPECT_EQ(Open(I32(9) + I32(0)), nullptr);
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_NE(messages_[0].find("created by a newer version"), std::string::npos);
    EXPECT_EQ(messages_[1], "Unexpected file format.");
    // So does a package record of a newer version, which alone tells the user.
    messages_.clear();
    // 13 is one above the version 12 that Package writes. It stands in the second record, so the
    // package already read must go as well.
    EXPECT_EQ(Open(I32(8) + I32(2) + kPackageClass + Package(u"a", 1) + kPackageClassAgain + I32(13)), nullptr);
    EXPECT_EQ(messages_, std::vector<std::string>{"This project was created by a newer version of this program. It "
                                                  "cannot be opened by this version."});
    EXPECT_EQ(g_currentProject, nullptr);
    // The intact file opens.
    CWorkspaceDoc* doc = Open(valid);
    ASSERT_NE(doc, nullptr);
    delete doc;
}

TEST_F(ProjectTest, PropertiesPackagesAndSourceControlMarkTheProjectModified)
{
    CWorkspaceDoc* doc = Open(I32(0));
    ASSERT_NE(doc, nullptr);
    // Reports a project panel, so that package changes are passed on to the add and remove
    // callbacks.
    panel_ = true;
    CPropertyValue set(u"Name");
    V_VT(&set.m_value) = VT_I4;
    set.m_value.lVal = 1;
    EXPECT_TRUE(doc->SetProperty(set));
    set.m_value.lVal = 2;
    EXPECT_TRUE(doc->SetProperty(set)); // replaces
    EXPECT_EQ(doc->GetPropertyCount(), 1);
    EXPECT_TRUE(doc->IsModified());
    CPropertyValue get(u"name"); // another property
    EXPECT_FALSE(doc->GetProperty(get));
    get.m_name = u"Name";
    EXPECT_TRUE(doc->GetProperty(get));
    EXPECT_EQ(get.m_value.lVal, 2);
    CPropertyValue unnamed(u"");
    EXPECT_FALSE(doc->SetProperty(unnamed)); // would end the file's list early

    CPropertyValue empty(u"e"); // stored empty: reads as absent, still removable
    EXPECT_TRUE(doc->SetProperty(empty));
    EXPECT_FALSE(doc->GetProperty(empty));
    // Cleared so that the check after the removal shows the effect of the removal alone.
    doc->SetModifiedFlag(FALSE);
    CPropertyValue removed(u"Name");
    EXPECT_TRUE(doc->RemoveProperty(removed));
    EXPECT_EQ(V_VT(&removed.m_value), VT_I4);
    EXPECT_EQ(removed.m_value.lVal, 2);
    EXPECT_TRUE(doc->IsModified()); // the file must lose it at the next save
    EXPECT_FALSE(doc->RemoveProperty(removed));

    auto* package = NewPackage(u"p");
    doc->SetModifiedFlag(FALSE);
    log_.clear();
    // The project takes a reference of its own: 1 becomes 2, and the refused second add leaves it
    // at 2.
    EXPECT_TRUE(doc->AddProjectItem(package));
    EXPECT_FALSE(doc->AddProjectItem(package));
    EXPECT_EQ(package->m_dwRef, 2);
    EXPECT_TRUE(doc->IsProjectPackage(package));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->RemoveProjectItem(package));
    EXPECT_FALSE(doc->RemoveProjectItem(package));
    EXPECT_EQ(package->m_dwRef, 1);
    EXPECT_TRUE(doc->AddProjectItem(package));
    doc->SetModifiedFlag(FALSE);
    doc->ReleaseAllPackages();
    EXPECT_EQ(doc->GetPackageCount(), 0);
    EXPECT_TRUE(doc->IsModified());
    // The refused second add and second removal left no trace at the panel, and ReleaseAllPackages
    // takes its package off there just as a single removal does.
    EXPECT_EQ(log_, (std::vector<std::string>{"panel add", "panel remove", "panel add", "panel remove"}));
    // An index past the end throws instead of giving null.
    EXPECT_THROW(doc->GetPackage(0), CInvalidArgException*);
    package->Release();

    log_.clear();
    doc->SetModifiedFlag(FALSE);
    // The name is already empty, so nothing changes and nothing is announced.
    doc->SetSourceControl(u"");
    EXPECT_TRUE(log_.empty());
    EXPECT_FALSE(doc->IsModified());
    doc->SetSourceControl(u"git");
    EXPECT_EQ(log_, std::vector<std::string>{"post project.changed"});
    EXPECT_TRUE(doc->IsModified());

    // A read-only project file refuses every change and every save.
    ASSERT_TRUE(doc->OnSaveDocument(doc->GetPathName()));
    const Bytes saved = Read("p.pxv");
    chmod(N("p.pxv").c_str(), 0444);
    EXPECT_TRUE(doc->IsReadOnlyFile());
    auto* other = NewPackage(u"o");
    EXPECT_FALSE(doc->AddProjectItem(other));
    EXPECT_FALSE(doc->SetProperty(set));
    // This property was stored empty and is still there, so the refusal comes from the file's
    // mode, not from a missing name.
    CPropertyValue gone(u"e");
    EXPECT_FALSE(doc->RemoveProperty(gone));
    doc->SetModifiedFlag(TRUE);
    log_.clear();
    // True lets a close go ahead although nothing was written; the direct save below reports the
    // refusal.
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_FALSE(doc->OnSaveDocument(doc->GetPathName()));
    EXPECT_TRUE(log_.empty()); // not even the save script
    other->Release();
    doc->OnCloseDocument(); // closes without writing
    EXPECT_EQ(Read("p.pxv"), saved);
}

TEST_F(ProjectTest, AFailedSaveOrARefusedCloseKeepsTheProjectOpenAndModified)
{
    CWorkspaceDoc* doc = Open(I32(0));
    ASSERT_NE(doc, nullptr);
    // A package of this class may be added by code, although a file may not bring one in.
    auto* package = NewForeignPackage(u"p");
    ASSERT_TRUE(doc->AddProjectItem(package));
    package->Release();
    const Bytes before = Read("p.pxv");

    CForeignPackage::failStoring = true;
    EXPECT_FALSE(doc->SaveModified());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Read("p.pxv"), before); // the old file stays
    messages_.clear();
    EXPECT_FALSE(doc->SaveAndCloseProject());
    EXPECT_EQ(messages_, std::vector<std::string>{"Unexpected file format."});
    // The close is refused, so the document is not deleted and doc stays usable below.
    doc->OnCloseDocument();
    EXPECT_EQ(g_currentProject, doc);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetPackageCount(), 1);

    CForeignPackage::failStoring = false;
    documentsAgree_ = false; // another document's save prompt was cancelled
    EXPECT_FALSE(doc->CloseProject());
    doc->OnCloseDocument();
    EXPECT_EQ(g_currentProject, doc);
    EXPECT_TRUE(doc->IsModified());

    documentsAgree_ = true;
    panel_ = true;
    log_.clear();
    EXPECT_TRUE(doc->SaveAndCloseProject());
    // The order is part of the contract: the scripts for saving and closing run while the project
    // is still attached, and onProjectClosed runs after the detach and the announcement.
    EXPECT_EQ(log_, (std::vector<std::string>{"notify /EventHandlers/Project/onSaveProject.script",
                                              "event /EventHandlers/Project/onSaveWindows.script",
                                              "notify /EventHandlers/Project/onCloseProject.script", "detach",
                                              "post project.changed",
                                              "notify /EventHandlers/Project/onProjectClosed.script"}));
    EXPECT_EQ(g_currentProject, nullptr);
    EXPECT_EQ(Read("p.pxv"),
              I32(8) + I32(1) + ClassRecord("CForeignPackage") + Package(u"p", 3) + I32(1) + kEnd + kEnd + kEnd);
}

TEST_F(ProjectTest, NewProjectsGetTheirFoldersAndAnEmptyFile)
{
    auto* doc = new CWorkspaceDoc;
    log_.clear();
    ASSERT_TRUE(doc->CreateNewProject(P("a/b/c/New.pxv").c_str()));
    EXPECT_EQ(Read("a/b/c/New.pxv"), "");
    // A new project counts as modified, so that its close writes a full file in place of the empty
    // one.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(U8(doc->GetTitle()), "New.pxv");
    EXPECT_EQ(log_, std::vector<std::string>{"notify /EventHandlers/Project/onNewProject.script"});
    EXPECT_EQ(reloadPath_, N("a/b/c/New.pxv"));
    // A file deleted while the project is open counts as writable.
    ASSERT_EQ(unlink(N("a/b/c/New.pxv").c_str()), 0);
    EXPECT_FALSE(doc->IsReadOnlyFile());
    doc->OnCloseDocument(); // writes a complete project
    EXPECT_EQ(Read("a/b/c/New.pxv"), I32(8) + I32(0) + I32(1) + kEnd + kEnd + kEnd);

    // An existing file is left as it is.
    MakeFile("old.pxv", "keep");
    doc = new CWorkspaceDoc;
    ASSERT_TRUE(doc->CreateNewProject(P("old.pxv").c_str()));
    EXPECT_EQ(Read("old.pxv"), "keep");
    delete doc;

    // No folder, or a name too long to keep whole.
    doc = new CWorkspaceDoc;
    EXPECT_FALSE(doc->CreateNewProject(u"New.pxv"));
    EXPECT_TRUE(messages_.empty());
    // With 264 characters the file name alone is over MAX_PATH.
    const std::u16string longName = P(std::string(260, 'x') + ".pxv");
    EXPECT_FALSE(doc->CreateNewProject(longName.c_str()));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].rfind("Failed to open document.", 0), 0u);
    EXPECT_FALSE(doc->OnNewDocument()); // a project needs its file
    delete doc;
    // The refused names left no file or folder behind.
    EXPECT_EQ(Listing(), "a old.pxv");
}

} // namespace

namespace {

TEST_F(ProjectTest, TheTemplateHoldsOneProjectAndKeepsItWhenItCannotBeSaved)
{
    CWorkspaceTemplate workspace;
    MakeFile("one.pxv", I32(0));
    log_.clear();
    auto* first = static_cast<CWorkspaceDoc*>(workspace.OpenDocumentFile(P("one.pxv").c_str()));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(g_currentProject, first);
    EXPECT_EQ(log_.back(), "notify /EventHandlers/Project/onOpenProject.script");
    POSITION pos = workspace.GetFirstDocPosition();
    EXPECT_EQ(workspace.GetNextDoc(pos), first);
    // With one project the first step ends the walk, and a further step from null gives null
    // again.
    EXPECT_EQ(pos, nullptr);
    EXPECT_EQ(workspace.GetNextDoc(pos), nullptr);
    EXPECT_TRUE(workspace.IsProjectTemplate());

    // A project that cannot be saved stays open and is the answer.
    auto* package = NewForeignPackage(u"p");
    first->AddProjectItem(package);
    package->Release();
    CForeignPackage::failStoring = true;
    // The save of the open project is tried before the new file is touched, so two.pxv is not
    // created.
    EXPECT_EQ(workspace.OpenDocumentFile(P("two.pxv").c_str()), first);
    EXPECT_TRUE(first->IsModified());
    EXPECT_FALSE(workspace.RunCloseScripts());
    EXPECT_EQ(g_currentProject, first);
    EXPECT_FALSE(Exists("two.pxv"));
    CForeignPackage::failStoring = false;

    // Opening another saves and closes the first; a missing file is created.
    auto* second = static_cast<CWorkspaceDoc*>(workspace.OpenDocumentFile(P("sub/two.pxv").c_str()));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(g_currentProject, second);
    EXPECT_EQ(Read("one.pxv"),
              I32(8) + I32(1) + ClassRecord("CForeignPackage") + Package(u"p", 3) + I32(1) + kEnd + kEnd + kEnd);
    EXPECT_EQ(Read("sub/two.pxv"), "");
    EXPECT_TRUE(second->IsModified());

    // A damaged file: the open project is closed first, and none is open after.
    messages_.clear();
    MakeFile("bad.pxv", I32(8) + I32(3));
    EXPECT_EQ(workspace.OpenDocumentFile(P("bad.pxv").c_str()), nullptr);
    EXPECT_EQ(g_currentProject, nullptr);
    EXPECT_EQ(workspace.GetFirstDocPosition(), nullptr);
    EXPECT_EQ(messages_, std::vector<std::string>{"Unexpected file format."});
    // The second project was saved on its way out, although the open that followed failed.
    EXPECT_EQ(Read("sub/two.pxv"), I32(8) + I32(0) + I32(1) + kEnd + kEnd + kEnd);

    // A solution takes the project's place; no untitled project is made,
    // and asking for one closes the solution.
    messages_.clear();
    EXPECT_NE(workspace.OpenDocumentFile(P("x.solution").c_str()), nullptr);
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(Exists("x.solution"));
    EXPECT_EQ(g_currentProject, nullptr);
    EXPECT_EQ(workspace.OpenDocumentFile(nullptr), nullptr);
    EXPECT_EQ(workspace.GetFirstDocPosition(), nullptr);
    EXPECT_EQ(g_currentProject, nullptr);
    // With nothing open there is nothing that could refuse, so the answer is true.
    EXPECT_TRUE(workspace.RunCloseScripts());
}

} // namespace
