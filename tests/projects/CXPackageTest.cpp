// Packages as the project file stores them and as build scripts ask them:
// the record of every version, where a source's built file goes, which files
// belong to a package, and the refusals of damaged records and bad arguments.
#include "projects/CXPackage.h"

#include "app/shared/CXList.h"
#include "app/shared/CXMap.h"
#include "app/shared/OutputLines.h"
#include "app/shared/ScriptParams.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "app/workspace/ProjectHost.h"
#include "scriptobjects/data/CXFile.h"
#include "scriptobjects/data/CXProperty.h"

#include "tests/app/ArchiveBytes.h"
#include "tests/platform/base/TempTree.h"

#include "platform/base/utf.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/CWinApp.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace archive_bytes;

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.GetString()); }

// A package record of any version, with the fields that version has.
struct Record {
    // The reader picks fields by version, so a test that changes only this number gets a record of
    // that age. Fields the version lacks may still be set here: Build() leaves them out.
    int version = CXPackage::kRecordVersion;
    int autoInclude = 1;
    int subfolders = 1;
    std::u16string type = u"Java";
    std::u16string name;
    std::u16string display;
    std::u16string source;
    std::u16string destination;
    std::u16string fileTypes;
    int includeInBuild = 1;
    std::vector<std::u16string> excluded;
    std::vector<std::u16string> included;
    // Build() writes the terminator itself, so these bytes hold only name and value pairs. A
    // terminator added here would end the property list early and shift every field after it.
    Bytes properties; // pairs, without the terminator
    int reserved = 0;
    std::u16string extra;

    // Writes the fields in the order the reader takes them. Each test on the version marks the
    // first version that has the field, so version 2 gets name, source, destination, file types,
    // the build flag and the excluded list, but no type and no included list.
    Bytes Build() const
    {
        Bytes out = I32(version);
        if (version >= 4) out += I32(autoInclude);
        if (version >= 10) out += I32(subfolders);
        if (version >= 5) out += WStr(type);
        // Version 0 consists of the version number alone. The two tests above on 4 and 10 and the
        // one on 5 have already failed for it, so only four bytes go out.
        if (version == 0) return out;
        out += WStr(name);
        if (version >= 11) out += WStr(display);
        out += WStr(source) + WStr(destination) + WStr(fileTypes) + I32(includeInBuild);
        if (version >= 2) {
            for (const auto& item : excluded) out += WStr(item);
            // The terminator is written even when the list is empty. Without it the reader would
            // take the next field for another entry of the list.
            out += kEnd;
        }
        if (version >= 6) {
            for (const auto& item : included) out += WStr(item);
            out += kEnd;
        }
        if (version >= 7) out += properties + kEnd;
        if (version >= 8) out += I32(reserved);
        if (version >= 12) out += WStr(extra);
        return out;
    }
};

// Holds the package's one reference.
struct Held {
    explicit Held(CXPackage* p) : p(p) {}
    ~Held()
    {
        if (p) p->Release();
    }
    // A copy would release the same reference a second time, so copying is ruled out and the tests
    // pass the bare pointer on instead.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    CXPackage* operator->() const { return p; }
    CXPackage& operator*() const { return *p; }
    CXPackage* p;
};

Bytes Store(CXPackage& package)
{
    // The archive gets its own scope because it buffers what is written: its destructor closes it
    // and flushes the rest into the memory file. Asking for the length before that could give a
    // short record.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        package.Serialize(ar);
    }
    const auto length = static_cast<size_t>(file.GetLength());
    Bytes out(length, '\0');
    // Storing leaves the file position at the end, so it has to go back to the start before the
    // bytes can be read.
    file.SeekToBegin();
    file.Read(out.data(), static_cast<UINT>(length));
    return out;
}

void Load(CXPackage& package, const Bytes& bytes)
{
    // The memory file works directly on the buffer it is given and wants it writable, hence the
    // copy. The declaration order matters too: archive, file and buffer are destroyed in that
    // sequence, also when Serialize throws.
    Bytes copy = bytes;
    CMemFile file(reinterpret_cast<BYTE*>(copy.data()), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    package.Serialize(ar);
}

std::string Paths(CXList* list)
{
    std::vector<std::string> items;
    POSITION position = list->GetHeadPosition();
    while (position) {
        const VARIANT* item = list->GetNext(position);
        auto* file = CXFile::FromVariant(*item);
        items.push_back(file ? U8(file->m_strPath) : U8(list->GetNextString(position)));
    }
    // Sorting makes the result independent of the order in which the package found its files, so a
    // test can compare against one fixed string.
    std::sort(items.begin(), items.end());
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
}

// Takes a List result over and lists its paths, sorted.
std::string ListPaths(VARIANT value)
{
    // The variant must hold an object, since its pointer is read without a look at the type. If
    // that object is some other class, the cast gives null and the marker text turns up in the
    // failed comparison.
    auto* list = dynamic_cast<CXList*>(CCmdTarget::FromIDispatch(value.pdispVal));
    const std::string out = list ? Paths(list) : "<no list>";
    // This drops the reference that came with the result, so it may only happen after the paths
    // have been read from the list.
    VariantClear(&value);
    return out;
}

// The string is allocated for the variant, so the caller has to pass it to VariantClear when done.
VARIANT Text(const std::u16string& text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text.c_str());
    return v;
}

