// How the bytes a child writes become lines: CR, LF, CR LF and LF CR each
// end a line and become "\r\n"; a backspace takes back the character before
// it in the line being assembled (never a line already ended); zero bytes
// are dropped; the two bytes of a double-byte character stay together.
//
// A LF ends its line at once (the CR of a LF CR pair that may follow is then
// swallowed), so that the lines of programs that end them with LF alone are
// complete as soon as they arrive; a CR is held until the next byte tells
// whether a LF completes it. A lead byte is held for its second byte. The
// assembler reports each step, so that the session's pipe reader and the
// debuggers' line readers apply the same rules.
#pragma once

#include "platform/base/windef.h"

#include <string>

class OutputByteAssembler {
public:
    enum class Step {
        Held,         // the byte is held: a line end or a lead byte
        Appended,     // an ordinary byte was appended
        PairAppended, // a held lead byte and this byte were appended together
        Removed,      // a backspace took back the last character (or nothing was there)
        Dropped,      // a zero byte: nothing appended
        Swallowed,    // the CR of a LF CR pair whose line already ended
        LineEnded,    // the byte ended a line: "\r\n" appended
        EndedBefore,  // a held CR was completed as "\r\n" alone; the byte is
                      // not taken yet and must be added again
    };

    // Applies one byte to `line`.
    Step Add(std::string& line, unsigned char byte);
    // At the end of the output: a held byte alone ("\r\n" for a line end).
    // True when something was appended.
    bool Finish(std::string& line);
    bool Holding() const { return m_pending >= 0; }

private:
    int m_pending = -1;
    bool m_afterLf = false;
};

// A lead byte of a double-byte character. Only with the program's "Locale"
// setting in force, and only in a double-byte locale; otherwise no byte is one.
bool IsSessionLeadByte(unsigned char byte);
