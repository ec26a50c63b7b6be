// The Solution object: the split of target configurations, the order of
// the target list, the build walk of getNext (which may end on the last
// match), the defaults without a solution, and the cache of builds per file
// extension that a "tool\default" store empties.
#include "tests/projects/SolutionFixture.h"

#include "projects/DefaultSolutionMap.h"

#include "app/shared/CXMapFile.h"
#include "app/shared/CXPosition.h"

namespace {

// Takes over the string a getter hands back: it is copied to UTF-8 and then freed, so the caller
// must not touch the BSTR afterwards. A null BSTR counts as an empty string.
std::string Text(BSTR text)
{
    std::string out = vesk::Utf16ToUtf8(text ? reinterpret_cast<const char16_t*>(text) : u"");
    SysFreeString(text);
    return out;
}

// Copies the strings of a returned List object and drops the caller's reference. The VARIANT comes
// in by value, but that copy shares the caller's pointer, so the VariantClear here is the only one
// the value may get. A dispatch object that is not a CXList gives an empty vector.
std::vector<std::string> Strings(VARIANT list)
{
    std::vector<std::string> out;
    auto* items = dynamic_cast<CXList*>(CCmdTarget::FromIDispatch(list.pdispVal));
    for (POSITION at = items ? items->GetHeadPosition() : nullptr; at;)
        out.push_back(vesk::Utf16ToUtf8(items->GetNextString(at).GetString()));
    VariantClear(&list);
    return out;
}

class SolutionObjectTest : public SolutionFixture {
protected:
    // The tests do not delete the document they get; the fixture's TearDown deletes whatever
    // g_currentSolution points to.
    CSolutionDoc* NewSolution()
    {
        auto* doc = new CSolutionDoc;
        EXPECT_TRUE(doc->OnNewSolution(P("s/s.solution").c_str()));
        return doc;
    }
    // Gives up its own reference once the build is handed to the document, so the returned pointer
    // is borrowed and must not be released. Both settings are stored before AddBuild, and the
    // second replaces the "true" that NewBuild wrote.
    CXBuild* Add(CSolutionDoc& doc, const std::u16string& name, const std::u16string& targets, bool included = true)
    {
        CXBuild* build = NewBuild(java_, name, "src", "bin");
        Set(*build, u"build\\targets", targets);
        Set(*build, u"build\\includeInBuild", included ? u"true" : u"false");
        doc.AddBuild(build);
        build->Release();
        return build;
    }
};

TEST_F(SolutionObjectTest, TargetConfigurationsSplitIntoTargetAndMode)
{
    // The last bracketed part is the mode, and every occurrence of it leaves the target:
    // "a[x]b[x]" gives mode "[x]" and target "ab", while "a[x]b[y]" loses only "[y]" and keeps
    // "a[x]b". Text without brackets gets "[debug]".
    struct Case {
        const char16_t* text;
        const char* target;
        const char* mode;
    } cases[] = {
        {u"default[release]", "default", "[release]"},
        {u"web", "web", "[debug]"},
        {u"a[x]b[x]", "ab", "[x]"},
        {u"a[x]b[y]", "a[x]b", "[y]"},
        {u"", "", "[debug]"},
    };
    for (const Case& c : cases) {
        CString target, mode;
        SplitTargetConfiguration(c.text, target, mode);
        EXPECT_EQ(U8(target) + "|" + U8(mode), std::string(c.target) + "|" + c.mode) << U8(c.text);
    }
    // Without a solution: the default solution map's, reset at its first use.
    CString target, mode;
    GetTargetConfiguration(target, mode);
    EXPECT_EQ(U8(target + mode), "default[debug]");
    auto* object = new CXSolution;
    EXPECT_TRUE(object->SetTarget(u"nightly[release]"));
    GetTargetConfiguration(target, mode);
    EXPECT_EQ(U8(target + mode), "nightly[release]");
    // An open solution with no configuration of its own answers the default.
    CSolutionDoc* doc = NewSolution();
    // "nightly[release]" was stored before this solution opened, so the default expected below
    // also shows that the earlier choice does not leak into an open solution.
    doc->SetTargetConfiguration(u"");
    GetTargetConfiguration(target, mode);
    EXPECT_EQ(U8(target + mode), "default[debug]");
    // Cleared so that the check after SetTarget speaks for that call alone: choosing a target does
    // not count as a change to the document.
    doc->SetModifiedFlag(FALSE);
    EXPECT_TRUE(object->SetTarget(u"x[release]"));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Text(object->GetTarget()), "x[release]");
    EXPECT_EQ(Text(object->GetTargetMode()), "[release]");
    object->ExternalRelease();
}

