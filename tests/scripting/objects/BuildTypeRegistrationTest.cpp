// Build types registered by scripts: the settings tree a type gets (and
// keeps while its version stands), the initialiser and the Build object it
// is given, the tool-level defaults in the default solution map, the
// handler check, and the refusals that register and write nothing.
#include "scripting/objects/BuildTypeRegistration.h"

#include "projects/CBuildUnitTypeList.h"
#include "projects/DefaultSolutionMap.h"
#include "scripting/CBuildUnitType.h"
#include "scripting/objects/MapFileCache.h"
#include "scriptobjects/data/CXProperty.h"
#include "scriptobjects/data/CXPropertyTree.h"
#include "scriptobjects/data/CXPropertyTreeItem.h"
#include "tests/scripting/objects/HostScriptRunner.h"

#include "app/shared/CXMapFile.h"
#include "app/shared/ScriptParams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class BuildTypes : public HostScriptRunner {
protected:
    void SetUp() override
    {
        HostScriptRunner::SetUp();
        GetBuildUnitTypes().RemoveAll();
    }
    void TearDown() override
    {
        GetBuildUnitTypes().RemoveAll();
        MapFileCache::SaveAndRelease();
        HostScriptRunner::TearDown();
    }
    fs::path Data() const { return dir / "data"; }
    std::string Folder() const
    {
        fs::create_directories(dir / "javatools" / "System");
        return (dir / "javatools").string();
    }
    // The children of an item of the type's settings file, by keypath, in order.
    static std::vector<std::u16string> Children(CXPropertyTree& tree, const CString& keypath)
    {
        std::vector<std::u16string> names;
        CXPropertyTreeItem* item = tree.FindItem(keypath);
        for (CXPropertyTreeItem* child = tree.GetFirstChild(item); child && names.size() < 50;
             child = tree.GetNextSibling(child))
            names.push_back(child->m_keypath.GetString());
        return names;
    }
    // The text of what the default solution map holds under the key (a
    // Property object's value).
    static std::u16string Default(const CString& key)
    {
        CXMapFile* map = GetDefaultSolutionMap();
        VARIANT v;
        VariantInit(&v);
        std::u16string text = u"<none>";
        if (map && map->GetValue(key, v)) {
            if (auto* p = dynamic_cast<CXProperty*>(VariantToObject(v, RUNTIME_CLASS(CXProperty)))) {
                VARIANT value = p->GetValue();
                text = StringFromVariant(value, u"");
                VariantClear(&value);
            } else {
                text = u"<not a property> " + StringFromVariant(v, u"");
            }
        }
        VariantClear(&v);
        if (map) map->Release();
        return text;
    }
    static std::string JsText(const std::string& path)
    {
        std::string out;
        for (char c : path) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return out;
    }
};

