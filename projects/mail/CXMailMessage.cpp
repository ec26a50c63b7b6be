/*
 * Keeps one mail message as a single byte string that scripts can read and extend. The lookups
 * search the whole text anew on each call, so they see every earlier append or insertHeader; both
 * writers build a new text and store it through SetText.
 */
#include "projects/mail/CXMailMessage.h"

#include "projects/mail/MimeReading.h"

#include "app/shared/CodePages.h"
#include "app/shared/ScriptMemberTables.h"
#include "app/shared/ScriptParams.h"

IMPLEMENT_DYNAMIC(CXMailMessage, CCmdTarget)

BEGIN_DISPATCH_MAP(CXMailMessage, CCmdTarget)
    DISP_FUNCTION(CXMailMessage, "toString", ToString, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXMailMessage, "getHeader", GetHeader, VT_BSTR, VTS_BSTR)
    DISP_FUNCTION_OPTIONAL(CXMailMessage, "getBody", GetBody, VT_BSTR, VTS_VARIANT, 1)
    DISP_FUNCTION(CXMailMessage, "append", Append, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CXMailMessage, "insertHeader", InsertHeader, VT_EMPTY, VTS_BSTR)
END_DISPATCH_MAP()

namespace {

std::string Narrow(LPCTSTR text) { return text && *text ? WideToNewMultiByte(text, -1) : std::string(); }

} // namespace

CXMailMessage::CXMailMessage() { EnableAutomation(); }

void CXMailMessage::SetText(std::string text)
{
    m_text = std::move(text);
    // Set for an empty text too, so HasText tells a message that was given a text from a new one.
    m_hasText = true;
}

BSTR CXMailMessage::ToString() { return AnsiToBstr(m_text.c_str()); }

BSTR CXMailMessage::GetHeader(LPCTSTR name) { return AnsiToBstr(mail::FindHeader(m_text, Narrow(name)).c_str()); }

BSTR CXMailMessage::GetBody(const VARIANT& contentType)
{
    // When the type comes out empty, FindBody looks for "text" instead.
    return AnsiToBstr(mail::FindBody(m_text, NarrowStringFromVariant(contentType, "")).c_str());
}

void CXMailMessage::Append(LPCTSTR line)
{
    std::string text = m_text + Narrow(line) + "\r\n";
    SetText(std::move(text));
}

void CXMailMessage::InsertHeader(LPCTSTR header)
{
    std::string given = Narrow(header);
    if (given.empty()) return;
    if (given.find("\r\n") == std::string::npos) given += "\r\n";
    // The header goes in front of the old text, so the one inserted last comes first.
    SetText(given + m_text);
}