TEST_F(SolutionObjectTest, TargetListAndTheBuildWalk)
{
    auto* object = new CXSolution;
    // Without a solution.
    EXPECT_EQ(Strings(object->GetTargetList()), (std::vector<std::string>{"default[debug]", "default[release]"}));
    EXPECT_EQ(Text(object->GetName()), "DefaultProject");
    EXPECT_TRUE(object->GetReadOnly());
    EXPECT_EQ(object->GetBuildCount(), 0);

    CSolutionDoc* doc = NewSolution();
    Add(*doc, u"one", u"A;B");
    Add(*doc, u"three", u"B", false); // left out of the build
    Add(*doc, u"two", u"B");
    // Each target appears once although three builds name "B", in the reverse of the order in
    // which the builds first name them ("A", then "B"), with release ahead of debug.
    EXPECT_EQ(Strings(object->GetTargetList()),
              (std::vector<std::string>{"B[release]", "B[debug]", "A[release]", "A[debug]"}));

    // getNext over builds of the target "B": the call that answers the last
    // build already ends the walk.
    object->SetTarget(u"B[debug]");
    VARIANT position = object->GetHeadPosition();
    // Borrowed from the VARIANT, so it is valid only until position is cleared. GetNext moves this
    // same object, which is why its index can be read after each call.
    auto* at = dynamic_cast<CXPosition*>(CCmdTarget::FromIDispatch(position.pdispVal));
    ASSERT_NE(at, nullptr);
    std::vector<std::string> seen;
    // Index 0 means the walk is over. The limit of four calls turns a walk that never ends into a
    // failed comparison instead of a hang.
    for (int i = 0; i < 4 && at->Index() != 0; ++i) {
        VARIANT build = object->GetNext(position);
        auto* b = build.vt == VT_DISPATCH ? dynamic_cast<CXBuild*>(CCmdTarget::FromIDispatch(build.pdispVal)) : nullptr;
        seen.push_back(b ? U8(b->GetName()) + "@" + std::to_string(at->Index()) : "-");
        EXPECT_EQ(object->GetCurrentBuild(), b);
        VariantClear(&build);
    }
    // The first call answers "one" and leaves the index at 2. The second passes over "three",
    // which is left out of the build, answers "two" and sets the index to 0 at once, so no further
    // call is needed to learn that nothing follows.
    EXPECT_EQ(seen, (std::vector<std::string>{"one@2", "two@0"}));
    // A position of another Solution object is not walked.
    auto* other = new CXSolution;
    VARIANT foreign = other->GetHeadPosition();
    // Besides the empty answer, the foreign position is set to 0, so a loop that runs until the
    // index is 0 ends here too.
    VARIANT none = object->GetNext(foreign);
    EXPECT_EQ(none.vt, VT_EMPTY);
    EXPECT_EQ(dynamic_cast<CXPosition*>(CCmdTarget::FromIDispatch(foreign.pdispVal))->Index(), 0u);
    VariantClear(&foreign);
    VariantClear(&position);
    other->ExternalRelease();
    object->ExternalRelease();
}