// Replaces what a package would show to a user with recorders: message boxes go to messages_,
// output lines to lines_, and additions to and removals from the project panel to panel_. Tests
// read these vectors afterwards, and clear them before a step whose own effect they want to see
// alone.
class PackageTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        AfxSetMessageBoxHandler([this](HWND, LPCTSTR text, LPCTSTR, UINT) {
            messages_.push_back(vesk::Utf16ToUtf8(text));
            // The box is answered at once with OK, so a test that provokes a message doesn't wait
            // for anyone.
            return IDOK;
        });
        SetOutputSink([this](const OutputRequest& r, WPARAM) {
            // The text is converted and stored as a string of its own, because the request is only
            // at hand during the call.
            lines_.push_back(vesk::Utf16ToUtf8(static_cast<LPCTSTR>(r.text)));
        });
        ProjectHost host;
        host.runNotifyScript = [](const CString&) {};
        host.runEventScriptBool = [](const CString&) { return false; };
        host.postNotification = [](const CString&) {};
        host.saveModifiedDocuments = [] { return true; };
        // The panel is reported as present, so that title changes reach the two panel callbacks
        // below.
        host.hasProjectPanel = [this] { return true; };
        host.attachProject = [](CWorkspaceDoc&) { return true; };
        host.detachProject = [](CWorkspaceDoc&) {};
        host.addPackageItem = [this](CProjectPackage&) { panel_.push_back("add"); };
        host.removePackageItem = [this](CProjectPackage&) { panel_.push_back("remove"); };
        SetProjectHost(host);
    }

    void TearDown() override
    {
        // The project goes first, while the host callbacks and recorders are still installed.
        // These capture the fixture, so they are taken out here before it is destroyed. Deleting
        // is harmless when no project was opened, as the pointer is then null.
        delete project_;
        project_ = nullptr;
        SetProjectHost({});
        SetOutputSink(nullptr);
        AfxSetMessageBoxHandler({});
        TempTree::TearDown();
    }

    // Opens an empty project file "p.pxv" at the root, read-only on request.
    CWorkspaceDoc& OpenProject(bool readOnly = false)
    {
        MakeFile("p.pxv", "", readOnly ? 0444 : 0644);
        // The fixture owns the project through this one pointer. A test that opens a second one
        // must delete the first and reset the pointer itself, or the first would be lost.
        project_ = new CWorkspaceDoc;
        EXPECT_TRUE(project_->OnOpenDocument(P("p.pxv").c_str()));
        return *project_;
    }

    // Source and destination are given relative to the test's root folder, while the type, file
    // types, name and extra types go in as they are. The caller owns the returned reference,
    // normally through Held.
    CXPackage* Make(const std::u16string& type, const std::u16string& fileTypes, const std::string& source,
                    const std::string& destination, const std::u16string& name = u"", const std::u16string& extra = u"")
    {
        return new CXPackage(type.c_str(), fileTypes.c_str(), P(source).c_str(), P(destination).c_str(),
                             name.c_str(), extra.c_str());
    }

    // A package read from a record, its base the project file at the root.
    CXPackage* Read(const Bytes& bytes)
    {
        // The project folder has to be set before loading, because paths in the record that begin
        // with a backslash are resolved against it while they are read.
        auto* package = new CXPackage;
        package->SetProjectFolder(P("p.pxv").c_str());
        try {
            // A damaged record makes this throw before anyone holds the package. The handler
            // therefore releases it and passes the same exception on, so callers can still catch
            // the exact type.
            Load(*package, bytes);
        } catch (...) {
            package->Release();
            throw;
        }
        return package;
    }

    std::vector<std::string> messages_;
    std::vector<std::string> lines_;
    std::vector<std::string> panel_;
    CWorkspaceDoc* project_ = nullptr;
};

