// The debugger's text commands: what each queues, and the parts of
// "stop at", "stop in" and "clear".
#include "java/jdwp/JDWPTextCommand.h"

#include "java/jdwp/CJDWChannel.h"
#include "java/jdwp/CJPDABreakpointCommand.h"
#include "java/jdwp/CJPDACommand.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/CJPDAStepCommand.h"
#include "java/jdwp/JDWPCommandTables.h"

#include "platform/base/utf.h"

#include <gtest/gtest.h>

namespace {

// Feeds command texts to a session that has no connection, then takes the queued commands out
// again and spells each as its class name and main fields. The tests compare that string, so an
// empty one means that the text queued nothing. Trace output is collected only when a caller
// passes a string for it.
std::string N(const CString& s) { return vesk::Utf16ToUtf8(static_cast<LPCTSTR>(s)); }

// The class names of what a session's normal list holds after the texts.
std::string Queued(std::initializer_list<const char16_t*> texts, std::string* trace = nullptr)
{
    CJPDASession session;
    session.m_trace = trace != nullptr;
    session.m_output = [trace](const CString& t) {
        if (trace) *trace += N(t);
    };
    for (const char16_t* text : texts) JDWPTextCommand::Queue(session, text);
    // New commands are held until the VM has started. No VM starts here, so the hold is lifted by
    // hand before the list is read.
    session.ReleaseHold();
    std::string names;
    CJDWChannel channel(&session);
    while (CJPDACommand* c = session.NextCommand(channel)) {
        names += N(c->GetClassName()) + " ";
        if (c->IsBreakpointCommand()) {
            auto* b = static_cast<CJPDABreakpointCommand*>(c);
            names += "(" + N(b->m_className) + "," + std::to_string(b->m_line) + "," + N(b->m_methodName) + ") ";
        }
        if (auto* s = dynamic_cast<CJPDAStepCommand*>(c)) names += "(" + std::to_string(s->m_depth) + ") ";
        // Released only after its fields have been read into the text.
        c->Release();
    }
    return names;
}

TEST(JDWPTextCommand, EachTextQueuesItsCommand)
{
    // A method breakpoint has line -1, and the last dot parts class from method. "stop at" without
    // a line and "stop in" without a class queue nothing. "stepper" counts as "step", so only the
    // beginning is matched. The step depths are 0 into, 1 over and 2 out.
    const struct {
        const char16_t* text;
        const char* queued;
    } cases[] = {
        {u"run\n", "CJPDAResumeVMCommand "},
        {u"cont\n", "CJPDAResumeVMCommand "},
        {u"stop at pkg.Main:12\n", "CJPDABreakpointCommand (pkg.Main,12,) "},
        {u"stop at  Main : 7 ", "CJPDABreakpointCommand (Main,7,) "},
        {u"stop at Main\n", ""},
        {u"stop in pkg.Cls.main\n", "CJPDABreakpointCommand (pkg.Cls,-1,main) "},
        {u"stop in pkg.Cls.main", "CJPDABreakpointCommand (pkg.Cls,-1,main) "},
        {u"stop in main\n", ""},
        {u"step up\n", "CJPDAStepCommand (2) "},
        {u"step\n", "CJPDAStepCommand (0) "},
        {u"stepper", "CJPDAStepCommand (0) "},
        {u"next\n", "CJPDAStepCommand (1) "},
        {u"clear Main:12\n", "CJPDAClearBreakpointCommand "},
        {u"clear Main\n", ""},
        {u"where\n", ""},
    };
    for (const auto& k : cases) EXPECT_EQ(Queued({k.text}), k.queued) << N(k.text);
}

TEST(JDWPTextCommand, StepsAndResumesWaitingAreNotQueuedTwice)
{
    EXPECT_EQ(Queued({u"next\n", u"next\n"}), "CJPDAStepCommand (1) ");
    // "cont" and "run" queue the same kind of command, so the second is dropped although its text
    // differs.
    EXPECT_EQ(Queued({u"cont\n", u"run\n"}), "CJPDAResumeVMCommand ");
    // Breakpoints are not checked here: each is its own.
    EXPECT_EQ(Queued({u"stop at A:1\n", u"stop at A:2\n"}),
              "CJPDABreakpointCommand (A,1,) CJPDABreakpointCommand (A,2,) ");
}

TEST(JDWPTextCommand, StepsAreTracedWhileTracing)
{
    std::string trace;
    // Only the trace matters here; the returned names are ignored.
    Queued({u"step up\n", u"step\n", u"next\n"}, &trace);
    EXPECT_EQ(trace, "\r\nStep out command\r\n\r\nStep into command\r\n\r\nStep command\r\n");
}

} // namespace
