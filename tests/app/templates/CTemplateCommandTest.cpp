#include "app/shared/AppServices.h"
#include "app/templates/CTemplateCommand.h"
#include "app/templates/CUserMultiDocTemplate.h"

#include "platform/base/utf.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/win/menus/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

CTemplateCommand* MakeCommand(const CString& name, const CString& path = u"", const CString& key = u"")
{
    auto* command = new CTemplateCommand;
    command->m_strName = name;
    command->m_strPath = path;
    command->m_strKeyText = key;
    return command;
}

class TemplateCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppServices::SetMessageBoxHandler([this](const CString& text, UINT) {
            messages_.push_back(vesk::Utf16ToUtf8(text.GetString()));
            return IDOK;
        });
        TemplateCommandHost host;
        host.showInInfoView = [this](const CString& a, const CString& t) { Log("info", a + u"|" + t); };
        host.runAsync = [this](const CString& p, UINT, const CString& param) { return Log("async", p + u"|" + param); };
        host.runDoCommand = [this](const CString& p, UINT, const CString& param) {
            if (during_) during_();
            return Log("do", p + u"|" + param);
        };
        host.openScriptDialog = [this](const CString& p) { Log("dialog", p); };
        host.openDocument = [this](const CString& p) { Log("open", p); };
        host.runDoUpdate = [this](const CString& p, CCmdUI*, CUserMultiDocTemplate*, const CString&) {
            Log("update", p);
        };
        host.isScriptControlledId = [this](UINT id) { return id == scriptControlled_; };
        SetTemplateCommandHost(host);
    }
    void TearDown() override
    {
        SetTemplateCommandHost({});
        AppServices::SetMessageBoxHandler({});
    }
    bool Log(const char* what, const CString& text)
    {
        calls_.push_back(std::string(what) + ":" + vesk::Utf16ToUtf8(text.GetString()));
        return true;
    }

    CUserMultiDocTemplate template_{0, nullptr, nullptr, nullptr};
    std::vector<std::string> messages_, calls_;
    std::function<void()> during_;
    UINT scriptControlled_ = 0;
};

TEST_F(TemplateCommandTest, IdsRunFrom25000To29000AndNoFurther)
{
    for (UINT i = 0; i < 4001; ++i) {
        CTemplateCommand* command = MakeCommand(CString(u"c") + vesk::Utf8ToUtf16(std::to_string(i)).c_str());
        ASSERT_TRUE(template_.RegisterCommand(command));
        ASSERT_EQ(command->m_nID, 25000 + i);
        command->Release();
    }
    EXPECT_TRUE(messages_.empty());
    // The 4002nd: the message, and refused; so is every later one.
    for (int i = 0; i < 2; ++i) {
        CTemplateCommand* extra = MakeCommand(u"extra");
        EXPECT_FALSE(template_.RegisterCommand(extra));
        EXPECT_EQ(extra->m_nID, 0u);
        extra->Release();
    }
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[0].rfind("ERROR 104: Too many commands", 0), 0u);
    EXPECT_EQ(template_.FindCommand(29001), nullptr);
    EXPECT_EQ(template_.FindCommandByName(u"extra"), nullptr);
    CTemplateCommand* last = template_.FindCommand(29000);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->m_strName, CString(u"c4000"));
    last->Release();
}

TEST_F(TemplateCommandTest, ALaterCommandOfTheSameNameOrIdReplacesTheEarlier)
{
    CTemplateCommand* first = MakeCommand(u"Build", u"a.script");
    first->m_strDescription = u"Builds";
    ASSERT_TRUE(template_.RegisterCommand(first));
    CTemplateCommand* second = MakeCommand(u"Build", u"b.script");
    ASSERT_TRUE(template_.RegisterCommand(second));
    CTemplateCommand* sameId = MakeCommand(u"Other", u"c.script");
    sameId->m_nID = first->m_nID;
    ASSERT_TRUE(template_.RegisterCommand(sameId));
    CTemplateCommand* byName = template_.FindCommandByName(u"Build");
    EXPECT_EQ(byName, second);
    CTemplateCommand* byId = template_.FindCommand(first->m_nID);
    EXPECT_EQ(byId, sameId);
    CString text;
    EXPECT_FALSE(template_.GetCommandText(first->m_nID, text)); // sameId has no description
    EXPECT_FALSE(template_.GetCommandText(1, text));
    for (CTemplateCommand* c : {first, second, sameId, byName, byId}) c->Release();
}