// Uses the newest version with every field away from its default, so a field that is skipped or
// swapped shows up either in the getters or in the byte comparison at the end.
TEST_F(PackageTest, ACurrentRecordReadsBackAndIsWrittenAgainByteForByte)
{
    MakeFile("src/com/acme/A.java", "package com.acme;");
    Record record;
    record.autoInclude = 0;
    record.subfolders = 0;
    record.name = u"com.acme";
    record.display = u"Acme";
    record.source = u"\\src/com/acme";
    // A lone newline stands for the base folder itself. For the destination that base is the
    // project file's folder; in the excluded list below it is the source folder.
    record.destination = u"\n"; // the project file's folder
    record.fileTypes = u".java.class";
    record.includeInBuild = 0;
    record.excluded = {u"\n", u"\\gone.java"}; // the source folder itself, and a file that vanished
    record.included = {u"\\A.java"};
    record.properties = WStr(u"k") + I4Value(5) + WStr(u"s") + BStrValue("x");
    record.reserved = 7;
    record.extra = u".gif.jpg";
    Held package(Read(record.Build()));

    EXPECT_EQ(U8(package->GetSourcePath()), N("src/com/acme"));
    EXPECT_EQ(U8(package->GetDestinationPath()), N(""));
    EXPECT_TRUE(package->GetDestinationNotSource()) << "the root is neither the source nor its class root";
    // The class root is the source folder without the folders of the package name: src/com/acme
    // less com/acme leaves src.
    EXPECT_EQ(U8(package->GetSourceClassRoot()), N("src"));
    // The display name wins over the name "com.acme". The message about the vanished file further
    // down still uses the name.
    EXPECT_EQ(U8(package->GetBuildName()), "Acme");
    EXPECT_FALSE(package->IsAutoInclude());
    EXPECT_FALSE(package->GetIncludeSubdirectories());
    EXPECT_FALSE(package->GetIncludeInBuild());
    EXPECT_EQ(U8(package->GetSourceFileTypes()), ".java.");
    EXPECT_EQ(package->GetExtraViewExtensions().size(), 2u);
    void* unused = nullptr;
    EXPECT_TRUE(package->GetExcludedFiles().Lookup(P("src/com/acme").c_str(), unused)) << "\"\\n\" is the source folder";
    EXPECT_TRUE(package->GetIncludedFiles().Lookup(P("src/com/acme/A.java").c_str(), unused));
    ASSERT_NE(package->FindProperty(u"s"), nullptr);
    EXPECT_EQ(package->FindProperty(u"k")->lVal, 5);
    // Just one line is expected: the entry for the source folder itself exists and raises no
    // complaint.
    EXPECT_EQ(lines_, (std::vector<std::string>{"Item \"" + N("src/com/acme/gone.java") +
                                                "\" not found for package \"com.acme\" Item has been removed from the "
                                                "file list."}));

    // Everything but the vanished entry must come back unchanged, including the reserved value 7,
    // for which this test has no getter.
    Record written = record;
    written.excluded = {u"\n"};
    EXPECT_EQ(Store(*package), written.Build()) << "the vanished file is no longer written";
}

TEST_F(PackageTest, PropertiesKeepTheirObjectsAndAnEqualPackageComesBack)
{
    MakeDir("src");
    // Setting a property through the script member needs an open, writable project; otherwise the
    // call returns false and stores nothing.
    OpenProject();
    Held package(Make(u"Custom", u".txt.out", "src", "out", u"docs", u"*.png"));
    package->SetProjectFolder(P("p.pxv").c_str());
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 42;
    auto* property = new CXProperty(u"custom\\build\\level", number, u"", u"", CXProperty::kBuild, 0, u"%s");
    VARIANT object;
    VariantInit(&object);
    object.vt = VT_DISPATCH;
    // FALSE asks for no additional reference, so the variant takes over the one from new.
    // VariantClear then gives it up, and the property lives on only through the reference the
    // package took.
    object.pdispVal = property->GetIDispatch(FALSE);
    EXPECT_TRUE(package->SetPropertyMember(u"level", object));
    VariantClear(&object);

    // Stores the package and reads it into a second one, so the checks below look at what went
    // through the record and not at the object set above.
    Held read(Read(Store(*package)));
    EXPECT_TRUE(read->IsEqualTo(package.p));
    EXPECT_EQ(U8(read->GetExtraViewFileTypes()), ".png");
    const VARIANT* stored = read->FindProperty(u"level");
    ASSERT_NE(stored, nullptr);
    // The text check alone would pass for a plain string "42" as well, so the class of the stored
    // object is checked first.
    ASSERT_NE(VariantToObject(*stored, RUNTIME_CLASS(CXProperty)), nullptr) << "a Property object, not its text";
    EXPECT_EQ(U8(CXProperty::TextOfStored(*stored)), "42");
}

