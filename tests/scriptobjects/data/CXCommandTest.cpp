// The Command script object: the key grammar as scripts meet it (JScript and
// VBScript on a worker thread), the asynchronous-run rule, and its stored
// form byte for byte, read back, from a later version and cut short.
#include "scriptobjects/data/CXCommand.h"

#include "app/shared/CXAssociation.h"
#include "platform/base/utf.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CMemFile.h"
#include "platform/win/keyboard.h"
#include "tests/app/shared/ScriptValueCalls.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the code on a worker with the command as `c` and an association as
// `out`; the text the script left in out.value, or "error: ..." .
std::u16string RunOnWorker(const char16_t* language, CXCommand& command, const std::u16string& code)
{
    auto* out = new CXAssociation;
    std::u16string result;
    std::thread worker([&] {
        script_values::ScriptRun run(language);
        run.Add(u"c", command.GetIDispatch(FALSE));
        run.Add(u"out", out->GetIDispatch(FALSE));
        if (!run.Run(code)) result = u"error: " + (run.errors.empty() ? u"" : run.errors.back());
    });
    worker.join();
    if (result.empty()) result = script_values::TextOf(out->Value());
    out->GetIDispatch(FALSE)->Release();
    return result;
}

TEST(CommandObject, AcceleratorTextsFromScripts)
{
    const struct Case {
        const char16_t* language;
        const char16_t* text;
        const char16_t* answer; // "<result>|<stored text>"
        int modifiers;
        UINT key;
    } cases[] = {
        {u"JScript", u"Ctrl+Shift+F5", u"true|Ctrl+Shift+F5", 6, VK_F5},
        // Modifier words in any letter case, spaces around '+' skipped.
        {u"JScript", u"ctrl + alt + F5", u"true|ctrl + alt + F5", 3, VK_F5},
        {u"VBScript", u"CTRL+Shift+F7", u"True|CTRL+Shift+F7", 6, VK_F7},
        // Key names keep their letter case.
        {u"JScript", u"Ctrl+f5", u"false|", 0, 0},
        {u"JScript", u"Ctrl+Nothing", u"false|", 0, 0},
        {u"VBScript", u"Ctrl", u"False|", 0, 0},
        {u"JScript", u"", u"false|", 0, 0},
        // A menu label: the part after the tab.
        {u"JScript", u"Save\\tCtrl+S", u"true|Ctrl+S", 2, 'S'},
        {u"VBScript", u"Save\" & vbTab & \"Alt+X", u"True|Alt+X", 1, 'X'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.text));
        auto* command = new CXCommand;
        // An accelerator set before is replaced or cleared.
        command->SetAcceleratorText(u"Alt+F9");
        const std::u16string code =
            std::u16string(c.language) == u"JScript"
                ? u"var r = c.setAccelerator('" + std::u16string(c.text) + u"'); out.value = r + '|' + c.getAccelerator();"
                : u"r = c.setAccelerator(\"" + std::u16string(c.text) + u"\")\nout.value = CStr(r) & \"|\" & c.getAccelerator()";
        EXPECT_EQ(vesk::Utf16ToUtf8(RunOnWorker(c.language, *command, code)), vesk::Utf16ToUtf8(c.answer));
        EXPECT_EQ(command->m_nModifiers, c.modifiers);
        EXPECT_EQ(command->m_nVirtualKey, c.key);
        command->Release();
    }
}

TEST(CommandObject, AsynchronousRunsOnlyForScriptFiles)
{
    const struct Case {
        const char16_t* path;
        bool made; // the flag given when made
        const char16_t* code;
        const char16_t* answer;
    } cases[] = {
        {u"/t/run.script", true, u"out.value = String(c.runAsync)", u"true"},
        {u"/t/page.html", true, u"out.value = String(c.runAsync)", u"false"},
        {u"/t/page.html", false, u"c.runAsync = true; out.value = String(c.runAsync)", u"false"},
        {u"/t/a.script.bak", false, u"c.runAsync = true; out.value = String(c.runAsync)", u"true"},
        {u"/t/run.script", true, u"c.runAsync = false; out.value = String(c.runAsync)", u"false"},
        // The other members.
        {u"/t/run.script", false,
         u"c.description = 'Runs it'; c.toolTip = 'Run'; out.value = [c.type, c.valid, c.path, c.description, "
         u"c.toolTip].join()",
         u"Command,true,/t/run.script,Runs it,Run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.code));
        auto* command = new CXCommand(0, c.path, u"name", u"", c.made);
        EXPECT_EQ(vesk::Utf16ToUtf8(RunOnWorker(u"JScript", *command, c.code)), vesk::Utf16ToUtf8(c.answer));
        command->Release();
    }
}

void Put(Bytes& out, uint32_t v)
{
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(v >> (8 * b)));
}

