/*
 * Speaks the client side of POP3 for scripts, one command and one reply at a time. Connect has to
 * succeed first, as the other calls use the connection it opens; GetNextMessage then walks the
 * mailbox by a counter that only goes up. Command sends a line and Status reads the answer into
 * m_status, where the caller parses it. A later success does not clear m_error, so its text may
 * stem from an earlier call.
 */
#include "projects/mail/CXPOP3.h"

#include "projects/mail/CXMailMessage.h"
#include "projects/mail/SmtpText.h"

#include "app/shared/CodePages.h"
#include "app/shared/ScriptMemberTables.h"
#include "app/shared/ScriptParams.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CXPOP3, CCmdTarget)

BEGIN_DISPATCH_MAP(CXPOP3, CCmdTarget)
    DISP_PROPERTY_EX(CXPOP3, "password", GetPassword, SetPassword, VT_BSTR)
    DISP_PROPERTY_EX(CXPOP3, "host", GetHost, SetHost, VT_BSTR)
    DISP_PROPERTY_EX(CXPOP3, "user", GetUser, SetUser, VT_BSTR)
    DISP_PROPERTY_EX(CXPOP3, "errorMessage", GetErrorMessage, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXPOP3, "connect", Connect, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXPOP3, "getMessageCount", GetMessageCount, VT_I4, VTS_NONE)
    DISP_FUNCTION_OPTIONAL(CXPOP3, "getNextMessage", GetNextMessage, VT_VARIANT, VTS_VARIANT, 1)
    DISP_FUNCTION(CXPOP3, "disconnect", Disconnect, VT_BOOL, VTS_NONE)
END_DISPATCH_MAP()

namespace {

std::string Narrow(const CString& text)
{
    return text.IsEmpty() ? std::string() : WideToNewMultiByte(text.GetString(), text.GetLength());
}

bool IsErr(const std::string& line)
{
    // A line too short to hold "-ERR" passes as no error, even an empty one; GetNextMessage
    // therefore tests for an empty status itself.
    if (line.size() < 4) return false;
    std::string head = line.substr(0, 4);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::toupper(c); });
    return head == "-ERR";
}

// The status line without its line break.
std::string Trimmed(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

} // namespace

CXPOP3::CXPOP3() { EnableAutomation(); }

BSTR CXPOP3::GetHost() { return AllocBstr(m_host.View()); }
void CXPOP3::SetHost(LPCTSTR host) { m_host = host ? host : u""; }
BSTR CXPOP3::GetUser() { return AllocBstr(m_user.View()); }
void CXPOP3::SetUser(LPCTSTR user) { m_user = user ? user : u""; }
BSTR CXPOP3::GetPassword() { return AllocBstr(m_password.View()); }
void CXPOP3::SetPassword(LPCTSTR password) { m_password = password ? password : u""; }
BSTR CXPOP3::GetErrorMessage() { return AnsiToBstr(m_error.c_str()); }

bool CXPOP3::Status(const char* failure)
{
    m_status.clear();
    const MailReader::Result result = m_connection.Reader().ReadLine(m_status, MailReader::kStatusLineLimit);
    if (result != MailReader::Result::Ok || IsErr(m_status)) {
        m_error = failure;
        return false;
    }
    return true;
}

bool CXPOP3::Command(const std::string& command, const char* failure)
{
    // The 2 is the line break added on sending, so a command may have 510 bytes of its own. When
    // one of the first two checks fails nothing was sent, and no reply is left waiting to be read.
    if (mail::BreaksCommandLine(command) || command.size() + 2 > kMostCommand ||
        !m_connection.Send(command + "\r\n")) {
        m_error = failure;
        return false;
    }
    return Status(failure);
}

BOOL CXPOP3::Connect()
{
    if (!m_connection.Open(m_host.View(), kDefaultPort)) {
        m_error = "Server cannot be connected";
        return FALSE;
    }
    // The server speaks first. Its greeting must be read before USER goes out, or each later reply
    // would be taken for the answer to the wrong command.
    if (!Status("Bad Connection")) return FALSE;
    if (!Command("USER " + Narrow(m_user), "Bad User Name")) return FALSE;
    return Command("PASS " + Narrow(m_password), "Bad Password Name");
}

long CXPOP3::GetMessageCount()
{
    if (!Command("STAT", "Error occured during STAT")) return 0;
    const std::string line = Trimmed(m_status);
    const std::size_t first = line.find_first_of(" \t");
    if (first == std::string::npos) return m_count = 0;
    m_count = std::atol(line.c_str() + first);
    // For "+OK 2 320", first is 3 and the count 2; the search goes on from the digit at 4, finds
    // the blank at 5 and reads the size 320.
    const std::size_t second = line.find_first_of(" \t", line.find_first_not_of(" \t", first));
    m_size = second == std::string::npos ? 0 : std::atol(line.c_str() + second);
    return m_count;
}

VARIANT CXPOP3::GetNextMessage(const VARIANT&)
{
    VARIANT result;
    VariantInit(&result);
    // The counter moves on before anything is sent, so after a failure the next call asks for the
    // following message and does not repeat this one.
    const long n = m_next++;
    if (!Command("LIST " + std::to_string(n), "Error occured during LIST")) return result;
    const std::string list = Trimmed(m_status);
    const std::size_t last = list.find_last_of(" \t");
    // The size is the last word of the reply: "+OK 1 120" gives 120, and a line without a blank
    // gives 0.
    const unsigned long long size = last == std::string::npos ? 0 : std::strtoull(list.c_str() + last + 1, nullptr, 10);
    m_size = static_cast<long>(std::min<unsigned long long>(size, LONG_MAX));

    if (!Command("RETR " + std::to_string(n), "Error occured during RETR")) return result;
    if (Trimmed(m_status).empty()) {
        m_error = "Error occured during RETR";
        return result;
    }
    std::string data;
    // The size also sets how much data ReadDotData accepts before it gives up.
    if (m_connection.Reader().ReadDotData(data, size) != MailReader::Result::Ok) {
        m_error = "Error occured during RETR";
        return result;
    }
    auto* message = new CXMailMessage;
    const std::size_t zero = data.find('\0');
    if (zero != std::string::npos) data.resize(zero);
    message->SetText(std::move(data));
    result.vt = VT_DISPATCH;
    result.pdispVal = message->GetIDispatch(FALSE); // the message's one reference

    // Sent only once the whole message has arrived, so a failed fetch leaves it on the server.
    // When DELE itself fails, the message is still returned and only m_error tells of it.
    Command("DELE " + std::to_string(n), "Error occured during DELE");
    return result;
}

// A POP3 server removes the messages marked by DELE only on QUIT, so a session that ends without
// this call leaves them in the mailbox.
BOOL CXPOP3::Disconnect() { return Command("QUIT ", "Error occured during QUIT"); }
