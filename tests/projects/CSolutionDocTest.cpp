// The solution file byte for byte, what a damaged or foreign file does to an
// open (nothing stays open, one clear message), the build list's rules, the
// values, a read-only solution that refuses and is never written, and the
// order of the event scripts when a project takes a solution's place.
#include "tests/projects/SolutionFixture.h"

#include "app/shared/CPropertyValue.h"
#include "app/shared/CXMap.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "app/workspace/CWorkspaceTemplate.h"

#include <sys/stat.h>

namespace {

using namespace archive_bytes;

// Builds the tag an MFC archive writes before the first object of a class: the new-class mark FF
// FF, then schema and name length as low-byte-first words, then the name without a terminator.
// "CXBuild" with schema 1 gives FF FF 01 00 07 00 and seven letters. The high bytes are fixed at
// zero, so schema and length must stay below 256.
Bytes ClassRecord(const std::string& name, int schema = 1)
{
    return S({0xFF, 0xFF, schema, 0x00, static_cast<int>(name.size()), 0x00}) + name;
}
const Bytes kBuildClass = ClassRecord("CXBuild");
// A later object of a class already in the archive gets the word 0x8001 instead of the record: the
// class bit 0x8000 plus index 1. The index is 1 because the class is the first thing this archive
// puts in its table.
const Bytes kBuildClassAgain = S({0x01, 0x80});
// A build without files or values is its type name and three lists, each closed at once by its end
// mark.
Bytes EmptyBuild(const std::u16string& type) { return WStr(type) + kEnd + kEnd + kEnd; }
const Bytes kDebug = WStr(u"default[debug]");

// Tests work on documents directly unless they need the workspace template, so they delete what
// they open themselves.
class SolutionDocTest : public SolutionFixture {
protected:
    // Opens a solution file with these bytes; null when the open failed (the
    // document is then discarded, as the workspace template does).
    CSolutionDoc* Open(const Bytes& bytes, const std::string& name = "s.solution")
    {
        // Writing the file first means a second call with the same name replaces its content,
        // which lets the damage loop reuse one path. The caller owns the document returned.
        MakeFile(name, bytes);
        auto* doc = new CSolutionDoc;
        if (!doc->OnOpenDocument(P(name).c_str())) {
            delete doc;
            return nullptr;
        }
        return doc;
    }

