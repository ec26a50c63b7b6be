/*
 * Turns texts into OutputRequest records and brings them to the main window, or to a replaceable
 * sink while there is none. Direct writers build the record on the stack and go through Deliver,
 * which returns after the window has handled it. PostOutputText instead allocates a record that
 * travels through the message queue and is freed by ReceivePostedOutputText or
 * DiscardPostedOutputText. The sink is shared between threads under g_sinkLock.
 */
#include "app/shared/OutputLines.h"

#include "app/shared/CodePages.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/SharedUtilities.h"
#include "platform/win/winuser.h"

#include <mutex>

int g_bTraceScripts = 0;
int g_bTranslateOutputPaths = 0;

namespace {

std::mutex g_sinkLock;
OutputSink g_sink;

// The main window when there is one, else the sink, else nowhere.
void Deliver(UINT message, const OutputRequest& request, WPARAM wParam)
{
    if (HWND main = GetMainFrameWindow()) {
        ::SendMessage(main, message, wParam, reinterpret_cast<LPARAM>(&request));
        return;
    }
    // Clearing has no meaning for a sink, so only appends go on.
    if (message != UM_APPEND_OUTPUT) return;
    // A copy is called after the lock is released, so a sink may itself write output or replace
    // the sink without blocking on g_sinkLock.
    OutputSink sink;
    {
        std::lock_guard<std::mutex> g(g_sinkLock);
        sink = g_sink;
    }
    if (sink) sink(request, wParam);
}

OutputRequest MakeRequest(CString text, int kind, COutputEdit* target, int flag)
{
    OutputRequest r;
    r.text = std::move(text);
    r.kind = kind;
    r.target = target;
    r.flag = flag;
    return r;
}

} // namespace

void SetOutputSink(OutputSink sink)
{
    std::lock_guard<std::mutex> g(g_sinkLock);
    g_sink = std::move(sink);
}

OutputSink LogFileOutputSink()
{
    return [](const OutputRequest& r, WPARAM) {
        CString line = r.text;
        // Kind -1 is logged as it is: a trace line, for one, already ends in its own break.
        if (r.kind == -2 || r.kind == 1 || r.kind == 0) line += u"\r\n";
        AppendToLogFile(line);
    };
}

void WriteOutput(LPCTSTR text, int kind, COutputEdit* target, int flag, int namedForm)
{
    CString t = text ? text : u"";
    if (namedForm) t = TranslateOutputPaths(t);
    Deliver(UM_APPEND_OUTPUT, MakeRequest(std::move(t), kind, target, flag), 0);
}

void WriteNarrowOutput(const char* text, COutputEdit* target)
{
    const CString wide = MultiByteToNewWide(text, -1);
    Deliver(UM_APPEND_OUTPUT, MakeRequest(TranslateOutputPaths(wide), -1, target, 1), 0);
}

CString LocatedMessageText(int line, LPCTSTR message, LPCTSTR path)
{
    const CString named = ToNamedPath(path ? path : u"");
    CString text;
    if (line >= 1)
        text.Format(u"File \"%s\" Line %d: %s", named.GetString(), line, message ? message : u"");
    else
        text.Format(u"File \"%s\" : %s", named.GetString(), message ? message : u"");
    return text;
}

void WriteLocatedMessage(int line, LPCTSTR message, LPCTSTR path, int kind, COutputEdit* target, int flag)
{
    Deliver(UM_APPEND_OUTPUT, MakeRequest(LocatedMessageText(line, message, path), kind, target, flag),
            kind != 0 ? 1 : 0);
}

void WriteLocatedMessageText(LPCTSTR lineText, LPCTSTR message, LPCTSTR path, COutputEdit* target)
{
    const CString named = ToNamedPath(path ? path : u"");
    CString text;
    if (lineText && *lineText)
        text.Format(u"File \"%s\" Line %s : %s", named.GetString(), lineText, message ? message : u"");
    else
        text.Format(u"File \"%s\" : %s", named.GetString(), message ? message : u"");
    Deliver(UM_APPEND_OUTPUT, MakeRequest(std::move(text), -2, target, 1), 1);
}

void WriteLocatedRangeMessage(LPCTSTR location, LPCTSTR message, LPCTSTR path, COutputEdit* target)
{
    WriteLocatedMessageText(location, message, path, target);
}

BOOL PostOutputText(LPCTSTR text, int kind, COutputEdit* target, int flag)
{
    // The caller does not wait, so the record must outlive this call; once posted it belongs to
    // whoever takes the message.
    auto* r = new OutputRequest(MakeRequest(TranslateOutputPaths(text ? text : u""), kind, target, flag));
    // While shutting down the sink is passed over and the text goes the way of a post.
    if (!g_bShuttingDown && !GetMainFrameWindow()) {
        // Before the main window: the sink still gets the text.
        Deliver(UM_APPEND_OUTPUT, *r, 0);
        delete r;
        return FALSE;
    }
    return PostToMainFrame(UM_POST_OUTPUT_TEXT, 0, reinterpret_cast<LPARAM>(r));
}

void ClearOutput(COutputEdit* target, int keepFocus)
{
    if (!GetMainFrameWindow()) return;
    Deliver(UM_CLEAR_OUTPUT, MakeRequest(CString(), 0, target, 1), static_cast<WPARAM>(keepFocus));
}

void WriteTrace(LPCTSTR text)
{
    if (!g_bTraceScripts) return;
    CString line = CString(u"Trace: ") + (text ? text : u"") + u"\r\n";
    WriteOutput(line, -1, nullptr, 1, 1);
}

void ReceivePostedOutputText(HWND mainWnd, OutputRequest* first, WPARAM bringForward)
{
    if (!first) return;
    // Taken over by value, so the first record can be freed at once; later pieces are added to
    // this copy.
    OutputRequest joined = *first;
    delete first;
    MSG msg;
    // Looked at without removing, so that a piece that does not match keeps its place in the
    // queue. Queued "a", "b", "\r\n", "c" are taken as "ab\r\n", and "c" waits for the next call.
    while (::PeekMessage(&msg, mainWnd, UM_POST_OUTPUT_TEXT, UM_POST_OUTPUT_TEXT, PM_NOREMOVE)) {
        auto* next = reinterpret_cast<OutputRequest*>(msg.lParam);
        // A piece for another place, kind or flags is appended on its own.
        if (!next || next->target != joined.target || next->kind != joined.kind || next->flag != joined.flag ||
            next->reserved != joined.reserved)
            break;
        ::PeekMessage(&msg, mainWnd, UM_POST_OUTPUT_TEXT, UM_POST_OUTPUT_TEXT, PM_REMOVE);
        const bool lineBreak = next->text == u"\r\n";
        joined.text += next->text;
        delete next;
        if (lineBreak) break;
    }
    // The window may already be destroyed; the records are freed either way.
    if (mainWnd && ::IsWindow(mainWnd))
        ::SendMessage(mainWnd, UM_APPEND_OUTPUT, bringForward, reinterpret_cast<LPARAM>(&joined));
    if (joined.reserved) ::MessageBeep(MB_ICONWARNING);
}

void DiscardPostedOutputText(HWND mainWnd)
{
    MSG msg;
    // A removed message takes its lParam with it, so a record not deleted here would be lost.
    while (::PeekMessage(&msg, mainWnd, UM_POST_OUTPUT_TEXT, UM_POST_OUTPUT_TEXT, PM_REMOVE))
        delete reinterpret_cast<OutputRequest*>(msg.lParam);
}