TEST_F(PackageTest, OlderRecordsReadAsTheirVersionsHadThem)
{
    MakeFile("src/com/acme/A.java");
    MakeFile("src/com/acme/B.java");
    struct Case {
        Record record;
        // type|fileTypes|auto|subfolders|display|excluded|included|properties|reserved|extra|destination
        std::string expected;
    };
    // Fills in every field whatever the version, with values that differ from the defaults. What a
    // version doesn't have must then show its default in the summary: auto-include is 0 here, yet
    // versions 0, 2 and 3 are expected to report 1. Both listed sources exist, so no entry is
    // dropped.
    auto record = [](int version, std::u16string type, std::u16string fileTypes) {
        Record r;
        r.version = version;
        r.type = std::move(type);
        r.fileTypes = std::move(fileTypes);
        r.name = u"com.acme";
        r.display = u"D";
        r.source = u"\\src/com/acme";
        r.destination = u"\\src/com/acme";
        r.excluded = {u"\\A.java"};
        r.included = {u"\\B.java"};
        r.properties = WStr(u"k") + I4Value(1);
        r.reserved = 3;
        r.extra = u".gif";
        r.autoInclude = 0;
        return r;
    };
    Record v0 = record(0, u"", u"");
    Record v2 = record(2, u"", u".JAVA.class");
    // Version 2 stores full paths, so the relative ones set by the helper are replaced.
    v2.source = P("src/com/acme");
    v2.destination = P("out");
    v2.excluded = {P("src/com/acme/A.java")};
    Record v4 = record(4, u"", u"");
    const Case cases[] = {
        // Nothing but the version: the defaults, and the Java type.
        {v0, "Java||1|1||0|0|0|0||"},
        // Full paths; the type upgrade gives Java's file types; the destination stands.
        {v2, "Java|.java.class|1|1||1|0|0|0||" + N("out")},
        // From 3 relative paths; a Java destination equal to its source is the class root.
        {record(3, u"", u""), "Java|.java.class|1|1||1|0|0|0||" + N("src")},
        // From 4 the auto-include flag, which subfolders follow until 10.
        {v4, "Java|.java.class|0|0||1|0|0|0||" + N("src")},
        {record(8, u"VRML", u""), "VRML|.wrl.wrl|0|0||1|1|1|3||" + N("src/com/acme")},
        {record(8, u".xyz", u""), "Custom|.xyz|0|0||1|1|1|3||" + N("src/com/acme")},
        {record(8, u"Perl", u""), "Perl|.perl|0|0||1|1|1|3||" + N("src/com/acme")},
        // From 9 the stored file types stand (in lower case); an extension type is still Custom.
        {record(9, u".xyz", u".XYZ.Out"), "Custom|.xyz.out|0|0||1|1|1|3||" + N("src/com/acme")},
        {record(11, u"HTML", u".html.html"), "HTML|.html.html|0|1|D|1|1|1|3||" + N("src/com/acme")},
        {record(12, u"HTML", u".html.html"), "HTML|.html.html|0|1|D|1|1|1|3|.gif|" + N("src/com/acme")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.version);
        lines_.clear();
        Held p(Read(c.record.Build()));
        PackagePropertyMap properties;
        p->CopyPropertiesTo(properties);
        // The copies belong to this test and have to be cleared. The map keeps its entries, so its
        // size still counts the properties in the summary.
        for (auto& [key, value] : properties) VariantClear(&value);
        // The reserved value is only kept: it is written just before the extra types.
        const Bytes again = Store(*p);
        // Counts back from the end of the rewritten record, which is always in the newest form:
        // the extra types come last and the four bytes of the reserved value directly before them.
        // The same sum works for records whose own version had neither field.
        const size_t reservedAt = again.size() - WStr(p->GetExtraViewFileTypes().GetString()).size() - 4;
        const int reserved = *reinterpret_cast<const int*>(again.data() + reservedAt);
        const std::string summary = U8(p->GetPackageType()) + "|" + U8(p->GetFileTypes()) + "|" +
                                    std::to_string(p->IsAutoInclude()) + "|" +
                                    std::to_string(p->GetIncludeSubdirectories()) + "|" + U8(p->GetDisplayName()) +
                                    "|" + std::to_string(p->GetExcludedFiles().GetCount()) + "|" +
                                    std::to_string(p->GetIncludedFiles().GetCount()) + "|" +
                                    std::to_string(properties.size()) + "|" + std::to_string(reserved) + "|" +
                                    U8(p->GetExtraViewFileTypes()) + "|" + U8(p->GetDestinationPath());
        EXPECT_EQ(summary, c.expected);
        // The message part is evaluated only when the check fails, so front() is never called on
        // an empty vector.
        EXPECT_TRUE(lines_.empty()) << lines_.front();
    }
}