    // Gives "name:root key path" for the builds in list order. GetBuilds hands out a reference
    // with each pointer, so the loop must release it after reading.
    std::vector<std::string> Names(CSolutionDoc& doc)
    {
        std::vector<std::string> out;
        for (CXBuild* build : doc.GetBuilds()) {
            out.push_back(U8(build->GetName()) + ":" + U8(build->GetRootKeypath()));
            build->Release();
        }
        return out;
    }
};

// Saves an empty solution, then one with two builds, a value and a target configuration, and
// compares the bytes. Those bytes are then opened under another path and saved unchanged, which
// must reproduce them exactly.
TEST_F(SolutionDocTest, TheFileIsWrittenAndReadBackByteForByte)
{
    auto* doc = new CSolutionDoc;
    ASSERT_TRUE(doc->OnNewSolution(P("new/s.solution").c_str()));
    EXPECT_TRUE(Exists("new/s.solution"));
    // A new solution counts as modified although its file already exists.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(titlePart_, " - s.solution");
    EXPECT_EQ(reloadPath_, N("new/s.solution"));
    EXPECT_EQ(log_, std::vector<std::string>{"onNewSolution.script"});
    ASSERT_TRUE(doc->OnSaveDocument(doc->GetPathName()));
    // The smallest file: a build count of zero, the end mark of the empty value list, and the
    // target configuration, which is "default[debug]" until it is set.
    EXPECT_EQ(Read("new/s.solution"), I32(0) + kEnd + kDebug);

    // Two builds: the class record once, then a reference to it.
    for (int i = 0; i < 2; ++i) {
        auto* build = new CXBuild(java_);
        EXPECT_EQ(doc->AddBuild(build), i);
        // The document keeps its own reference, so the build stays in the list after the test
        // gives up the one from new.
        build->Release();
    }
    CPropertyValue value(u"owner");
    SetVariantString(value.m_value, u"me");
    ASSERT_TRUE(doc->SetValue(value));
    doc->SetTargetConfiguration(u"nightly[release]");
    log_.clear();
    ASSERT_TRUE(doc->OnSaveDocument(doc->GetPathName()));
    EXPECT_EQ(log_, (std::vector<std::string>{"onSaveSolution.script", "onSaveWindows.script"}));
    // Order matters here: count, builds, named values with their end mark, target configuration.
    // The second build starts with the two-byte class reference, since both are written through
    // one archive.
    const Bytes two = I32(2) + kBuildClass + EmptyBuild(u"java") + kBuildClassAgain + EmptyBuild(u"java") +
                      WStr(u"owner") + BStrValue("me") + kEnd + WStr(u"nightly[release]");
    EXPECT_EQ(Read("new/s.solution"), two);
    delete doc;

    log_.clear();
    doc = Open(two);
    ASSERT_NE(doc, nullptr);
    // onOpenSolution.script is absent because the document is opened without the workspace
    // template; the replacement test below, which goes through the template, does see it.
    EXPECT_EQ(log_, (std::vector<std::string>{"onLoadWindows.script", "post project.changed"}));
    EXPECT_EQ(doc->GetBuildCount(), 2);
    EXPECT_EQ(U8(doc->GetTargetConfiguration()), "nightly[release]");
    EXPECT_FALSE(doc->IsModified());
    ASSERT_TRUE(doc->OnSaveDocument(doc->GetPathName()));
    EXPECT_EQ(Read("s.solution"), two);
    delete doc;
    // Deleting the document is enough to clear the global pointer, without OnCloseDocument.
    EXPECT_EQ(g_currentSolution, nullptr);
}

// A failed open must leave exactly one message and no current solution. Contents that are merely
// unfamiliar, such as an unregistered type, must open and survive a save.
TEST_F(SolutionDocTest, DamagedAndForeignFilesOpenNothing)
{
    const Bytes good = I32(1) + kBuildClass + EmptyBuild(u"java") + WStr(u"n") + I4Value(7) + kEnd + kDebug;
    const std::string failed = "Failed to open document.\n" + N("s.solution");
    // Every strict prefix of a good file is damage.
    for (size_t n = 1; n < good.size(); ++n) {
        messages_.clear();
        EXPECT_EQ(Open(good.substr(0, n)), nullptr) << n;
        EXPECT_EQ(messages_, std::vector<std::string>{failed}) << n;
        EXPECT_EQ(g_currentSolution, nullptr);
    }
    struct Case {
        const char* what;
        Bytes bytes;
        std::string message;
    } cases[] = {
        {"a count past the data", I32(0x7FFFFFFF) + kBuildClass + EmptyBuild(u"java"), failed},
        {"another program class", I32(1) + ClassRecord("CXOption") + EmptyBuild(u"java") + kEnd + kDebug, failed},
        {"an unknown class", I32(1) + ClassRecord("CNoSuchThing") + EmptyBuild(u"java") + kEnd + kDebug, failed},
        {"a newer build record", I32(1) + ClassRecord("CXBuild", 2) + EmptyBuild(u"java") + kEnd + kDebug,
         "This build was created by a newer version of this program. It cannot be opened by this version."},
    };
    for (const Case& c : cases) {
        messages_.clear();
        EXPECT_EQ(Open(c.bytes), nullptr) << c.what;
        EXPECT_EQ(messages_, std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(g_currentSolution, nullptr) << c.what;
    }
    // A type nobody registered and a value of a type no one writes still open.
    messages_.clear();
    // The value "odd" is a type word with no data behind it. Reading must not expect more bytes,
    // or it would run into the end mark that follows.
    const Bytes odd = I32(1) + kBuildClass + EmptyBuild(u"gone") + WStr(u"odd") + S({0x49, 0x00}) + kEnd + kDebug;
    CSolutionDoc* doc = Open(odd);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(messages_.empty());
    // The name is empty because the record holds no values, while the root key path still comes
    // from the stored type name.
    EXPECT_EQ(Names(*doc), std::vector<std::string>{":gone"});
    ASSERT_TRUE(doc->OnSaveDocument(doc->GetPathName()));
    EXPECT_EQ(Read("s.solution"), odd);
    delete doc;
}

// Positions are zero-based, and -1 reports a refusal. Builds a, b, c at 1, and d at 99 give a, c,
// b, d; removing c returns its position 1 and leaves three.
TEST_F(SolutionDocTest, BuildListRules)
{
    auto* doc = new CSolutionDoc;
    ASSERT_TRUE(doc->OnNewSolution(P("s.solution").c_str()));
    std::vector<CXBuild*> builds;
    for (const char16_t* name : {u"a", u"b", u"c", u"d", u"e"}) {
        builds.push_back(new CXBuild(java_));
        Set(*builds.back(), u"build\\buildName", name);
    }
    EXPECT_EQ(doc->AddBuild(builds[0]), 0);
    EXPECT_EQ(doc->AddBuild(builds[1]), 1);
    EXPECT_EQ(doc->AddBuild(builds[2], 1), 1);
    EXPECT_EQ(doc->AddBuild(builds[3], 99), 3); // past the end: appended
    EXPECT_EQ(doc->AddBuild(builds[0], 0), -1); // already there
    EXPECT_EQ(Names(*doc), (std::vector<std::string>{"a:java", "c:java", "b:java", "d:java"}));
    EXPECT_EQ(doc->RemoveBuild(builds[2]), 1);
    // Build "e" was created but not added, so there is nothing to remove.
    EXPECT_EQ(doc->RemoveBuild(builds[4]), -1);
    CXBuild* found = doc->FindBuild(u"d");
    EXPECT_EQ(found, builds[3]);
    // FindBuild returns a reference of its own, separate from the one the test holds in the
    // vector.
    if (found) found->Release();
    EXPECT_EQ(doc->FindBuild(u"D"), nullptr); // case counts
    EXPECT_EQ(doc->GetBuildAt(3), nullptr);
    delete doc;
    // The test's references outlast the document, so the builds are still valid here after its
    // deletion.
    for (CXBuild* build : builds) build->Release();
}

TEST_F(SolutionDocTest, ValuesAndTheMapOfAll)
{
    auto* doc = new CSolutionDoc;
    ASSERT_TRUE(doc->OnNewSolution(P("s.solution").c_str()));
    CPropertyValue set(u"k");
    SetVariantString(set.m_value, u"v");
    EXPECT_TRUE(doc->SetValue(set));
    CPropertyValue emptyName(u"");
    EXPECT_FALSE(doc->SetValue(emptyName));
    CPropertyValue emptyValue(u"e");
    // Storing an empty value succeeds, yet asking for it reports false, so a false from
    // GetProperty does not prove that the name is missing.
    EXPECT_TRUE(doc->SetValue(emptyValue));
    CPropertyValue get(u"e");
    EXPECT_FALSE(doc->GetProperty(get)); // stored, but empty
    // An empty name asks for all values at once, returned as a map object. It counts both "k" and
    // the empty "e".
    CPropertyValue all(u"");
    ASSERT_TRUE(doc->GetProperty(all));
    ASSERT_EQ(all.m_value.vt, VT_DISPATCH);
    auto* map = dynamic_cast<CXMap*>(CCmdTarget::FromIDispatch(all.m_value.pdispVal));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Map().GetCount(), 2);
    CPropertyValue removed(u"k");
    EXPECT_TRUE(doc->RemoveValue(removed));
    // RemoveValue hands the old value back in its argument; the second call fails because the name
    // is gone.
    EXPECT_EQ(U8(removed.m_value.bstrVal), "v");
    EXPECT_FALSE(doc->RemoveValue(removed));
    delete doc;
}

TEST_F(SolutionDocTest, AReadOnlySolutionRefusesEveryChangeAndIsNeverWritten)
{
    const Bytes bytes = I32(1) + kBuildClass + EmptyBuild(u"java") + WStr(u"n") + I4Value(7) + kEnd + kDebug;
    MakeFile("s.solution", bytes, 0444);
    // Comparing bytes alone would miss a rewrite with identical content, so the modification time
    // is kept as well, down to nanoseconds.
    struct stat before {};
    ASSERT_EQ(stat(N("s.solution").c_str(), &before), 0);
    auto* doc = new CSolutionDoc;
    ASSERT_TRUE(doc->OnOpenDocument(P("s.solution").c_str()));
    EXPECT_TRUE(doc->IsReadOnly());
    auto* build = new CXBuild(java_);
    EXPECT_EQ(doc->AddBuild(build), -1);
    build->Release();
    CXBuild* first = doc->GetBuildAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(doc->RemoveBuild(first), -1);
    first->SetProperty(u"x", VARIANT{}); // a build's change never marks it modified
    first->Release();
    CPropertyValue value(u"n");
    EXPECT_FALSE(doc->SetValue(value));
    EXPECT_FALSE(doc->RemoveValue(value));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->OnSaveDocument(doc->GetPathName()));
    log_.clear();
    // The log has no save scripts between the refusal above and the close. The document must not
    // be used or deleted after this call.
    doc->OnCloseDocument(); // destroys it
    EXPECT_EQ(g_currentSolution, nullptr);
    EXPECT_EQ(log_, (std::vector<std::string>{"onCloseSolution.script", "post project.changed",
                                              "onSolutionClosed.script"}));
    struct stat after {};
    ASSERT_EQ(stat(N("s.solution").c_str(), &after), 0);
    EXPECT_EQ(Read("s.solution"), bytes);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// Neither path exists at first, so the template creates both documents. The old document has to
// finish its save and close scripts before the new one's first script runs.
TEST_F(SolutionDocTest, AProjectReplacesASolutionAndTheReverse)
{
    CWorkspaceTemplate workspace;
    auto* solution = dynamic_cast<CSolutionDoc*>(workspace.OpenDocumentFile(P("one.solution").c_str()));
    ASSERT_NE(solution, nullptr);
    EXPECT_EQ(g_currentSolution, solution);
    EXPECT_EQ(log_, (std::vector<std::string>{"onNewSolution.script", "onOpenSolution.script"}));
    log_.clear();
    CDocument* project = workspace.OpenDocumentFile(P("p.pxv").c_str());
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(g_currentSolution, nullptr);
    EXPECT_EQ(g_currentProject, project);
    // Only the first six entries are fixed here; a project may log more after them.
    ASSERT_GE(log_.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(log_.begin(), log_.begin() + 6),
              (std::vector<std::string>{"onSaveSolution.script", "onSaveWindows.script", "onCloseSolution.script",
                                        "post project.changed", "onSolutionClosed.script", "onNewProject.script"}));
    // The new solution was still marked modified, so replacing it saved it without a separate save
    // call.
    EXPECT_EQ(Read("one.solution"), I32(0) + kEnd + kDebug);

    // And back: the project goes, the solution is read again.
    log_.clear();
    solution = dynamic_cast<CSolutionDoc*>(workspace.OpenDocumentFile(P("one.solution").c_str()));
    ASSERT_NE(solution, nullptr);
    EXPECT_EQ(g_currentProject, nullptr);
    EXPECT_EQ(log_.back(), "onOpenSolution.script");
    EXPECT_NE(std::find(log_.begin(), log_.end(), "onLoadWindows.script"), log_.end());
    // A damaged file closes the open solution and leaves none.
    MakeFile("bad.solution", I32(3));
    // The file promises three builds and then ends. The old solution is closed before this failure
    // and is not brought back.
    EXPECT_EQ(workspace.OpenDocumentFile(P("bad.solution").c_str()), nullptr);
    EXPECT_EQ(g_currentSolution, nullptr);
    EXPECT_EQ(workspace.GetFirstDocPosition(), nullptr);
    EXPECT_TRUE(workspace.RunCloseScripts());
}

} // namespace