void PutText(Bytes& out, std::u16string_view text)
{
    out.insert(out.end(), {0xFF, 0xFE, 0xFF, static_cast<uint8_t>(text.size())});
    for (char16_t c : text) out.insert(out.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
}

Bytes Stored(CXCommand& command)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        command.Serialize(ar);
    }
    Bytes out(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    if (!out.empty()) file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

// Reads the bytes into the command; the archive error's cause, or -1.
int Load(const Bytes& bytes, CXCommand& command)
{
    CMemFile file;
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.SeekToBegin();
    try {
        CArchive ar(&file, CArchive::load);
        command.Serialize(ar);
    } catch (CArchiveException* e) {
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

Bytes Golden()
{
    Bytes golden;
    Put(golden, 1);
    PutText(golden, u"/t/run.script");
    PutText(golden, u"Runs it");
    PutText(golden, u"Run");
    Put(golden, 1);
    golden.insert(golden.end(), {0x03, 0x00}); // VT_I4
    Put(golden, 42);
    PutText(golden, u"Ctrl+Shift+F5");
    Put(golden, 6);
    Put(golden, VK_F5);
    return golden;
}

TEST(CommandObject, StoredFormAndBack)
{
    auto* command = new CXCommand(20007, u"/t/run.script", u"run:hotkey", u"Runs it", true);
    command->m_strToolTip = u"Run";
    VARIANT data;
    VariantInit(&data);
    V_VT(&data) = VT_I4;
    data.lVal = 42;
    command->SetData(data);
    command->SetAcceleratorText(u"Ctrl+Shift+F5");
    EXPECT_EQ(Stored(*command), Golden());

    // Read back: everything stored, but no name and no id until a table
    // registers it again.
    auto* read = new CXCommand;
    EXPECT_EQ(Load(Golden(), *read), -1);
    EXPECT_EQ(read->m_strPath, u"/t/run.script");
    EXPECT_EQ(read->m_strDescription, u"Runs it");
    EXPECT_EQ(read->m_strToolTip, u"Run");
    EXPECT_TRUE(read->m_bRunAsync);
    EXPECT_EQ(V_VT(&read->Data()), VT_I4);
    EXPECT_EQ(read->Data().lVal, 42);
    EXPECT_EQ(read->m_strKeyText, u"Ctrl+Shift+F5");
    EXPECT_EQ(read->m_nModifiers, 6);
    EXPECT_EQ(read->m_nVirtualKey, UINT(VK_F5));
    EXPECT_EQ(read->m_nID, 0u);
    EXPECT_TRUE(read->m_strName.IsEmpty());
    EXPECT_EQ(Stored(*read), Golden());

    // A later version leaves the object as made.
    Bytes later = Golden();
    later[0] = 2;
    auto* fresh = new CXCommand;
    EXPECT_EQ(Load(later, *fresh), -1);
    EXPECT_TRUE(fresh->m_strPath.IsEmpty());
    EXPECT_TRUE(fresh->m_strKeyText.IsEmpty());

    // Cut short anywhere after the version: the archive says so, and the
    // command keeps what it had.
    auto* cut = new CXCommand(0, u"/t/kept.script", u"kept", u"Kept", true);
    cut->SetAcceleratorText(u"Alt+F9");
    const Bytes golden = Golden();
    for (size_t length : {size_t(5), size_t(40), golden.size() - 3}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(Load(Bytes(golden.begin(), golden.begin() + std::ptrdiff_t(length)), *cut),
                  CArchiveException::endOfFile);
        EXPECT_EQ(cut->m_strPath, u"/t/kept.script");
        EXPECT_EQ(cut->m_strDescription, u"Kept");
        EXPECT_TRUE(cut->m_bRunAsync);
        EXPECT_EQ(cut->m_strKeyText, u"Alt+F9");
        EXPECT_EQ(V_VT(&cut->Data()), VT_EMPTY);
    }
    for (CXCommand* c : {command, read, fresh, cut}) c->Release();
}

} // namespace
