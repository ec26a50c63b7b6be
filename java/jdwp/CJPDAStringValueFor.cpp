/*
 * Fetches the text of a string object and puts it into column 1 of a tree row. The row is held by
 * a reference from construction to destruction, since the reply comes later than the request. On
 * an error or a cut-off reply the row keeps its text.
 */
#include "java/jdwp/CJPDAStringValueFor.h"

#include "java/jdwp/CJPDAIDListCommandData.h"
#include "java/jdwp/CJPDAResultData.h"
#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPPacketReader.h"

#include "platform/base/utf.h"
#include "scriptobjects/ui/CXTreeNode.h"

CJPDAStringValueFor::CJPDAStringValueFor(CXTreeNode& row, const CJPDAIdentifier& stringId)
    : m_row(row), m_stringId(stringId)
{
    m_row.ExternalAddRef();
}

CJPDAStringValueFor::~CJPDAStringValueFor()
{
    // Counted down here rather than in HandleReply, so that a command that failed or was not sent
    // is counted off too.
    if (m_pending) --*m_pending;
    m_row.ExternalRelease();
}

int CJPDAStringValueFor::Send(CJDWChannel& channel)
{
    // A null string has no object to ask about, so no packet is sent.
    if (m_stringId.IsNull()) return 6;
    CJPDAIDListCommandData(jdwp::SET_STRING_REFERENCE, jdwp::CMD_STRING_VALUE, {m_stringId}).Prepare(channel, m_commandId);
    return 1;
}

int CJPDAStringValueFor::HandleReply(CJDWChannel&, JDWPPacketReader& reader)
{
    CJPDAResultData header;
    if (!header.Read(reader) || header.m_errorCode != 0) return -1;
    const std::string text = reader.ReadString();
    if (reader.Failed()) return -1;
    // An empty string shows as empty, not as the row's earlier text.
    const std::u16string utf16 = vesk::Utf8ToUtf16(text);
    const CString wide{std::u16string_view(utf16)};
    RunTreeWork([&] { m_row.SetColumnText(wide, 1); });
    return 1;
}
