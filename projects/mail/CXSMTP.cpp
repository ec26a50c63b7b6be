/*
 * Sends mail over SMTP for scripts, as an exchange of one command and one numbered reply. Connect
 * must succeed before Send, ValidAddress or Disconnect can get anything through. Send runs a
 * transaction of sender, recipients and data; ValidAddress runs one that never reaches the data
 * and is dropped with RSET. Expect judges the replies and puts the text of an unwanted one in
 * m_error, which a later success does not clear.
 */
#include "projects/mail/CXSMTP.h"

#include "projects/mail/CXMailMessage.h"
#include "projects/mail/SmtpText.h"

#include "app/shared/CXList.h"
#include "app/shared/CodePages.h"
#include "app/shared/ScriptParams.h"

#include <cstring>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CXSMTP, CCmdTarget)

BEGIN_DISPATCH_MAP(CXSMTP, CCmdTarget)
    DISP_PROPERTY_EX(CXSMTP, "host", GetHost, SetHost, VT_BSTR)
    DISP_PROPERTY_EX(CXSMTP, "errorMessage", GetErrorMessage, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXSMTP, "connect", Connect, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXSMTP, "disconnect", Disconnect, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXSMTP, "send", Send, VT_BOOL, VTS_VARIANT VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXSMTP, "newMessage", NewMessage, VT_VARIANT, VTS_BSTR VTS_BSTR VTS_BSTR)
    DISP_FUNCTION(CXSMTP, "validAddress", ValidAddress, VT_BOOL, VTS_BSTR)
END_DISPATCH_MAP()

namespace {

std::string Narrow(LPCTSTR text) { return text && *text ? WideToNewMultiByte(text, -1) : std::string(); }

// The text for a reply that did not come.
const char* ReadFailure(MailReader::Result result)
{
    switch (result) {
    case MailReader::Result::Closed: return "Server closed the connection";
    case MailReader::Result::TimedOut: return "Server did not answer";
    case MailReader::Result::Stopped: return "The call was stopped";
    case MailReader::Result::TooLong: return "Server reply line too long";
    default: return "Connection failed";
    }
}

} // namespace

CXSMTP::CXSMTP() { EnableAutomation(); }

BSTR CXSMTP::GetHost() { return AllocBstr(m_host.View()); }
void CXSMTP::SetHost(LPCTSTR host) { m_host = host ? host : u""; }
BSTR CXSMTP::GetErrorMessage() { return AnsiToBstr(m_error.c_str()); }

bool CXSMTP::Expect(int expected, int alsoExpected)
{
    std::string reply;
    int code = 0;
    const MailReader::Result result = m_connection.Reader().ReadSmtpReply(reply, code);
    if (result != MailReader::Result::Ok) {
        m_error = ReadFailure(result);
        return false;
    }
    // An alsoExpected of 0 means there is no second code. Without the test for it, a reply with no
    // leading digits, whose code is 0, would match.
    if (code == expected || (alsoExpected && code == alsoExpected)) return true;
    m_error = reply;
    return false;
}

bool CXSMTP::Command(const std::string& line, int expected, int alsoExpected)
{
    if (!m_connection.Send(line)) {
        // IsOpen stays true when an open connection breaks, so it tells a broken connection from
        // one that was never made.
        m_error = m_connection.IsOpen() ? "Connection failed" : "Server cannot be connected";
        return false;
    }
    return Expect(expected, alsoExpected);
}

BOOL CXSMTP::Connect()
{
    if (!m_connection.Open(m_host.View(), kDefaultPort)) {
        m_error = "Server cannot be connected";
        return FALSE;
    }
    if (!Expect(220)) return FALSE;
    // The buffer is zeroed and its last byte held back, so the name ends in a zero even if
    // gethostname cuts it short without one.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || !*name) std::strcpy(name, "localhost");
    return Command(std::string("HELO ") + name + "\r\n", 250);
}

BOOL CXSMTP::Disconnect() { return Command("QUIT \r\n", 221); }

