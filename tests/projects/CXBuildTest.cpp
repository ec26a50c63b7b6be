// Builds as build scripts and the solution file see them: which files a
// build holds in both modes, where each source's built file goes, the lists
// of linked builds (cycles included), the record with named folders and the
// type's version check, and the refusal of an empty file argument.
#include "tests/projects/SolutionFixture.h"

#include "app/shared/NamedFolders.h"
#include "app/shared/ScriptParams.h"
#include "app/shared/VariantArchive.h"
#include "scripting/objects/BuildTypeRegistration.h"
#include "scriptobjects/data/CXPropertyBridge.h"
#include "scriptobjects/data/CXPropertyTree.h"

#include "platform/com/DispatchTable.h"

namespace {

using namespace archive_bytes;

VARIANT Bool(bool flag)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

// The text is held by the variant, so the caller must clear it or pass it on to something that
// does.
VARIANT Text(const std::u16string& text)
{
    VARIANT v;
    VariantInit(&v);
    SetVariantString(v, text);
    return v;
}

// Takes over the reference a new build starts with and releases it at the end of the scope,
// without adding one. Copying is barred because two holders would release the same reference
// twice.
struct Held {
    explicit Held(CXBuild* b) : b(b) {}
    ~Held() { b->Release(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    CXBuild* operator->() const { return b; }
    CXBuild& operator*() const { return *b; }
    CXBuild* b;
};

// Gives the bare record that Serialize writes, without the class tag that precedes it in a
// solution file.
Bytes Store(CXBuild& build)
{
    CMemFile file;
    {
        // The archive buffers its output and flushes when destroyed, so it must go out of scope
        // before the length is taken. The file position is then at the end, hence the seek before
        // reading.
        CArchive ar(&file, CArchive::store);
        build.Serialize(ar);
    }
    const auto length = static_cast<size_t>(file.GetLength());
    Bytes out(length, '\0');
    file.SeekToBegin();
    file.Read(out.data(), static_cast<UINT>(length));
    return out;
}

void Load(CXBuild& build, const Bytes& bytes)
{
    // CMemFile needs writable memory and does not copy the buffer it is given. The copy is
    // declared first so that it outlives both the file and the archive.
    Bytes copy = bytes;
    CMemFile file(reinterpret_cast<BYTE*>(copy.data()), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    build.Serialize(ar);
}

// The source tree covers the borderline cases: a file of another type, a nested folder, "obj" at
// two depths, a hidden file, and "src2", whose path begins with the text of "src".
class BuildTest : public SolutionFixture {
protected:
    void SetUp() override
    {
        SolutionFixture::SetUp();
        for (const char* file : {"p/src/A.java", "p/src/B.txt", "p/src/sub/C.java", "p/src/obj/D.java",
                                 "p/src/sub/obj/E.java", "p/src/.G.java", "p/src2/X.java"})
            MakeFile(file, "class X {}\n");
    }
};

TEST_F(BuildTest, FileSetsOfBothModes)
{
    // The two result columns are the files the build takes and the entries listed as left out.
    // With automatic inclusion the excluded list narrows the walk; without it only the included
    // list counts.
    struct Case {
        const char* what;
        bool autoInclude;
        std::u16string includeFolders, excludeFolders;
        std::vector<std::string> excluded, included;
        std::vector<std::string> sources, leftOut;
    } cases[] = {
        {"no subfolders", true, u"", u"", {}, {}, {"p/src/.G.java", "p/src/A.java"}, {}},
        // "sub/obj" is walked: the whole relative path does not match "obj*".
        {"obj* left out", true, u"*", u"obj*", {}, {},
         {"p/src/.G.java", "p/src/A.java", "p/src/sub/C.java", "p/src/sub/obj/E.java"}, {}},
        {"an excluded file and folder", true, u"*", u"", {"p/src/sub/C.java", "p/src/obj"}, {},
         {"p/src/.G.java", "p/src/A.java", "p/src/sub/obj/E.java"}, {"p/src/obj", "p/src/sub/C.java"}},
        {"explicit", false, u"*", u"", {}, {"p/src/A.java", "p/src/sub/C.java"}, {"p/src/A.java", "p/src/sub/C.java"},
         {"p/src/.G.java", "p/src/obj/D.java", "p/src/sub/obj/E.java"}},
    };
    for (const Case& c : cases) {
        Held build(NewBuild(java_, u"core", "p/src", "p/bin", c.autoInclude));
        Set(*build, u"build\\includeFolders", c.includeFolders);
        Set(*build, u"build\\excludeFolders", c.excludeFolders);
        // The rows fill at most one of the two lists, so the order of these loops does not affect
        // the outcome.
        for (const auto& path : c.included) EXPECT_TRUE(build->IncludeFile(P(path).c_str())) << c.what;
        for (const auto& path : c.excluded) EXPECT_TRUE(build->ExcludeFile(P(path).c_str())) << c.what;
        EXPECT_EQ(TakePaths(build->GetSourceFileList(Bool(false))), c.sources) << c.what;
        // An excluded folder appears as itself, so D.java is not listed separately. Files dropped
        // by the "obj*" pattern do not appear at all, whereas explicit mode lists the matching
        // files that nobody included; B.txt is of another type and stays out.
        EXPECT_EQ(TakePaths(build->GetFileListMember(TRUE)), c.leftOut) << c.what;
    }
    EXPECT_TRUE(output_.empty());
}

// Checks single paths against the build, as opposed to the folder walks above.
TEST_F(BuildTest, MembershipTestsStopAtTheFolderBoundaryAndSkipHiddenFiles)
{
    Held build(NewBuild(java_, u"core", "p/src", "p/bin"));
    // "src2" only begins with the text of the source folder.
    EXPECT_FALSE(build->IsBelowSourceFolder(P("p/src2/X.java").c_str()));
    // A refused IncludeFile reports false, but ExcludeFile reports true for an outside path, since
    // that file is not in the build anyway. The empty excluded list shows that no entry was made.
    EXPECT_FALSE(build->IsInBuild(P("p/src2/X.java").c_str()));
    EXPECT_FALSE(build->IncludeFile(P("p/src2/X.java").c_str()));
    // Outside the folder: true, and nothing changes.
    EXPECT_TRUE(build->ExcludeFile(P("p/src2/X.java").c_str()));
    EXPECT_EQ(build->GetExcludedFiles().GetCount(), 0);
    EXPECT_TRUE(build->IsBuildFile(P("p/src/A.java").c_str()));
    // This differs from the folder walk, which does list .G.java as a source in the file set test.
    EXPECT_FALSE(build->IsBuildFile(P("p/src/.G.java").c_str()));   // hidden
    EXPECT_FALSE(build->IsBuildFile(P("p/src/Gone.java").c_str())); // missing
    EXPECT_FALSE(build->IsBuildFile(P("p/src/B.txt").c_str()));
    // Extra types add to the type's own patterns, so B.txt becomes a build file without changing
    // the source file types.
    Set(*build, u"build\\extraFileTypes", u"*.txt");
    EXPECT_TRUE(build->IsBuildFile(P("p/src/B.txt").c_str()));
    // A missing source folder: one warning per walk, naming the folder walked.
    Set(*build, u"build\\sourceDirectory", P("p/none"));
    // The list comes back empty instead of failing, and the build's name appears in the warning.
    EXPECT_TRUE(TakePaths(build->GetDestinationFileList()).empty());
    ASSERT_EQ(output_.size(), 1u);
    EXPECT_EQ(output_[0], "Warning: Source path \"" + N("p/none") + "\" not found for build \"core\". No files will be "
                                                                   "included.\r\n");
}

// A source normally keeps its path relative to the source folder, and its final extension is
// replaced. The folders "old.java.d" and "a.txt" contain the same text as an extension and must
// come through unchanged.
TEST_F(BuildTest, DestinationsChangeOnlyTheFileNamesExtension)
{
    // The comment ahead of the package line checks that the declaration is found even when it is
    // not the first line. Package x.y turns src/a/B.java into bin/x/y/B.class, dropping the folder
    // "a".
    MakeFile("p/src/a/B.java", "// x\npackage x.y;\nclass B {}\n");
    MakeFile("p/src/old.java.d/K.java", "class K {}\n");
    MakeFile("p/src/page.html-document", "<p>");
    MakeFile("p/src/a.txt/f.txt", "text");
    CBuildUnitType* dash = AddType(u"Pages", u"dash");
    CBuildUnitType* other = AddType(u"Other", u"text");
    struct Case {
        CBuildUnitType* type;
        bool autoInclude;
        std::u16string sourceTypes, classPath;
        const char* source;
        const char* destination;
    } cases[] = {
        // A declared package decides the folders, wherever the source lies.
        {nullptr, false, u"*.java", u"", "p/src/a/B.java", "p/bin/x/y/B.class"},
        {nullptr, true, u"*.java", u"", "p/src/old.java.d/K.java", "p/bin/old.java.d/K.class"},
        {nullptr, true, u"*.java", u"", "p/src/sub/C.java", "p/bin/sub/C.class"},
        {nullptr, true, u"*.java", P("p/src/sub"), "p/src/sub/C.java", "p/bin/C.class"},
        {nullptr, true, u"*.java", u"", "p/src2/X.java", ""}, // not the build's
        {dash, true, u"*.html-document", u"", "p/src/page.html-document", "p/bin/page.html"},
        {other, false, u"*.txt", u"", "p/src/a.txt/f.txt", "p/bin/a.txt/f.class"},
    };
    for (const Case& c : cases) {
        // A source classpath moves the base for relative paths: with p/src/sub as the base,
        // sub/C.java becomes C.class directly below bin. Rows without a type of their own use the
        // Java type.
        Held build(NewBuild(c.type ? c.type : java_, u"b", "p/src", "p/bin", c.autoInclude));
        Set(*build, u"tool\\sourceFileTypes", c.sourceTypes);
        Set(*build, u"build\\sourceClasspath", c.classPath);
        // An empty destination means the build does not produce the file, so it must be compared
        // as empty and not be turned into a path.
        const std::string expected = *c.destination ? N(c.destination) : "";
        EXPECT_EQ(U8(build->GetDestinationFile(P(c.source).c_str())), expected) << c.source;
    }
}

// Links are build names separated by semicolons, so the builds are placed in a solution where
// those names can be found.
TEST_F(BuildTest, LinkedBuildsAnswerTheirDestinationsAndCyclesEnd)
{
    MakeFile("lib/src/L.java", "class L {}\n");
    MakeFile("app/src/M.java", "class M {}\n");
    auto* solution = new CSolutionDoc;
    ASSERT_TRUE(solution->OnNewSolution(P("s/s.solution").c_str()));
    Held lib(NewBuild(java_, u"lib", "lib/src", "lib/bin"));
    Held app(NewBuild(java_, u"app", "app/src", "app/bin"));
    Held dist(NewBuild(java_, u"dist", "dist", "dist"));
    // "gone" names no build in the solution. It is skipped without a warning, leaving two linked
    // builds.
    Set(*dist, u"build\\links", u"lib;gone;app");
    for (CXBuild* b : {lib.b, app.b, dist.b}) EXPECT_GE(solution->AddBuild(b), 0);
    // With true, the list holds the built files of the linked builds; GetLinkedFileList(false)
    // below gives their sources instead.
    EXPECT_EQ(TakePaths(dist->GetSourceFileList(Bool(true))),
              (std::vector<std::string>{"app/bin/M.class", "lib/bin/L.class"}));
    EXPECT_EQ(TakePaths(dist->GetLinkedBuilds()).size(), 2u);
    // The linked builds' own files, for the project views.
    VARIANT files;
    VariantInit(&files);
    files.vt = VT_DISPATCH;
    // GetIDispatch(FALSE) adds no reference, so the variant carries the one the list already has.
    files.pdispVal = dist->GetLinkedFileList(false)->GetIDispatch(FALSE);
    EXPECT_EQ(TakePaths(files), (std::vector<std::string>{"app/src/M.java", "lib/src/L.java"}));
    EXPECT_TRUE(output_.empty());

    // A build linking itself, and two linking each other: each ends, with one line per call.
    Set(*lib, u"build\\links", u"lib");
    EXPECT_TRUE(TakePaths(lib->GetSourceFileList(Bool(true))).empty());
    // Following lib to app leads back to lib, where the walk stops. The result is empty although
    // app has M.java, and the warning names lib, the build the call began with.
    Set(*lib, u"build\\links", u"app");
    Set(*app, u"build\\links", u"lib");
    files.vt = VT_DISPATCH;
    files.pdispVal = lib->GetLinkedFileList(false)->GetIDispatch(FALSE);
    EXPECT_TRUE(TakePaths(files).empty());
    EXPECT_EQ(output_, (std::vector<std::string>{
                           "Warning: Build \"lib\" links back to itself; the link is ignored.\r\n",
                           "Warning: Build \"lib\" links back to itself; the link is ignored.\r\n"}));
    // The holders still have their own references, so the builds outlive the solution and are
    // released when the scope ends.
    delete solution;
}

// Both script methods must throw before touching the build. The message ends with the name of the
// method called, which tells a script author which call was wrong.
TEST_F(BuildTest, EmptyFileArgumentsAreRefused)
{
    Held build(NewBuild(java_, u"core", "p/src", "p/bin"));
    for (bool exclude : {true, false}) {
        VARIANT empty = Text(u"");
        try {
            exclude ? build->ExcludeFileMember(empty) : build->IncludeFileMember(empty);
            ADD_FAILURE() << "no error";
        } catch (const DispatchException& e) {
            EXPECT_EQ(e.code, 1000);
            EXPECT_EQ(e.description, std::u16string(u"Error: Expecting either a valid file or valid path in call to "
                                                    u"Build.") +
                                         (exclude ? u"excludeFile()" : u"includeFile()"));
        }
        // Reached on both paths, because the exception is caught inside the loop.
        VariantClear(&empty);
    }
}

// Paths below a named folder are stored as "@Work/..." and expanded again on reading, so a record
// can be read after the folder has moved.
TEST_F(BuildTest, TheRecordWritesNamedFoldersAndDropsVanishedPaths)
{
    g_bNamedDirectoriesEnabled = 1;
    SetNamedDirectory(u"Work", P("p").c_str(), 0);
    Held build(NewBuild(java_, u"core", "p/src", "p/bin"));
    ASSERT_TRUE(build->ExcludeFile(P("p/src/sub/C.java").c_str()));
    // The file has to exist while it is excluded and stored; it is deleted only before the record
    // is read back.
    MakeFile("p/src/Gone.java");
    ASSERT_TRUE(build->ExcludeFile(P("p/src/Gone.java").c_str()));
    const Bytes stored = Store(*build);
    // A search from position 0 that returns 0 means the record begins with the type name.
    EXPECT_EQ(stored.rfind(WStr(u"java"), 0), 0u);
    EXPECT_NE(stored.find(WStr(u"@Work/src/sub/C.java")), std::string::npos);
    EXPECT_NE(stored.find(WStr(u"@Work/src/Gone.java")), std::string::npos);

    // Read back: paths expanded; one that vanished is reported and dropped.
    std::filesystem::remove(N("p/src/Gone.java"));
    Held read(new CXBuild);
    Load(*read, stored);
    EXPECT_EQ(read->GetBuildType(), java_);
    EXPECT_EQ(read->GetExcludedFiles().GetCount(), 1);
    void* unused = nullptr;
    EXPECT_TRUE(read->GetExcludedFiles().Lookup(P("p/src/sub/C.java").c_str(), unused));
    // The message shows the path as stored, not expanded, and identifies the build by its type
    // "java" even though its name is "core".
    EXPECT_EQ(output_, (std::vector<std::string>{"Item \"@Work/src/Gone.java\" not found for build \"java\" Item has "
                                                 "been removed from the file list."}));
    EXPECT_EQ(U8(read->GetName()), "core");
    EXPECT_EQ(U8(read->GetSourcePath()), N("p/src"));
    // Written again, the vanished path is gone for good.
    EXPECT_EQ(Store(*read).find(WStr(u"@Work/src/Gone.java")), std::string::npos);
    SetNamedDirectory(u"Work", u"", 0);

    // An empty build: the type name and three empty lists.
    Held empty(new CXBuild(java_));
    EXPECT_EQ(Store(*empty), WStr(u"java") + kEnd + kEnd + kEnd);
}

// A missing type must not cost the user any data, while a newer schema must stop the load, since
// its layout is not known.
TEST_F(BuildTest, AnUnknownTypeKeepsItsValuesAndNameAndANewerSchemaIsRefused)
{
    Held build(NewBuild(java_, u"core", "p/src", "p/bin"));
    Bytes stored = Store(*build);
    // The same record under a type no script registered.
    const Bytes renamed = WStr(u"gone") + stored.substr(WStr(u"java").size());
    Held read(new CXBuild);
    Load(*read, renamed);
    ASSERT_NE(read->GetBuildType(), nullptr);
    EXPECT_EQ(U8(read->GetBuildType()->m_name), "Error[gone]");
    EXPECT_FALSE(read->IsBuildable());
    EXPECT_EQ(U8(read->GetRootKeypath()), "gone");
    EXPECT_EQ(Store(*read), renamed);
    EXPECT_TRUE(messages_.empty());

    Held newer(new CXBuild);
    Bytes copy = stored;
    CMemFile file(reinterpret_cast<BYTE*>(copy.data()), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    // Serialize is called directly, so no class record supplies a schema; it is set by hand to 2,
    // one above the schema used in the solution files.
    ar.SetObjectSchema(2);
    // MFC exceptions are thrown as pointers and must be deleted by whoever catches them, so the
    // class is checked before Delete. The int is thrown only for a CUserException, which makes
    // another kind fail the test.
    EXPECT_THROW(
        try { newer->Serialize(ar); } catch (CException* e) {
            const bool user = e->IsKindOf(RUNTIME_CLASS(CUserException));
            e->Delete();
            if (user) throw 1;
        },
        int);
    // The message has already been shown when the exception arrives, and it appears once.
    EXPECT_EQ(messages_, (std::vector<std::string>{"This build was created by a newer version of this program. It "
                                                   "cannot be opened by this version."}));
}

// The stored record holds "*.old", not marked as the user's, and "*.mine", which is. A version
// change replaces the first with the type's definition and keeps the second.
TEST_F(BuildTest, AChangedTypeVersionRebuildsTheValuesTheUserLeftAlone)
{
    CXPropertyBridge::InstallForProgram();
    BuildTypeRequest request;
    request.name = u"Versioned";
    request.fileTypes = u"*.java";
    request.text3 = u"*.class";
    request.packageType = u"ver";
    request.flags = CBuildUnitType::kBuildable | CXPropertyTree::SOURCE_BUILD;
    CXPropertyTree* tree = RegisterBuildType(request);
    ASSERT_NE(tree, nullptr);
    CBuildUnitType* type = GetBuildUnitTypes().Find(u"ver");
    ASSERT_NE(type, nullptr);
    // Two stored copies of defined items, one changed by the user.
    auto stored = [&](const CString& keypath, const std::u16string& value, bool user) {
        EXPECT_NE(tree->FindItem(keypath), nullptr) << U8(keypath);
        VARIANT v = Text(value);
        auto* property = new CXProperty(keypath, v, u"", u"", CXProperty::kBuild, user ? CXProperty::USER_SET : 0,
                                        u"%s");
        VariantClear(&v);
        return property;
    };
    Held build(new CXBuild(type));
    for (auto [key, value, user] : {std::tuple{u"ver\\tool\\sourceFileTypes", u"*.old", false},
                                    std::tuple{u"ver\\tool\\destinationFileTypes", u"*.mine", true}}) {
        CXProperty* property = stored(key, value, user);
        VARIANT held;
        VariantInit(&held);
        held.vt = VT_DISPATCH;
        held.pdispVal = property->GetIDispatch(FALSE);
        // The build keeps the property object itself, with its USER_SET flag, and not just the
        // text. The test then drops its own reference.
        build->SetOwnValue(key, held);
        property->ExternalRelease();
    }
    const Bytes bytes = Store(*build);
    // Loads the same bytes into a fresh build on each call, so a different answer can come only
    // from the change to the type.
    auto readBack = [&] {
        Held read(new CXBuild);
        Load(*read, bytes);
        return U8(read->GetSourceFileTypes()) + "|" + U8(read->GetDestinationExtension());
    };
    EXPECT_EQ(readBack(), "*.old|.mine");
    // The type now differs from the version under which the record was stored. The source types
    // return to "*.java", while the destination stays ".mine" and does not become ".class".
    type->m_version = u"1.9";
    EXPECT_EQ(readBack(), "*.java|.mine");
    tree->ExternalRelease();
}

} // namespace
