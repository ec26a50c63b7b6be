#include "java/process/OutputByteAssembler.h"

#include "app/shared/CodePages.h"
#include "app/shell/AppSettings.h"
#include "platform/base/codepage.h"

#include <clocale>
#include <cstdlib>
#include <cwchar>


namespace {

constexpr unsigned char kCr = '\r';
constexpr unsigned char kLf = '\n';
constexpr unsigned char kBackspace = 8;

bool IsLineEnd(int byte) { return byte == kCr || byte == kLf; }

bool DefaultIsUtf8()
{
    const UINT codePage = g_defaultCodePage ? static_cast<UINT>(g_defaultCodePage) : ::GetACP();
    return codePage == CP_UTF8;
}

// Takes back the last character of the line being assembled: a whole UTF-8
// sequence in a UTF-8 code page, one byte otherwise; nothing at the start of
// a line (after a line end appended here).
void TakeBack(std::string& line)
{
    if (line.empty()) return;
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) return;
    size_t cut = line.size() - 1;
    if (DefaultIsUtf8()) {
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        // A lone continuation byte run (no lead byte before it) goes one byte at a time.
        if ((static_cast<unsigned char>(line[cut]) & 0xC0) != 0xC0) cut = line.size() - 1;
    }
    line.erase(cut);
}

} // namespace

bool IsSessionLeadByte(unsigned char byte)
{
    if (byte < 0x80 || g_localeSetting.IsEmpty() || MB_CUR_MAX != 2) return false;
    std::mbstate_t state{};
    const char c = static_cast<char>(byte);
    return std::mbrlen(&c, 1, &state) == static_cast<size_t>(-2);
}

OutputByteAssembler::Step OutputByteAssembler::Add(std::string& line, unsigned char byte)
{
    const bool afterLf = m_afterLf;
    m_afterLf = false;
    const int held = m_pending;
    if (held == kCr) {
        m_pending = -1;
        line += "\r\n";
        if (byte == kLf) return Step::LineEnded;
        return Step::EndedBefore;
    }
    if (held >= 0) {
        // A held lead byte: its second byte joins it, unless the pair cannot be
        // a character (a backspace takes back the lead byte; a line end or a
        // zero byte leaves the lead byte alone and is handled on its own).
        m_pending = -1;
        if (byte == kBackspace) return Step::Removed;
        line += static_cast<char>(held);
        if (IsLineEnd(byte) || byte == 0) return Add(line, byte);
        line += static_cast<char>(byte);
        return Step::PairAppended;
    }
    if (byte == kLf) {
        line += "\r\n";
        m_afterLf = true;
        return Step::LineEnded;
    }
    if (byte == kCr) {
        if (afterLf) return Step::Swallowed;
        m_pending = byte;
        return Step::Held;
    }
    if (IsSessionLeadByte(byte)) {
        m_pending = byte;
        return Step::Held;
    }
    if (byte == kBackspace) {
        TakeBack(line);
        return Step::Removed;
    }
    if (byte == 0) return Step::Dropped;
    line += static_cast<char>(byte);
    return Step::Appended;
}

bool OutputByteAssembler::Finish(std::string& line)
{
    const int held = m_pending;
    m_pending = -1;
    m_afterLf = false;
    if (held < 0) return false;
    if (held == kCr)
        line += "\r\n";
    else
        line += static_cast<char>(held);
    return true;
}