TEST_F(TemplateCommandTest, AcceleratorsComeFromTheCommandsKeys)
{
    template_.BuildAcceleratorTable();
    EXPECT_EQ(template_.GetAccelerators(), nullptr);
    CTemplateCommand* noKey = MakeCommand(u"NoKey");
    CTemplateCommand* ctrlShiftK = MakeCommand(u"K", u"", u"Ctrl+Shift+K");
    ctrlShiftK->m_nModifiers = 2 | 4;
    ctrlShiftK->m_nVirtualKey = 'K';
    CTemplateCommand* altF5 = MakeCommand(u"F5", u"", u"Alt+F5");
    altF5->m_nModifiers = 1;
    altF5->m_nVirtualKey = VK_F5;
    for (CTemplateCommand* c : {noKey, ctrlShiftK, altF5}) {
        template_.RegisterCommand(c);
        c->Release();
    }
    EXPECT_TRUE(template_.AreAcceleratorsDirty());
    template_.BuildAcceleratorTable();
    EXPECT_FALSE(template_.AreAcceleratorsDirty());
    ASSERT_NE(template_.GetAccelerators(), nullptr);
    ACCEL entries[4] = {};
    ASSERT_EQ(::CopyAcceleratorTable(template_.GetAccelerators(), entries, 4), 2);
    for (const ACCEL& e : {entries[0], entries[1]}) {
        if (e.key == 'K') {
            EXPECT_EQ(e.fVirt, FVIRTKEY | FNOINVERT | FCONTROL | FSHIFT);
            EXPECT_EQ(e.cmd, 25001);
        } else {
            EXPECT_EQ(e.key, VK_F5);
            EXPECT_EQ(e.fVirt, FVIRTKEY | FNOINVERT | FALT);
            EXPECT_EQ(e.cmd, 25002);
        }
    }
}

TEST_F(TemplateCommandTest, ExecutingACommandGoesByItsPath)
{
    struct Case {
        const char16_t* path;
        bool async, builtIn;
        BOOL result;
        const char* call;
    };
    const Case cases[] = {
        {u"HTTP://host/page#part", false, false, FALSE, "info:HTTP://host/page#part|HTTP://host/page"},
        {u"/t/run.SCRIPT", false, false, TRUE, "do:/t/run.SCRIPT|param"},
        {u"/t/box.dscript", false, false, TRUE, "dialog:/t/box.dscript"},
        {u"/t/readme.txt", false, false, FALSE, "open:/t/readme.txt"},
        {u"/t/missing.js", true, false, FALSE, ""}, // an asynchronous script that is not there
        {u"/t/run.script", false, true, FALSE, ""}, // stands for a built-in command
    };
    for (const Case& c : cases) {
        calls_.clear();
        CTemplateCommand* command = MakeCommand(c.path, c.path);
        command->m_bRunAsync = c.async;
        command->m_bBuiltIn = c.builtIn;
        command->m_strParameter = u"param";
        template_.RegisterCommand(command);
        EXPECT_EQ(template_.ExecuteCommand(command->m_nID, 0, nullptr, nullptr), c.result)
            << vesk::Utf16ToUtf8(c.path);
        EXPECT_EQ(calls_.empty() ? std::string() : calls_[0], c.call);
        command->Release();
    }
    EXPECT_FALSE(template_.ExecuteCommand(24999, 0, nullptr, nullptr));
    EXPECT_FALSE(template_.ExecuteCommand(25001, 5, nullptr, nullptr));
    EXPECT_FALSE(template_.ExecuteCommand(25001, -1, nullptr, nullptr));
}

TEST_F(TemplateCommandTest, UpdatesEnableTheItemUnlessScriptsControlIt)
{
    CTemplateCommand* command = MakeCommand(u"U", u"/t/u.script");
    command->m_bUpdate = true;
    template_.RegisterCommand(command);
    CCmdUI plain;
    plain.m_nID = command->m_nID;
    EXPECT_TRUE(template_.ExecuteCommand(command->m_nID, -1, &plain, nullptr));
    EXPECT_TRUE(calls_.empty()); // not a menu item: no update script
    EXPECT_TRUE(plain.m_bEnableChanged);

    scriptControlled_ = command->m_nID;
    CCmdUI controlled;
    controlled.m_nID = command->m_nID;
    EXPECT_TRUE(template_.ExecuteCommand(command->m_nID, -1, &controlled, nullptr));
    EXPECT_TRUE(controlled.m_bEnableChanged);
    command->Release();
}

TEST_F(TemplateCommandTest, ARunningCommandOutlivesTheTableBeingEmptied)
{
    CTemplateCommand* command = MakeCommand(u"Self", u"/t/self.script");
    command->m_strParameter = u"p";
    template_.RegisterCommand(command);
    const UINT id = command->m_nID;
    command->Release(); // only the template holds it now
    during_ = [this] { template_.SaveTypeSettings(); };
    EXPECT_TRUE(template_.ExecuteCommand(id, 0, nullptr, nullptr));
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0], "do:/t/self.script|p");
    EXPECT_EQ(template_.FindCommand(id), nullptr);
}

TEST_F(TemplateCommandTest, AWorkerRegistersWhileTheInterfaceThreadExecutesAndBuilds)
{
    std::thread worker([this] {
        for (int i = 0; i < 1500; ++i) {
            CTemplateCommand* command =
                MakeCommand(CString(u"w") + vesk::Utf8ToUtf16(std::to_string(i)).c_str(), u"/t/x.txt", u"Ctrl+X");
            command->m_nVirtualKey = 'X';
            template_.RegisterCommand(command);
            command->Release();
        }
    });
    for (int i = 0; i < 300; ++i) {
        template_.BuildAcceleratorTable();
        template_.ExecuteCommand(25000 + static_cast<UINT>(i), 0, nullptr, nullptr);
    }
    worker.join();
    template_.BuildAcceleratorTable();
    EXPECT_EQ(::CopyAcceleratorTable(template_.GetAccelerators(), nullptr, 0), 1500);
}

} // namespace