// Each case gives one package and one source. The result is the destination plus the folders of
// the source, with the extension changed to the second of the two file types.
TEST_F(PackageTest, ASourcesBuiltFileGoesBelowTheDestination)
{
    MakeFile("src/com/acme/A.java", "// A\npackage com.acme;\nclass A {}");
    MakeFile("src/com/acme/B.java", "class B {}");
    // The declared package beats the folder the file lies in: this one is in com/acme but declares
    // other.pkg, so its class is expected in out/other/pkg.
    MakeFile("src/com/acme/C.java", "package other.pkg; class C {}");
    MakeFile("site/a/b.htm");
    MakeFile("site/x.java.d/c.htm");
    MakeFile("site2/d.htm");
    struct Case {
        std::u16string type, fileTypes;
        std::string source, destination;
        std::u16string name;
        std::string file;
        std::string expected; // below the root; "" for none
    } cases[] = {
        // The package a Java file declares names its folders, else its place below the class root does.
        {u"Java", u".java.class", "src/com/acme", "out", u"com.acme", "src/com/acme/A.java", "out/com/acme/A.class"},
        {u"Java", u".java.class", "src/com/acme", "out", u"com.acme", "src/com/acme/B.java", "out/com/acme/B.class"},
        {u"Java", u".java.class", "src/com/acme", "out", u"com.acme", "src/com/acme/C.java", "out/other/pkg/C.class"},
        // A Java package built into its own sources: the class root.
        {u"Java", u".java.class", "src/com/acme", "src/com/acme", u"com.acme", "src/com/acme/B.java",
         "src/com/acme/B.class"},
        // Other packages change the extension to the destination type...
        {u"HTML", u".html.html", "site", "out", u"", "site/a/b.htm", "out/a/b.html"},
        // ...which a folder named like a Java file does not turn into a class...
        {u"HTML", u".html.html", "site", "out", u"", "site/x.java.d/c.htm", "out/x.java.d/c.html"},
        // ...and a type with a wildcard leaves alone.
        {u"HTML", u".html.*", "site", "out", u"", "site/a/b.htm", "out/a/b.htm"},
        // A sibling folder that begins with the source folder's name is outside it.
        {u"HTML", u".html.html", "site", "out", u"", "site2/d.htm", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Held p(Make(c.type, c.fileTypes, c.source, c.destination, c.name));
        const std::string destination = U8(p->GetDestinationFile(P(c.file).c_str()));
        // No built file is reported as an empty string. It is compared as such and not as a path
        // below the root, since an empty relative path would mean the root folder itself.
        EXPECT_EQ(destination, c.expected.empty() ? "" : N(c.expected));
    }
}

// Extra types are given as a list of patterns and kept as joined extensions. First comes that
// conversion, which keeps the letter case, then the question which files the extensions make part
// of the package.
TEST_F(PackageTest, ExtraViewTypesAreWholeExtensions)
{
    struct Normal {
        std::u16string given;
        std::string stored;
        size_t extensions;
    } normals[] = {{u"*.gif; *.jpg", ".gif.jpg", 2}, {u"*.gif,*.JPG", ".gif.JPG", 2}, {u"", "", 0}, {u"*.*", ".*", 1}};
    for (const auto& n : normals) {
        Held p(Make(u"HTML", u".html.html", "site", "site", u"", n.given));
        EXPECT_EQ(U8(p->GetExtraViewFileTypes()), n.stored);
        EXPECT_EQ(p->GetExtraViewExtensions().size(), n.extensions);
    }

    for (const char* file : {"site/a.html", "site/sub/b.html", "site/p.gif", "site/q.JPG", "site/x.g", "site/x.if",
                             "site/x.txt", "site/.h.gif", "other/o.html"})
        MakeFile(file);
    Held p(Make(u"HTML", u".html.html", "site", "site", u"", u"*.gif; *.jpg"));
    struct Case {
        // The first two files belong through the package's own type, the next two through the
        // extra types. q.JPG matches although the list says .jpg, so letter case doesn't count.
        const char* file;
        bool member;
    } cases[] = {
        {"site/a.html", true}, {"site/sub/b.html", true}, {"site/p.gif", true}, {"site/q.JPG", true},
        // Parts of an extension in the list are not in it.
        {"site/x.g", false}, {"site/x.if", false}, {"site/x.txt", false},
        // Hidden and missing files never are; nor sources outside the source folder.
        {"site/.h.gif", false}, {"site/gone.gif", false}, {"other/o.html", false},
    };
    for (const auto& c : cases) EXPECT_EQ(p->IsBuildFile(P(c.file).c_str()), c.member) << c.file;
    // The change works on the same package that accepted site/sub/b.html a moment ago, so
    // membership has to follow the current setting.
    p->SetIncludeSubdirectories(FALSE);
    EXPECT_FALSE(p->IsBuildFile(P("site/sub/b.html").c_str())) << "subfolders switched off";
    CStringList extra;
    // Only files that belong through the extra types are collected. a.html is left out because it
    // has the package's main type, and .h.gif because it is hidden.
    p->CollectExtraViewFiles(extra);
    EXPECT_EQ(extra.GetCount(), 2) << "p.gif and q.JPG";
}

// With automatic inclusion the package takes all matching files except the excluded ones; without
// it, only those on the included list. Switching must carry the current files over: A and B are
// listed, C is excluded, and notes.txt has the wrong type.
TEST_F(PackageTest, SwitchingAutomaticInclusionKeepsTheFiles)
{
    for (const char* file : {"src/A.java", "src/sub/B.java", "src/sub/C.java", "src/notes.txt"}) MakeFile(file);
    CWorkspaceDoc& project = OpenProject();
    Held p(Make(u"Java", u".java.class", "src", "out"));
    VARIANT left = Text(P("src/sub/C.java"));
    EXPECT_TRUE(p->ExcludeFileMember(left));
    VariantClear(&left);
    const std::string files = N("src/A.java") + "," + N("src/sub/B.java");
    EXPECT_EQ(ListPaths(p->GetFileListMember(FALSE)), files);

    // Excluding a file has already marked the project as changed. The flag is reset so that the
    // next check proves the switch itself sets it.
    project.SetModifiedFlag(FALSE);
    p->SetAutoIncludeMember(FALSE);
    EXPECT_TRUE(project.IsModified());
    EXPECT_EQ(p->GetIncludedFiles().GetCount(), 2);
    EXPECT_EQ(ListPaths(p->GetFileListMember(FALSE)), files);
    // The left-out list holds sources only: C appears, notes.txt does not.
    EXPECT_EQ(ListPaths(p->GetFileListMember(TRUE)), N("src/sub/C.java")) << "the sources left out";
    VARIANT outOfDateOnly;
    VariantInit(&outOfDateOnly);
    EXPECT_EQ(ListPaths(p->GetBuildFileListMember(outOfDateOnly)), files) << "nothing is built yet";

    p->SetAutoIncludeMember(TRUE);
    // Switching back empties the included list but keeps the exclusion, which is why C is still
    // missing from the files below.
    EXPECT_EQ(p->GetIncludedFiles().GetCount(), 0);
    EXPECT_EQ(ListPaths(p->GetFileListMember(FALSE)), files);
}

// Covers the three states of a source: A has a class made after it, B has none, and C has one that
// is older. B and C need building, A does not.
TEST_F(PackageTest, OnlyOutOfDateSourcesAreBuilt)
{
    MakeFile("src/com/acme/A.java", "package com.acme;");
    MakeFile("src/com/acme/B.java", "package com.acme;");
    MakeFile("src/com/acme/C.java", "package com.acme;");
    MakeFile("out/com/acme/A.class");
    MakeFile("out/com/acme/C.class");
    // C's class is older than its source.
    struct timespec times[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, N("out/com/acme/C.class").c_str(), times, 0), 0);
    Held p(Make(u"Java", u".java.class", "src/com/acme", "out", u"com.acme"));
    VARIANT missing;
    VariantInit(&missing);
    // Automation passes an omitted optional argument as VT_ERROR. Here it has the effect of asking
    // for out-of-date sources only, while an explicit false, further down, lists all three.
    missing.vt = VT_ERROR;
    EXPECT_EQ(ListPaths(p->GetBuildFileListMember(missing)), N("src/com/acme/B.java") + "," + N("src/com/acme/C.java"));
    VARIANT all;
    VariantInit(&all);
    all.vt = VT_BOOL;
    all.boolVal = VARIANT_FALSE;
    EXPECT_EQ(ListPaths(p->GetBuildFileListMember(all)),
              N("src/com/acme/A.java") + "," + N("src/com/acme/B.java") + "," + N("src/com/acme/C.java"));
    // The destination list names the files a build would make, so B.class is in it although it
    // doesn't exist yet.
    EXPECT_EQ(ListPaths(p->GetDestinationFileListMember()),
              N("out/com/acme/A.class") + "," + N("out/com/acme/B.class") + "," + N("out/com/acme/C.class"));
}

