/*
 * Cuts a debugger's byte stream into lines and prompts for the session reader threads. Both public
 * readers share one loop and differ only in the prompt test they pass to it. The loop appends to
 * the caller's accumulator and never clears it, so the caller must do that between calls.
 */
#include "java/process/DebuggerLineReaders.h"

#include "app/shared/MainWndMessaging.h"
#include "java/process/InteractData.h"
#include "java/process/LineAccumulator.h"
#include "java/process/OutputByteAssembler.h"
#include "java/process/PipeByteSource.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/wintime.h"

#include <functional>

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

using Step = OutputByteAssembler::Step;

// The common loop: `isPrompt` is asked after every ordinary byte appended.
bool ReadLine(PipeByteSource& pipe, LineAccumulator& line, OutputByteAssembler& pending,
              const std::function<bool(unsigned char)>& isPrompt)
{
    for (;;) {
        const int byte = pipe.Next();
        if (byte < 0) {
            // The output ended: a line still being assembled is the last one.
            pending.Finish(line.Bytes());
            // An unfinished last line is returned here; after the caller clears it, the next call
            // finds nothing and returns false.
            return !line.IsEmpty();
        }
        const auto b = static_cast<unsigned char>(byte);
        switch (pending.Add(line.Bytes(), b)) {
        case Step::EndedBefore:
            // This byte already belongs to the next line, so it is put back for the next call.
            pipe.Unread();
            return true;
        case Step::LineEnded:
            return true;
        case Step::Dropped:
            // With nothing collected yet the zero byte is skipped, so no empty line is returned.
            if (!line.IsEmpty()) return true; // a zero byte cuts the line
            break;
        case Step::Appended:
            if (isPrompt(b)) return true;
            break;
        default:
            break;
        }
    }
}

} // namespace

bool IsDebuggerPrompt(const CString& text)
{
    const std::u16string_view t = text.View();
    if (t.size() < 2) return false;
    if (t.ends_with(u"> ")) return true;
    if (!t.ends_with(u"] ")) return false;
    const size_t open = t.rfind(u'[');
    // In "main[1] " the last '[' is at index 4 after 'n', so it is a prompt; "[1] " fails with
    // index 0, and "a [1] " fails on the blank.
    return open != std::u16string_view::npos && open > 0 && !IsBlank(t[open - 1]);
}

bool ReadJdbLine(PipeByteSource& pipe, LineAccumulator& line, OutputByteAssembler& pending)
{
    // A prompt ends with a blank: the text is only looked at then.
    return ReadLine(pipe, line, pending, [&line](unsigned char b) { return b == ' ' && IsDebuggerPrompt(line.Text()); });
}

bool ReadCommandLineDebugLine(PipeByteSource& pipe, LineAccumulator& line, OutputByteAssembler& pending, bool& prompt,
                              InteractData* session)
{
    prompt = false;
    // The session thread measures the debugger's silence from this time.
    session->lastReadTime = ::GetTickCount();
    // Fetched once per line, so a changed script counts from the next line.
    const CString script = session->PromptScript();
    return ReadLine(pipe, line, pending, [&](unsigned char) {
        if (script.IsEmpty()) return false;
        const LRESULT answer = SendToMainFrame(UM_CALL_SCRIPT_INT, reinterpret_cast<WPARAM>(script.GetString()),
                                               reinterpret_cast<LPARAM>(line.Text().GetString()));
        // Reported separately because ReadLine also returns true for ordinary lines.
        prompt = answer != 0;
        return prompt;
    });
}