bool CXSMTP::Recipient(const std::string& address)
{
    // 251: the server forwards the mail, which accepts the recipient too.
    return Command("RCPT TO:<" + address + ">\r\n", 250, 251);
}

BOOL CXSMTP::Send(const VARIANT& message, LPCTSTR from, const VARIANT& recipients)
{
    auto* mail = static_cast<CXMailMessage*>(
        GetObjectParam(message, u"1", u"CXSMTP::send", RUNTIME_CLASS(CXMailMessage)));
    const std::string fromText = Narrow(from);
    const std::string sender = mail::SmtpAddress(fromText);
    // An empty from text is allowed and gives the null sender "<>"; only a text from which no
    // address could be taken stops here.
    if (sender.empty() && !fromText.empty()) {
        // Sending as nobody instead would hide the script's mistake.
        m_error = "Invalid from address";
        return FALSE;
    }
    if (!Command("MAIL From:<" + sender + ">\r\n", 250)) return FALSE;

    int accepted = 0;
    int refused = 0;
    if (auto* list = static_cast<CXList*>(VariantToObject(recipients, RUNTIME_CLASS(CXList)))) {
        CStringList items;
        CXList::ToStringList(list, items);
        for (POSITION pos = items.GetHeadPosition(); pos;) {
            const CString& item = items.GetNext(pos);
            const std::string address = mail::SmtpAddress(WideToNewMultiByte(item.GetString(), item.GetLength()));
            // Each address gets its own RCPT, and one accepted is enough to send the mail. With
            // three addresses of which one is refused, the mail goes to the other two and m_error
            // keeps the refusal, though Send may still return TRUE.
            if (!address.empty()) ++(Recipient(address) ? accepted : refused);
        }
    }
    // Reached when the value is no list, or when no recipient of the list was accepted; the value
    // is then read as the text of one address.
    if (accepted == 0) {
        const std::string address = mail::SmtpAddress(NarrowStringFromVariant(recipients, ""));
        if (!address.empty()) ++(Recipient(address) ? accepted : refused);
    }
    if (accepted == 0) {
        // The open transaction would refuse the next MAIL.
        const std::string kept = refused ? m_error : std::string("No valid recipient");
        Command("RSET\r\n", 250);
        m_error = kept;
        return FALSE;
    }
    // 354 is the server's leave to send the text. The text then gets a reply of its own, and only
    // the 250 read at the end means that the mail was taken.
    if (!Command("DATA\r\n", 354)) return FALSE;
    if (!m_connection.Send(mail::SmtpData(mail->Text()))) {
        m_error = "Connection failed";
        return FALSE;
    }
    return Expect(250);
}

VARIANT CXSMTP::NewMessage(LPCTSTR subject, LPCTSTR from, LPCTSTR body)
{
    auto* message = new CXMailMessage;
    std::string text;
    if (from && *from) text += "From: " + Narrow(from) + "\r\n";
    if (subject && *subject) text += "Subject: " + Narrow(subject) + "\r\n";
    if (body && *body) text += Narrow(body) + "\r\n";
    // With all three parts empty the message gets no text at all, and its HasText stays false.
    if (!text.empty()) message->SetText(std::move(text));
    VARIANT result;
    VariantInit(&result);
    result.vt = VT_DISPATCH;
    result.pdispVal = message->GetIDispatch(FALSE); // the message's one reference
    return result;
}

BOOL CXSMTP::ValidAddress(LPCTSTR address)
{
    bool accepted = false;
    // The address is tested by naming it as the recipient of a mail that is never sent. If the
    // sender is refused, no recipient is tried and the answer is false.
    if (Command(std::string("MAIL From:<") + kProbeSender + ">\r\n", 250)) {
        const std::string rcpt = mail::SmtpAddress(Narrow(address));
        if (!rcpt.empty()) accepted = Recipient(rcpt);
    }
    // RSET is sent whatever the answer was, so that the next MAIL does not meet an open
    // transaction. The saved text keeps the reason for a refusal.
    const std::string kept = m_error;
    Command("RSET\r\n", 250);
    m_error = kept;
    return accepted;
}