TEST_F(BuildTypes, ASourceBuildGetsTheToolItemsItsInitialiserAndItsDefaults)
{
    const std::string folder = Folder();
    // The type's own handler script has one of the handlers its items name.
    Write("javatools/System/propertyHandlers.script",
          "!!script\nfunction OnInitBuildName(p) { return 'x'; }\n!!/script\n");
    const std::string result = Run("add.script", Js(
        "var seen = '';\n"
        "var tree = Application.addBuildType('Java Build', '*.java', '*.class', '*.jar', '', '" + JsText(folder) + "',\n"
        "    'javabuild', 'Builds Java', 0x6000000, function(t, type, build) {\n"
        "      t.addEditItem('javabuild\\\\build\\\\extra', 'Extra', 'More.', 'x', 0x200, '');\n"
        "      seen = t.type + '|' + type + '|' + build.type + '|' + build.rootKeypath + '|' + build.packageType +\n"
        "          '|' + build.isBuildable() + '|' + build.getScriptsFolder().length + '|' + build.getUserData();\n"
        "      build.setProperty('javabuild\\\\build\\\\buildName', 'app');\n"
        "      seen += '|' + build.name + ',' + build.getProperty('none', 'd') + ',' +\n"
        "          build.removeProperty('javabuild\\\\build\\\\buildName') + ',' + build.name + ',' + build.matchesType('java');\n"
        "    }, '', '', 'test;deploy', '2');\n"
        "return seen + '|' + tree.type + '|' + tree.getValue('javabuild\\\\version');"));
    EXPECT_EQ(result, "PropertyTree|javabuild|Build|javabuild|Java|true|" + std::to_string(folder.size()) +
                          "|test;deploy|app,d,app,,true|PropertyTree|1.2");

    ASSERT_TRUE(fs::exists(Data() / "Solution" / "javabuild.map.prop"));
    CXPropertyTree* tree = OpenSettingsTree(u"javabuild", true);
    // Build options hang below the tree's root. Each item goes right after the
    // one it follows, so the later ones come between destination and auto-include.
    EXPECT_EQ(Children(*tree, CXPropertyTree::kRootKey),
              (std::vector<std::u16string>{u"javabuild", u"javabuild\\build"}));
    EXPECT_EQ(Children(*tree, u"javabuild\\build"),
              (std::vector<std::u16string>{u"javabuild\\build\\buildName", u"javabuild\\build\\targets",
                                           u"javabuild\\build\\sourceDirectory",
                                           u"javabuild\\build\\destinationDirectory",
                                           u"javabuild\\build\\includeInBuild", u"javabuild\\build\\includeFolders",
                                           u"javabuild\\build\\excludeFolders", u"javabuild\\build\\autoInclude",
                                           u"javabuild\\build\\extra"}));
    EXPECT_EQ(Children(*tree, u"javabuild\\tool"),
              (std::vector<std::u16string>{u"javabuild\\tool\\sourceFileTypes", u"javabuild\\tool\\destinationFileTypes",
                                           u"javabuild\\tool\\extraFileTypes", u"javabuild\\tool\\scriptsFolder"}));
    CXPropertyTreeItem* destination = tree->FindItem(u"javabuild\\tool\\destinationFileTypes");
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(destination->m_options, 0x6000001u);
    EXPECT_EQ(tree->FindItem(u"javabuild\\tool\\scriptsFolder")->m_options, 3u);
    tree->ExternalRelease();

    // The tool-level defaults, and the target configuration of a fresh run.
    EXPECT_EQ(Default(u"javabuild\\build\\includeFolders"), u"*");
    EXPECT_EQ(Default(u"javabuild\\tool\\sourceFileTypes"), u"*.java");
    EXPECT_EQ(Default(u"javabuild\\version"), u"1.2");
    EXPECT_EQ(Default(u"javabuild\\build\\extra"), u"x");
    EXPECT_EQ(Default(u"javabuild\\build"), u"<none>"); // labels define no option
    EXPECT_EQ(Default(u"$$TargetConfiguration"), u"<not a property> default[debug]");

    // Handlers the items name and neither script has are reported, each once.
    EXPECT_EQ(out.find(u"function OnInitBuildName("), std::u16string::npos);
    EXPECT_NE(out.find(u"function OnValidateBuildName(property) not found in propertyHandlers.script for keypath "
                       u"javabuild\\build\\buildName!\r\n"),
              std::u16string::npos)
        << vesk::Utf16ToUtf8(out);
    EXPECT_NE(out.find(u"function OnInitExtra(property) not found"), std::u16string::npos);

    const auto types = GetBuildUnitTypes().Types();
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(std::u16string(types[0]->m_name.GetString()), u"Java Build");
    EXPECT_EQ(types[0]->m_fileTypes.GetCount(), 1);
    EXPECT_EQ(std::u16string(types[0]->m_page.GetString()), u"build/build.html");
}

