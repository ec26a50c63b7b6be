/*
 * Turns one typed debugger line into a command object and puts it on the session's queue. Queue
 * compares the line with fixed prefixes from top to bottom and the first match decides, so the
 * order of the tests is part of the behaviour. Lines that name a place go through ClassAndLine or
 * ClassAndMethod first, and one that does not parse queues nothing.
 */
#include "java/jdwp/JDWPTextCommand.h"

#include "java/jdwp/CJPDABreakpointCommand.h"
#include "java/jdwp/CJPDAClearBreakpointCommand.h"
#include "java/jdwp/CJPDAResumeVMCommand.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/CJPDAStepCommand.h"
#include "java/jdwp/JDWPConstants.h"

#include "platform/base/utf.h"

#include <cstdlib>

namespace {

void Put(CJPDASession& session, CJPDACommand* command, bool checkDuplicate)
{
    // The reference taken here spans the QueueCommand call, so the command lives at least until
    // Release whatever the queue does with it.
    command->AddRef();
    session.QueueCommand(command, checkDuplicate);
    command->Release();
}

bool StartsWith(const CString& text, const char16_t* prefix)
{
    // substr stops at the end of a shorter text, so "st" simply compares unequal to "step".
    return text.View().substr(0, std::char_traits<char16_t>::length(prefix)) == prefix;
}

CString After(const CString& text, const char16_t* prefix)
{
    return text.Mid(int(std::char_traits<char16_t>::length(prefix)));
}

void Step(CJPDASession& session, int depth, const char16_t* trace)
{
    if (session.m_trace) session.Write(trace);
    Put(session, new CJPDAStepCommand(depth), true);
}

} // namespace

bool JDWPTextCommand::ClassAndLine(const CString& text, CString& className, int& line)
{
    const int colon = text.Find(u':');
    if (colon < 0) return false;
    className = text.Left(colon);
    className.Trim();
    line = std::atoi(vesk::Utf16ToUtf8(static_cast<LPCTSTR>(text.Mid(colon + 1).Trim())).c_str());
    return true;
}

bool JDWPTextCommand::ClassAndMethod(const CString& text, CString& className, CString& method)
{
    CString whole = text;
    whole.TrimRight(u"\r\n \t");
    // The last dot divides, so "pkg.Cls.run" gives "pkg.Cls" and "run".
    const int dot = whole.ReverseFind(u'.');
    if (dot < 0) return false;
    className = whole.Left(dot);
    className.Trim();
    method = whole.Mid(dot + 1);
    method.Trim();
    return true;
}

void JDWPTextCommand::Queue(CJPDASession& session, const CString& text)
{
    CString className, method;
    int line = 0;
    if (StartsWith(text, u"run")) {
        Put(session, new CJPDAResumeVMCommand(0), true);
    } else if (StartsWith(text, u"stop at ")) {
        if (ClassAndLine(After(text, u"stop at "), className, line))
            Put(session, new CJPDABreakpointCommand(className, line), false);
    } else if (StartsWith(text, u"stop in ")) {
        if (ClassAndMethod(After(text, u"stop in "), className, method))
            Put(session, new CJPDABreakpointCommand(className, method), false);
    } else if (StartsWith(text, u"step up")) {
        // Must be tested before "step", which is a prefix of it and would turn a step out into a
        // step into.
        Step(session, jdwp::STEP_OUT, u"\r\nStep out command\r\n");
    } else if (StartsWith(text, u"step")) {
        Step(session, jdwp::STEP_INTO, u"\r\nStep into command\r\n");
    } else if (StartsWith(text, u"next")) {
        Step(session, jdwp::STEP_OVER, u"\r\nStep command\r\n");
    } else if (StartsWith(text, u"cont")) {
        Put(session, new CJPDAResumeVMCommand(0), true);
    } else if (StartsWith(text, u"clear ")) {
        if (ClassAndLine(After(text, u"clear "), className, line))
            Put(session, new CJPDAClearBreakpointCommand(className, line), true);
    }
}
