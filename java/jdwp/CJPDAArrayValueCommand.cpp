/*
 * Fills the rows under an array row. Fill asks the VM for the length, then for the first page of
 * elements in one request, and only then enters the tree work that builds the rows. Showing object
 * elements can collect further requests, which are served after the tree work has ended. If either
 * query fails, it returns with the rows as they were.
 */
#include "java/jdwp/CJPDAArrayValueCommand.h"

#include "java/jdwp/CJPDABytesCommandData.h"
#include "java/jdwp/CJPDAQuery.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/CJPDAValue.h"
#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPPacketReader.h"
#include "java/jdwp/JDWPValueRows.h"

#include "scriptobjects/ui/CXTreeNode.h"

#include <algorithm>

CJPDAValueCommand* CJPDAArrayValueCommand::Clone() const
{
    auto* copy = new CJPDAArrayValueCommand(m_row, m_objectId);
    copy->HoldRow();
    return copy;
}

void CJPDAArrayValueCommand::Fill(CJDWChannel&)
{
    if (m_objectId.IsNull()) return;
    CJPDABytesCommandData lengthPacket(jdwp::SET_ARRAY_REFERENCE, jdwp::CMD_ARRAY_LENGTH);
    lengthPacket.Add(m_objectId);
    int length = 0;
    if (!CJPDAQuery::Ask(lengthPacket, [&](JDWPPacketReader& reader) {
            length = reader.ReadI32();
            return length >= 0;
        }))
        return;
    CString type;
    RunTreeWork([&] { type = m_row.GetText(2); });
    // The element type: the text before the first "[" (int[][] gives int).
    const int bracket = type.Find(u'[');
    const CString elementType = bracket >= 0 ? type.Left(bracket) : type;
    // Asking for more than the array holds would be an error in the VM, so the smaller number
    // counts: of 3000 elements a char array gets 1024 and an int array 512, while an array of 5
    // gets 5.
    const int count = std::min(length, elementType == u"char" ? kCharPage : kPage);

    std::uint8_t tag = 0;
    std::vector<CJPDAValue> elements;
    if (count > 0) {
        CJPDABytesCommandData packet(jdwp::SET_ARRAY_REFERENCE, jdwp::CMD_ARRAY_VALUES);
        packet.Add(m_objectId).AddI32(0).AddI32(count);
        if (!CJPDAQuery::Ask(packet, [&](JDWPPacketReader& reader) {
                tag = reader.ReadU8();
                const int n = reader.ReadI32();
                // Object elements each carry a tag of their own, since their actual types can
                // differ; primitive elements share the one tag read above and follow as bare
                // values.
                const bool objects = tag == '[' || IsObjectTag(tag);
                for (int i = 0; i < n && !reader.Failed(); ++i) {
                    CJPDAValue value;
                    if (objects ? value.ReadTagged(reader) : value.ReadUntagged(reader, tag)) elements.push_back(value);
                }
                return !reader.Failed();
            }))
            return;
    }

    std::vector<CJPDACommand*> requests;
    CJPDASession* session = CJPDASession::Active();
    const int stop = session ? session->SuspendCount() : 0;
    RunTreeWork([&] {
        if (!m_row.LiveItem(true)) return;
        m_row.m_nRefreshMark = stop;
        CString text;
        text.Format(u"[...] - length: %i", length);
        m_row.SetColumnText(text, 1);
        // An array of length 0 ends here too, as no elements were asked for. Rows from an earlier
        // fill go away and the row can no longer be expanded.
        if (elements.empty()) {
            JDWPValueRows::RemoveRowsAfter(m_row, nullptr);
            JDWPValueRows::SetExpandable(m_row, false);
            m_row.m_bPopulated = true;
            return;
        }
        const CString base = m_row.GetText(0);
        const bool primitive = !(tag == '[' || IsObjectTag(tag));
        auto label = [&](int index) {
            CString name;
            name.Format(u"%s[%i]", base.GetString(), index);
            return name;
        };
        CXTreeNode* previous = nullptr;
        // Each new row becomes the place after which the next is looked for, and the last one
        // marks where the removal of old rows begins.
        auto put = [&](int index) -> CXTreeNode* {
            CXTreeNode* row = JDWPValueRows::NextRow(m_row, previous, label(index));
            if (!row) return nullptr;
            // Among primitives only 'B' and 'Z' keep their tag; an int row, for example, is marked
            // 'C'.
            row->m_chTag = primitive ? (tag == 'B' || tag == 'Z' ? char16_t(tag) : u'C') : char16_t(tag);
            row->m_bExpandable = false;
            row->SetColumnText(primitive ? CString() : elementType, 2);
            previous = row;
            return row;
        };
        if (tag == 'C') {
            std::u16string chars;
            // Two bytes, the high one first, make one UTF-16 unit: 00 41 gives "A".
            for (const CJPDAValue& v : elements) chars += char16_t(v.m_bytes[0] << 8 | v.m_bytes[1]);
            // A row is labelled with the index of its first character: 40 characters give [0],
            // [16] and [32], the last row holding 8.
            for (std::size_t at = 0; at < chars.size(); at += kCharsPerRow) {
                CXTreeNode* row = put(int(at));
                if (!row) return;
                row->SetColumnText(CString(std::u16string_view(chars).substr(at, kCharsPerRow)), 1);
            }
        } else {
            for (std::size_t i = 0; i < elements.size(); ++i) {
                CXTreeNode* row = put(int(i));
                if (!row) return;
                if (primitive) row->SetColumnText(FormatArrayElementText(elements[i]), 1);
                else JDWPValueRows::ShowValue(*row, elements[i], requests);
            }
        }
        // A shorter array than before leaves no stale rows.
        JDWPValueRows::RemoveRowsAfter(m_row, previous);
        m_row.m_bPopulated = true;
    });
    JDWPValueRows::ServeRequests(requests);
}
