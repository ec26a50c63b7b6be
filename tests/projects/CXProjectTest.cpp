// The Project object as scripts use it: every member works on the project
// open at the call (none: empty answers), the package list follows what the
// script adds, removes and replaces, lookups find the package that holds a
// path, arguments of the wrong kind are script errors, and a read-only
// project file refuses every change. (Values go through the main window and
// are checked with the running program.)
#include "projects/CXProject.h"

#include "app/workspace/CWorkspaceDoc.h"
#include "projects/CXPackage.h"
#include "scripting/objects/ScriptGlobals.h"
#include "tests/scripting/objects/HostScriptRunner.h"

#include "platform/base/utf.h"

#include <filesystem>
#include <string>

namespace {

class CXProjectTest : public HostScriptRunner {
protected:
    void SetUp() override
    {
        HostScriptRunner::SetUp();
        std::filesystem::create_directories(dir / "src" / "lib");
        std::filesystem::create_directories(dir / "web");
        std::filesystem::create_directories(dir / "out");
        Write("src/lib/A.java", "package lib;\nclass A {}\n");
        Write("web/index.html", "<p>\n");
    }
    void TearDown() override
    {
        delete project_;
        HostScriptRunner::TearDown();
    }
    // Opens a project at a path (not read from disk: it starts empty).
    CWorkspaceDoc& OpenProject(const std::string& name)
    {
        project_ = new CWorkspaceDoc;
        project_->SetPathName(vesk::Utf8ToUtf16(Path(name)).c_str(), FALSE);
        return *project_;
    }
    // A script body with `p` the current project and `d` the test folder.
    std::string WithProject(const std::string& body)
    {
        return Js("var p = getCurrentProject(); var d = '" + dir.string() + "';\n" + body);
    }
    CWorkspaceDoc* project_ = nullptr;
};

// The script keeps its object while the project closes: afterwards every
// member answers as without a project, and changes are refused.
TEST_F(CXProjectTest, WithoutAProjectMembersAnswerEmpty)
{
    EXPECT_EQ(Run("none.script", Js("return typeof getCurrentProject();")), "undefined");
    OpenProject("kept.pxv");
    EXPECT_EQ(Run("keep.script", WithProject("setGlobal('project', p); return [p.type, p.name].join();")),
              "Project,kept");
    delete project_;
    project_ = nullptr;
    EXPECT_EQ(Run("closed.script",
                  Js("var p = getGlobal('project'); var k = newPackage('Java', '" + Path("src") + "');"
                     "p.sourceControl = 'Git';"
                     "return ['[' + p.name + p.projectPath + p.sourceControl + ']', p.readOnly,"
                     "  typeof p.getPackageList(), p.addPackage(k), p.removePackage(k),"
                     "  typeof p.getPackage('" + Path("src/A.java") + "'),"
                     "  typeof p.getDestinationPathFor('" + Path("src/A.java") + "'),"
                     "  p.setProperty('k', 1), typeof p.getProperty('k', 2), typeof p.removeProperty('k')].join();")),
              "[],true,undefined,false,false,undefined,undefined,false,undefined,undefined");
    RemoveScriptGlobal(u"project");
}

TEST_F(CXProjectTest, PackagesAreAddedRemovedReplacedAndFoundByPath)
{
    CWorkspaceDoc& doc = OpenProject("app.pxv");
    const std::string answer = Run(
        "packages.script",
        WithProject("var j = newPackage('Java', d + '/src', d + '/out', 'lib');"
                    "var h = newPackage('HTML', d + '/web', d + '/web', 'site');"
                    "var r = [p.name, p.readOnly, p.addPackage(j), p.addPackage(h), p.addPackage(j),"
                    "         p.getPackageList().count];"
                    // Found by the package's own file test, and by folder.
                    "r.push(p.getPackage(d + '/web/index.html').name, p.getPackage(d + '/src/lib').name,"
                    "       typeof p.getPackage(d + '/elsewhere/x.html'));"
                    "r.push(p.getDestinationPathFor(d + '/web/index.html') =="
                    "       h.getDestinationFile(d + '/web/index.html').path,"
                    "       typeof p.getDestinationPathFor(d + '/elsewhere/x.html'));"
                    "r.push(p.removePackage(j), p.removePackage(j), p.getPackageList().count);"
                    // Replacing: packages in the list's order, other items skipped.
                    "var l = newList(); l.addTail(h); l.addTail('not a package'); l.addTail(j);"
                    "p.setPackageList(l);"
                    "var names = []; var all = p.getPackageList();"
                    "for (var i = 0; i < all.count; ++i) names.push(all.item(i).name);"
                    "r.push(names.join('+'));"
                    "p.sourceControl = 'Git';"
                    "return r.join();"));
    EXPECT_EQ(answer, "app,false,true,true,true,2,site,lib,undefined,true,undefined,true,false,1,site+lib");
    EXPECT_EQ(doc.GetPackageCount(), 2);
    EXPECT_EQ(doc.GetSourceControl(), CString(u"Git"));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(CXProjectTest, ArgumentsOfTheWrongKindAreScriptErrors)
{
    OpenProject("app.pxv");
    const struct {
        std::string call;
        std::string error;
    } cases[] = {
        {"p.addPackage(newList())", "Invalid parameter 1 in call to Project.addPackage(). Expected Package object."},
        {"p.removePackage('x')", "Invalid parameter 1 in call to Project.removePackage(). Expected Package object."},
        {"p.setPackageList(3)", "Invalid parameter 1 in call to Project.setPackageList(). Expected List object."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Run("bad.script", WithProject("try { " + c.call + "; return 'called'; }"
                                                " catch (e) { return (e.number & 0xFFFF) + ':' + e.description; }")),
                  "1000:" + c.error);
    }
}

TEST_F(CXProjectTest, AReadOnlyProjectRefusesChanges)
{
    const std::string file = Path("fixed.pxv");
    Write("fixed.pxv", "");
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    CWorkspaceDoc& doc = OpenProject("fixed.pxv");
    EXPECT_EQ(Run("fixed.script",
                  WithProject("var j = newPackage('Java', d + '/src', d + '/out', 'lib');"
                              "var l = newList(); l.addTail(j); p.setPackageList(l); p.forceUpdate();"
                              "return [p.readOnly, p.addPackage(j), p.removePackage(j), p.getPackageList().count,"
                              "        p.setProperty('k', 1)].join();")),
              "true,false,false,0,false");
    EXPECT_EQ(doc.GetPackageCount(), 0);
    EXPECT_FALSE(doc.IsModified());
}

} // namespace
