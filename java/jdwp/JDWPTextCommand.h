// The debugger's text commands ("run", "stop at Cls:12", "stop in
// Cls.method", "step up", "step", "next", "cont", "clear Cls:12") turned
// into commands of the wire protocol and queued on a session.
#pragma once

#include "platform/base/CString.h"

class CJPDACommand;
class CJPDASession;

class JDWPTextCommand {
public:
    // Queues what the text asks for; nothing for any other text. A step
    // writes its trace line to the session's output while tracing.
    static void Queue(CJPDASession& session, const CString& text);

    // "Cls:12" (blanks and the line end around both parts allowed): false
    // without a ':'.
    static bool ClassAndLine(const CString& text, CString& className, int& line);
    // "pkg.Cls.method": the class and the method at the last '.', without a
    // trailing line end; false without a '.'.
    static bool ClassAndMethod(const CString& text, CString& className, CString& method);
};
