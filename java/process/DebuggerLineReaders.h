// Splitting a debugger's output into lines and prompts.
#pragma once

#include "platform/base/CString.h"

class LineAccumulator;
class OutputByteAssembler;
class PipeByteSource;
struct InteractData;

// A jdb prompt: at least two characters, ending in "> ", or ending in "] "
// with a last '[' that is not the first character and follows a character
// that is not white space (a thread name, a bracketed number and a blank:
// "main[1] ").
bool IsDebuggerPrompt(const CString& text);

// One line of jdb output into `line`: it ends with "\r\n", or is a prompt,
// or was cut by a zero byte; at the end of the output a last line without a
// line end is returned once. False when nothing is left. `pending` carries
// the byte rules' state from one line to the next.
bool ReadJdbLine(PipeByteSource& pipe, LineAccumulator& line, OutputByteAssembler& pending);
// The same for a command-line debugger, whose prompts the session's prompt
// script recognises: it is asked (UM_CALL_SCRIPT_INT) after every ordinary
// byte, and an answer other than 0 ends the line with `prompt` set. Without
// a prompt script no prompt is recognised. Sets the session's last read
// time when it starts.
bool ReadCommandLineDebugLine(PipeByteSource& pipe, LineAccumulator& line, OutputByteAssembler& pending, bool& prompt,
                              InteractData* session);
