/*
 * Shows what an object's own toString() returns, either in the row through the base class or as a
 * laid-out dump in an output. Send first runs InvokeToString, which makes nested requests to the
 * VM, and puts the resulting string's identifier in m_stringId; the base class's Send then asks
 * for that string. HandleReply leaves a plain reply to the base class and formats a dump with
 * FormatDumpText. m_stringId therefore holds the object's identifier before Send and the string's
 * after it.
 */
#include "java/jdwp/CJPDAToStringValueFor.h"

#include "java/jdwp/CJPDABytesCommandData.h"
#include "java/jdwp/CJPDAClass.h"
#include "java/jdwp/CJPDAIDListCommandData.h"
#include "java/jdwp/CJPDAMethod.h"
#include "java/jdwp/CJPDAQuery.h"
#include "java/jdwp/CJPDAResultData.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/CJPDAValue.h"
#include "java/jdwp/JDWPClassRegistry.h"
#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPPacketReader.h"

#include "app/shared/OutputLines.h"
#include "platform/base/utf.h"
#include "scriptobjects/ui/CXTreeNode.h"

CJPDAToStringValueFor::CJPDAToStringValueFor(CXTreeNode& row, const CJPDAIdentifier& objectId)
    : CJPDAStringValueFor(row, objectId)
{
}

CJPDAToStringValueFor* CJPDAToStringValueFor::Dump(CXTreeNode& row, const CJPDAIdentifier& objectId,
                                                   COutputEdit* output)
{
    auto* command = new CJPDAToStringValueFor(row, objectId);
    command->m_dump = true;
    command->m_output = output;
    return command;
}

CJPDAIdentifier CJPDAToStringValueFor::InvokeToString(const CJPDAIdentifier& objectId)
{
    CJPDAIdentifier result(JDWPIDKind::Object);
    CJPDASession* session = CJPDASession::Active();
    if (!session || objectId.IsNull()) return result;
    CJPDABytesCommandData typePacket(jdwp::SET_OBJECT_REFERENCE, jdwp::CMD_REFERENCE_TYPE);
    typePacket.Add(objectId);
    CJPDAIdentifier classId(JDWPIDKind::ReferenceType);
    if (!CJPDAQuery::Ask(typePacket, [&](JDWPPacketReader& reader) {
            // The byte before the identifier tells the kind of type and is not needed here.
            reader.ReadU8();
            return classId.Read(reader);
        }))
        return result;
    // The nearest toString() up the superclass chain.
    CJPDAMethod* method = nullptr;
    for (CJPDAClass* c = JDWPClassRegistry::EnsureClassByID(classId); c && !method; c = c->EnsureSuperclass()) {
        c->EnsureMethods();
        for (auto& m : c->m_methods)
            if (m->m_name == "toString" && m->m_signature == "()Ljava/lang/String;") method = m.get();
    }
    if (!method || !method->m_class) return result;
    CJPDABytesCommandData invoke(jdwp::SET_OBJECT_REFERENCE, jdwp::CMD_INVOKE_METHOD);
    // The protocol fixes this order. The class sent is the one that declares the method, which may
    // be a superclass of the object's.
    invoke.Add(objectId).Add(session->CurrentThread()).Add(method->m_class->m_classId).Add(method->m_methodId);
    invoke.AddI32(0); // no arguments
    invoke.AddI32(0); // every thread runs while it does
    CJPDAValue returned, thrown;
    // The reply holds the returned value first and the exception object second; both are read even
    // when nothing was thrown.
    if (!CJPDAQuery::Ask(invoke, [&](JDWPPacketReader& reader) {
            return returned.ReadTagged(reader) && thrown.ReadTagged(reader);
        }))
        return result;
    // A toString() that threw shows nothing.
    if (thrown.m_objectId.IsNull() && returned.m_tag == 's') result = returned.m_objectId;
    return result;
}

int CJPDAToStringValueFor::Send(CJDWChannel& channel)
{
    CJPDASession* session = CJPDASession::Active();
    if (m_dump && session && session->VMRunning()) {
        WriteOutput(u"toString() cannot be called while VM is running\r\n", 0, m_output);
        return 6;
    }
    if (m_dump && m_stringId.IsNull()) {
        WriteOutput(u"Object is null\r\n", 0, m_output);
        return 6;
    }
    m_stringId = InvokeToString(m_stringId);
    if (m_stringId.IsNull()) return 6;
    return CJPDAStringValueFor::Send(channel);
}

int CJPDAToStringValueFor::HandleReply(CJDWChannel& channel, JDWPPacketReader& reader)
{
    if (!m_dump) return CJPDAStringValueFor::HandleReply(channel, reader);
    CJPDAResultData header;
    if (!header.Read(reader) || header.m_errorCode != 0) return -1;
    const std::string text = reader.ReadString();
    if (reader.Failed()) return -1;
    CString name, type;
    // The lambda fills the locals by reference, so it must have run before the title is built.
    RunTreeWork([&] {
        name = m_row.GetText(0);
        type = m_row.GetText(2);
    });
    CString title;
    title.Format(u"Result of %s.toString() type %s", name.GetString(), type.GetString());
    const std::u16string utf16 = vesk::Utf8ToUtf16(text);
    PostOutputText(FormatDumpText(title, CString(std::u16string_view(utf16))), 0, m_output);
    return 1;
}

CString FormatDumpText(const CString& header, const CString& value)
{
    CString out = header + u"\r\n";
    const std::u16string_view v = value.View();
    // Without a '[' there is no list to lay out, so the text stays as it is, commas included.
    if (v.find(u'[') == std::u16string_view::npos) return out + value + u"\r\n";
    int level = 0;
    auto indent = [&] { return CString(u'\t', level); };
    std::size_t items = 0, start = 0;
    // Each line of a deeply nested text adds its own tabs, so the output could grow far beyond the
    // text. The loop stops once it passes this limit plus 10 characters per item.
    const std::size_t limit = std::size_t(header.GetLength()) + v.size() + 256;
    while (start <= v.size() && std::size_t(out.GetLength()) < limit + 10 * items) {
        // "[a, [b, c]]" splits at the commas into "[a", " [b" and " c]]": the first two each open
        // a list and raise the level to 2, and the last prints c at level 2, then closing brackets
        // at levels 1 and 0.
        std::size_t comma = v.find(u',', start);
        if (comma == std::u16string_view::npos) comma = v.size();
        std::u16string_view item = v.substr(start, comma - start);
        ++items;
        const std::size_t open = item.find(u'[');
        if (open != std::u16string_view::npos) {
            out += indent() + CString(item.substr(0, open)) + u"\r\n";
            out += indent() + u"[\r\n";
            ++level;
            item = item.substr(open + 1);
        }
        if (!item.empty()) {
            const std::size_t close = item.find(u']');
            out += indent() + CString(item.substr(0, close)) + u",\r\n";
            for (char16_t c : item)
                if (c == u']') {
                    // An unbalanced text can close more lists than it opened; the check keeps the
                    // tab count from going negative.
                    if (level > 0) --level;
                    out += indent() + u"]\r\n";
                }
        }
        if (comma == v.size()) break;
        start = comma + 1;
    }
    return out;
}