TEST_F(PackageTest, APathFindsThePackageThatHoldsIt)
{
    for (const char* file : {"src/a/A.java", "site/x/b.html", "site/c.html", "src2/A.java"}) MakeFile(file);
    EXPECT_EQ(FindPackageForPath(P("src/a/A.java").c_str(), true), nullptr) << "no project";
    CWorkspaceDoc& project = OpenProject();
    Held javaHeld(Make(u"Java", u".java.class", "src", "src"));
    Held htmlHeld(Make(u"HTML", u".html.html", "site", "site"));
    CXPackage* java = javaHeld.p;
    CXPackage* html = htmlHeld.p;
    // Only the HTML package refuses subfolders. This makes site/x/b.html belong to nobody in
    // either way of asking, while src/a/A.java is found below its package's folder.
    html->SetIncludeSubdirectories(FALSE);
    project.AddProjectItem(java);
    project.AddProjectItem(html);
    // The src2 case guards against comparing paths as plain text: src2/A.java begins with "src"
    // but lies outside that folder.
    struct Case {
        const char* path;
        bool bySubfolder;
        CXPackage* expected;
    } cases[] = {
        {"src/a/A.java", false, java}, {"site/c.html", false, html},
        // A folder belongs to a package only when asked by folder, and only below one that takes subfolders.
        {"src/a", false, nullptr},     {"src/a", true, java},        {"src", true, java},
        {"site/x/b.html", false, nullptr}, {"site/x/b.html", true, nullptr},
        {"src2/A.java", true, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindPackageForPath(P(c.path).c_str(), c.bySubfolder), c.expected) << c.path << " " << c.bySubfolder;
}

TEST_F(PackageTest, MissingFoldersAreReported)
{
    MakeDir("src");
    MakeDir("out");
    // Both missing folders produce a warning, but only a missing source makes the check fail; a
    // missing destination still returns TRUE.
    struct Case {
        std::string source, destination;
        BOOL found;
        std::vector<std::string> lines;
    } cases[] = {
        {"src", "out", TRUE, {}},
        {"nosrc", "out", FALSE, {"Warning: Source path \"" + N("nosrc") + "\" not found for package \"n\"\r\n"}},
        {"src", "noout", TRUE, {"Warning: Destination path \"" + N("noout") + "\" not found for package \"n\"\r\n"}},
    };
    for (const auto& c : cases) {
        lines_.clear();
        Held p(Make(u"HTML", u".html.html", c.source, c.destination, u"n"));
        EXPECT_EQ(p->CheckPaths(), c.found);
        EXPECT_EQ(lines_, c.lines);
    }
}

// Damage has to end in an exception the caller can catch by type, without leaving a half-read
// package behind. Read() releases the package on the way out, and the handlers here delete the
// exception objects, which are thrown as pointers.
TEST_F(PackageTest, DamagedRecordsFailCleanly)
{
    MakeFile("src/A.java");
    Record valid;
    valid.name = u"n";
    valid.source = u"\\src";
    valid.destination = u"\\out";
    valid.fileTypes = u".java.class";
    valid.excluded = {u"\\A.java"};
    valid.properties = WStr(u"k") + BStrValue("value");
    valid.extra = u".gif";
    const Bytes bytes = valid.Build();
    // Tries every length short of the whole record, so the cut falls once at each byte: inside
    // numbers, strings, lists and property values. The last field isn't empty, so even the longest
    // cut lacks something the reader needs.
    for (size_t length = 0; length < bytes.size(); ++length) {
        bool failed = false;
        try {
            Held p(Read(bytes.substr(0, length)));
        } catch (CArchiveException* e) {
            e->Delete();
            failed = true;
        }
        EXPECT_TRUE(failed) << "cut at " << length;
    }

    // A string that claims more characters than the record has.
    bool failed = false;
    try {
        // The version and the two flags are valid, so the reader reaches the type string. Its
        // length is far beyond the two characters that follow, and this must end in the same
        // archive exception as a cut record.
        Held p(Read(I32(12) + I32(1) + I32(1) + S({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0x7F}) + "ab"));
    } catch (CArchiveException* e) {
        e->Delete();
        failed = true;
    }
    EXPECT_TRUE(failed);

    // A newer record: the user is told, and the read stops.
    Record newer;
    // One above the newest version used here. This case raises a user exception, not an archive
    // exception, after the message has been shown.
    newer.version = 13;
    failed = false;
    try {
        Held p(Read(newer.Build()));
    } catch (CUserException* e) {
        e->Delete();
        failed = true;
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(messages_, std::vector<std::string>{"This project was created by a newer version of this program. It "
                                                  "cannot be opened by this version."});
}

TEST_F(PackageTest, StrangeButReadableRecordsKeepTheirPlace)
{
    MakeFile("src/A.java");
    // The file exists, so its entry can only be refused for lying outside the source folder and
    // not for being missing.
    MakeFile("secret.java");
    Record record;
    record.name = u"n";
    record.source = u"\\src";
    record.destination = u"\\src";
    // An entry that climbs out of the source folder names no file of the package.
    record.excluded = {u"\\../secret.java", u"\\A.java"};
    // A value of a type the archive form does not carry is its type word alone.
    record.properties = WStr(u"odd") + S({0x0C, 0x20}) + WStr(u"k") + I4Value(9);
    record.reserved = 5;
    record.extra = u".png";
    Held p(Read(record.Build()));
    EXPECT_EQ(p->GetExcludedFiles().GetCount(), 1);
    void* unused = nullptr;
    EXPECT_TRUE(p->GetExcludedFiles().Lookup(P("src/A.java").c_str(), unused));
    ASSERT_EQ(lines_.size(), 1u);
    // The message is expected to name the path with the ".." already resolved, which is
    // secret.java directly below the root.
    EXPECT_NE(lines_[0].find(N("secret.java")), std::string::npos) << lines_[0];
    ASSERT_NE(p->FindProperty(u"k"), nullptr);
    EXPECT_EQ(p->FindProperty(u"k")->lVal, 9) << "the fields after the odd value are in place";
    // The extra types are the last field, so a correct value here shows that nothing before it was
    // read too long or too short.
    EXPECT_EQ(U8(p->GetExtraViewFileTypes()), ".png");
}

// There are two ways to refuse. Without a project, or with a read-only one, the call returns
// false; with a writable project, a path that isn't the package's raises a script error.
TEST_F(PackageTest, FileMembersRefuseWhatIsNotTheirs)
{
    MakeFile("src/A.java");
    MakeFile("src2/B.java");
    Held p(Make(u"Java", u".java.class", "src", "src"));
    VARIANT inside = Text(P("src/A.java"));
    EXPECT_FALSE(p->ExcludeFileMember(inside)) << "no project";
    {
        CWorkspaceDoc& readOnly = OpenProject(true);
        VARIANT value;
        VariantInit(&value);
        EXPECT_FALSE(p->ExcludeFileMember(inside));
        EXPECT_FALSE(p->SetPropertyMember(u"k", value));
        EXPECT_FALSE(p->ExcludeFile(P("src/A.java").c_str()));
        EXPECT_FALSE(readOnly.IsModified());
        // Frees the fixture's pointer for the writable project that follows. The reference above
        // is dead from here on, and the block ends before anything could use it.
        delete project_;
        project_ = nullptr;
    }
    CWorkspaceDoc& project = OpenProject();
    struct Case {
        std::u16string path;
        const char* member;
    } refused[] = {
        {u"", "excludeFile"},
        {P("src2/B.java"), "excludeFile"},
        {P("src2/B.java"), "includeFile"},
    };
    for (const auto& c : refused) {
        VARIANT value = Text(c.path);
        try {
            std::string(c.member) == "excludeFile" ? p->ExcludeFileMember(value) : p->IncludeFileMember(value);
            // Reached only if the call returned without throwing, which is itself the failure.
            ADD_FAILURE() << c.member << " took " << vesk::Utf16ToUtf8(c.path);
        } catch (const DispatchException& e) {
            EXPECT_EQ(e.code, 1000);
            EXPECT_EQ(vesk::Utf16ToUtf8(e.description),
                      std::string("Error: Expecting either a valid file or valid path in call to Package.") + c.member +
                          "()");
        }
        VariantClear(&value);
    }
    EXPECT_FALSE(project.IsModified()) << "a refused call changes nothing";
    // The plain method just returns false for a file outside the source folder, where the script
    // member with the same path throws.
    EXPECT_FALSE(p->ExcludeFile(P("src2/B.java").c_str()));
    EXPECT_TRUE(p->ExcludeFileMember(inside));
    EXPECT_TRUE(project.IsModified());
    EXPECT_FALSE(p->IsBuildFile(P("src/A.java").c_str()));
    // Including the file again undoes the exclusion, so the package, which still includes
    // automatically, takes it back.
    EXPECT_TRUE(p->IncludeFileMember(inside));
    EXPECT_TRUE(p->IsBuildFile(P("src/A.java").c_str()));
    VariantClear(&inside);
}

TEST_F(PackageTest, ANewTitleIsShownThroughThePanel)
{
    OpenProject();
    Held p(Make(u"HTML", u".html.html", "site", "site", u"n"));
    p->SetTitle(u"Web");
    EXPECT_TRUE(panel_.empty()) << "a package outside the project is not in the panel";
    project_->AddProjectItem(p.p);
    // Adding the package may itself reach the panel and mark the project, so both records are
    // reset before the title is tried again.
    panel_.clear();
    project_->SetModifiedFlag(FALSE);
    p->SetTitle(u"Web");
    EXPECT_TRUE(panel_.empty()) << "the same title changes nothing";
    p->SetTitle(u"Site");
    // A new title takes the item out of the panel and puts it back, in that order.
    EXPECT_EQ(panel_, (std::vector<std::string>{"remove", "add"}));
    EXPECT_TRUE(project_->IsModified());
    EXPECT_EQ(U8(p->GetBuildName()), "Site");
}

} // namespace
