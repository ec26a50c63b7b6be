/*
 * Turns text, located messages and trace lines into OutputRequest records and hands each to the
 * installed sink. The sink is the one piece of state shared between threads, and a mutex guards
 * it.
 */
#include "app/OutputLines.h"

#include "app/NamedFolders.h"

#include <mutex>

int g_bTraceScripts = 0;
int g_bTranslateOutputPaths = 0;

namespace {

std::mutex g_sinkLock;
OutputSink g_sink;

void Deliver(const OutputRequest& request, WPARAM bringForward)
{
    // The sink is copied under the lock and called outside it, so a sink may itself write output
    // or replace the sink without a deadlock.
    OutputSink sink;
    {
        std::lock_guard<std::mutex> g(g_sinkLock);
        sink = g_sink;
    }
    if (sink) sink(request, bringForward);
}

} // namespace

void SetOutputSink(OutputSink sink)
{
    std::lock_guard<std::mutex> g(g_sinkLock);
    g_sink = std::move(sink);
}

void WriteOutput(LPCTSTR text, int kind, COutputEditor* target, int flag, int namedForm)
{
    OutputRequest r;
    r.text = text ? text : u"";
    if (namedForm) r.text = TranslateOutputPaths(r.text);
    r.kind = kind;
    r.target = target;
    r.flag = flag;
    Deliver(r, 0);
}

void WriteLocatedMessage(int line, LPCTSTR message, LPCTSTR path, int kind, COutputEditor* target, int flag)
{
    const CString named = ToNamedPath(path ? path : u"");
    OutputRequest r;
    if (line >= 1)
        r.text.Format(u"File \"%s\" Line %d: %s", named.GetString(), line, message ? message : u"");
    else
        r.text.Format(u"File \"%s\" : %s", named.GetString(), message ? message : u"");
    r.kind = kind;
    r.target = target;
    r.flag = flag;
    // The wParam is 1 for every kind but 0, the editor insertion.
    Deliver(r, kind != 0 ? 1 : 0);
}

void WriteTrace(LPCTSTR text)
{
    if (!g_bTraceScripts) return;
    CString line = CString(u"Trace: ") + (text ? text : u"") + u"\r\n";
    // Kind -1 writes the text as is, because the line already carries its own line end.
    WriteOutput(line, -1, nullptr, 1, 1);
}