TEST_F(BuildTypes, TheSameVersionKeepsTheTreeAndANewOneRebuildsAllButWhatTheUserSet)
{
    const std::string add = "Application.addBuildType('Web', '', '', '', '', '', 'web', '', 0x2000000,\n"
                            "    function(t) { calls++; }, '', '', '', VERSION);\n";
    auto script = [&](const std::string& version) {
        std::string body = "var calls = 0;\n";
        std::string line = add;
        line.replace(line.find("VERSION"), 7, version);
        return Js(body + line + line + "return calls;");
    };
    // Twice the same version: the initialiser runs for the first only; both are registered.
    EXPECT_EQ(Run("a.script", script("'3'")), "1");
    ASSERT_EQ(GetBuildUnitTypes().Types().size(), 2u);
    EXPECT_EQ(GetBuildUnitTypes().Find(u"web"), GetBuildUnitTypes().Types()[1]);

    // The user sets one default; a new version replaces the others only.
    {
        CXMapFile* map = GetDefaultSolutionMap();
        ASSERT_NE(map, nullptr);
        auto set = [&](const CString& key, const char16_t* text) {
            VARIANT v;
            VariantInit(&v);
            ASSERT_TRUE(map->GetValue(key, v));
            auto* p = dynamic_cast<CXProperty*>(VariantToObject(v, RUNTIME_CLASS(CXProperty)));
            ASSERT_NE(p, nullptr);
            VARIANT value;
            VariantInit(&value);
            SetVariantString(value, text);
            p->SetValueMember(value);
            if (std::u16string(text) == u"mine") p->AddOptionMember(CXProperty::USER_SET);
            VariantClear(&value);
            VariantClear(&v);
        };
        set(u"web\\build\\includeFolders", u"mine");
        set(u"web\\build\\excludeFolders", u"not kept");
        map->Release();
    }
    EXPECT_EQ(Run("b.script", script("'4'")), "1");
    EXPECT_EQ(Default(u"web\\build\\includeFolders"), u"mine");
    EXPECT_EQ(Default(u"web\\build\\excludeFolders"), u"");
    EXPECT_EQ(Default(u"web\\version"), u"1.4");
}

TEST_F(BuildTypes, PlainTypesAndTypesWithoutAPackageType)
{
    // No extended bits and no initialiser: the version item and the "no properties" label.
    EXPECT_EQ(Run("a.script", Js("var t = Application.addPackageType('Plain', '.txt', '', '', '', '', 'plain');\n"
                                 "return t.getValue('plain\\\\version') + '|' + t.getItem('noproperties').label + '|' +\n"
                                 "    (t.getItem('plain\\\\build') == null);")),
              "1.1|Plain|true");
    // Without a package type: no tree, no file, still registered.
    EXPECT_EQ(Run("b.script", Js("return '' + (Application.addBuildType('Loose', '', '', '') == null);")), "true");
    EXPECT_EQ(GetBuildUnitTypes().Types().size(), 2u);
    EXPECT_FALSE(fs::exists(Data() / "Solution" / ".map.prop"));
}

TEST_F(BuildTypes, MissingHandlersAndFoldersRegisterNothing)
{
    const struct {
        std::string call;
        std::string error;
    } cases[] = {
        {"Application.addBuildType('A', '', '', '', '" + JsText((dir / "none.script").string()) + "', '', 'a')",
         "Invalid advanceHandler path in call to Application.addBuildType()"},
        {"Application.addBuildType('B', '', '', '', '', '" + JsText((dir / "nofolder").string()) + "', 'b')",
         "Invalid scripts folder in call to Application.addBuildType()"},
        {"Application.addBuildType('C', '', '', '', '@Nowhere/x.script', '', 'c')",
         "Invalid advanceHandler path in call to Application.addBuildType()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string answer = Run("bad.script", Js(c.call + ";\nreturn 'registered';"));
        EXPECT_NE(answer.find("Script Error:1000  " + c.error), std::string::npos) << answer;
    }
    // Nothing was written either: no settings file, no defaults.
    EXPECT_TRUE(GetBuildUnitTypes().Types().empty());
    for (const char* name : {"a.map.prop", "b.map.prop", "c.map.prop", "DefaultSolution.map"})
        EXPECT_FALSE(fs::exists(Data() / "Solution" / name)) << name;

    // A configuration handler makes a Java type with no scripts folder of its
    // own: the missing folder no longer matters.
    const std::string handler = (dir / "asn1Configuration.script").string();
    Write("asn1Configuration.script", "!!script\n!!/script\n");
    EXPECT_EQ(Run("asn.script", Js("return Application.addBuildType('ASN', '', '', '', '" + JsText(handler) + "', '" +
                                   JsText((dir / "nofolder").string()) + "', 'asn').getValue('java\\\\version');")),
              "1.1");
    ASSERT_EQ(GetBuildUnitTypes().Types().size(), 1u);
    EXPECT_EQ(std::u16string(GetBuildUnitTypes().Types()[0]->m_packageType.GetString()), u"java");
    EXPECT_TRUE(GetBuildUnitTypes().Types()[0]->m_scriptsFolder.IsEmpty());
}

} // namespace