TEST_F(SolutionObjectTest, BuildsForFileTypesAreCachedUntilADefaultToolChanges)
{
    // Two types whose default tools take ".java" files.
    CXMapFile* map = GetDefaultSolutionMap();
    ASSERT_NE(map, nullptr);
    CBuildUnitType* second = AddType(u"Javac", u"javac");
    // Makes a tool the default for a key and lets it take "*.java" files. It writes straight into
    // the map instead of going through StoreProperty, so the cache of builds is not emptied by it;
    // the second call below depends on that.
    auto defaultTool = [&](const char16_t* key, const char16_t* tool) {
        VARIANT value;
        VariantInit(&value);
        SetVariantString(value, tool);
        auto* property = new CXProperty(CString(key) + u"\\defaultTool", value, u"", u"", CXProperty::kTool, 0, u"%s");
        VariantClear(&value);
        map->SetObject(CString(key) + u"\\defaultTool", property->GetIDispatch(FALSE));
        property->ExternalRelease();
        VariantInit(&value);
        SetVariantString(value, u"*.java");
        auto* types = new CXProperty(CString(tool) + u"\\tool\\sourceFileTypes", value, u"", u"", CXProperty::kTool, 0,
                                     u"%s");
        VariantClear(&value);
        map->SetObject(CString(tool) + u"\\tool\\sourceFileTypes", types->GetIDispatch(FALSE));
        types->ExternalRelease();
    };
    defaultTool(u"java", u"java");
    auto* object = new CXSolution;
    VARIANT file;
    VariantInit(&file);
    SetVariantString(file, P("A.java"));
    VARIANT noFilter;
    VariantInit(&noFilter);
    // This reference is kept to the end of the test. While it is held no other object can have the
    // same address, so the pointer comparisons below really prove that the same build came back.
    VARIANT first = object->GetBuild(file, noFilter);
    ASSERT_EQ(first.vt, VT_DISPATCH);
    VARIANT again = object->GetBuild(file, noFilter);
    EXPECT_EQ(again.pdispVal, first.pdispVal); // from the cache
    VariantClear(&again);

    // A second default tool for the same files: the cache still answers,
    // until a "tool\default" key is stored.
    defaultTool(u"javac", u"javac");
    again = object->GetBuild(file, noFilter);
    EXPECT_EQ(again.pdispVal, first.pdispVal);
    VariantClear(&again);
    VARIANT value;
    VariantInit(&value);
    SetVariantString(value, u"true");
    auto* flag = new CXProperty(u"javac\\tool\\default", value, u"", u"", CXProperty::kTool, 0, u"%s");
    VariantClear(&value);
    object->StoreProperty(flag, u"javac\\tool\\default");
    flag->ExternalRelease();
    // With the cache emptied, both types are looked at again and both match, so the answer is
    // empty and one message is shown, which the fixture records.
    again = object->GetBuild(file, noFilter);
    EXPECT_EQ(again.vt, VT_EMPTY);
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_.front().rfind("More than one build type matches your file type.", 0), 0u);
    // A filter naming one type settles it.
    VARIANT filter;
    VariantInit(&filter);
    SetVariantString(filter, u"javac");
    again = object->GetBuild(file, filter);
    ASSERT_EQ(again.vt, VT_DISPATCH);
    EXPECT_EQ(dynamic_cast<CXBuild*>(CCmdTarget::FromIDispatch(again.pdispVal))->GetBuildType(), second);
    VariantClear(&again);
    VariantClear(&filter);
    VariantClear(&first);
    VariantClear(&file);
    object->ExternalRelease();
    // Gives back the reference taken at the top of the test, before TearDown saves and releases
    // the cached map files.
    map->Release();
}

TEST_F(SolutionObjectTest, NewBuildsAndTheBuildList)
{
    auto* object = new CXSolution;
    VARIANT none = object->NewBuild(u"nosuch");
    EXPECT_EQ(none.vt, VT_EMPTY);
    VARIANT made = object->NewBuild(u"java");
    ASSERT_EQ(made.vt, VT_DISPATCH);
    EXPECT_FALSE(object->AddBuild(made)); // no solution
    CSolutionDoc* doc = NewSolution();
    EXPECT_TRUE(object->AddBuild(made));
    // The second call adds nothing: the count below is still 1. Removing is stricter, as a build
    // that is no longer in the list answers false.
    EXPECT_TRUE(object->AddBuild(made)); // already there: true all the same
    EXPECT_EQ(object->GetBuildCount(), 1);
    EXPECT_TRUE(object->RemoveBuild(made));
    EXPECT_FALSE(object->RemoveBuild(made));
    EXPECT_EQ(doc->GetBuildCount(), 0);
    // The VARIANT holds its own reference, so the build outlives its removal from the solution
    // until this line.
    VariantClear(&made);
    object->ExternalRelease();
}

} // namespace
