/*
 * Fills the rows of a frame's locals tree with values from the VM, then calls the context handler.
 * Send collects the rows to ask about in m_rows, and HandleReply matches the values to them by
 * position. Rows are read and filled inside RunTreeWork. The handler is called even when there is
 * nothing to ask or the VM answers with an error.
 */
#include "java/jdwp/CJPDAStackFrameValuesCommandFor.h"

#include "java/jdwp/CJDWChannel.h"
#include "java/jdwp/CJPDAResultData.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/CJPDAStackFrameValuesCommandData.h"
#include "java/jdwp/CJPDAValue.h"
#include "java/jdwp/JDWPPacketReader.h"
#include "java/jdwp/JDWPValueRows.h"

#include "controlpack/tree/COXTreeItem.h"
#include "scriptobjects/ui/CXTreeNode.h"

CJPDAStackFrameValuesCommandFor::CJPDAStackFrameValuesCommandFor(const CJPDAIdentifier& threadId,
                                                                 const CJPDAIdentifier& frameId, CXTreeNode& root,
                                                                 std::vector<CString> frameTexts)
    : m_threadId(threadId), m_frameId(frameId), m_root(root), m_frameTexts(std::move(frameTexts))
{
    m_root.ExternalAddRef();
}

CJPDAStackFrameValuesCommandFor::~CJPDAStackFrameValuesCommandFor() { m_root.ExternalRelease(); }

int CJPDAStackFrameValuesCommandFor::Send(CJDWChannel& channel)
{
    std::vector<std::pair<std::int32_t, std::uint8_t>> slots;
    // Emptied first, so that the positions match the slots of this request alone.
    m_rows.clear();
    RunTreeWork([&] {
        COXTreeItem* item = m_root.LiveItem(false);
        for (COXTreeItem* c = item ? item->firstChild : nullptr; c; c = c->next) {
            CXTreeNode* row = CXTreeNode::FromItem(c);
            // Hidden rows and rows with a negative slot are not asked for.
            if (!row || !c->IsVisible() || row->m_nSlot < 0) continue;
            // Row and slot are added together: for visible rows with slots 1, -1 and 3, m_rows
            // holds the first and third, and the second value goes to the row of slot 3.
            m_rows.push_back(row);
            slots.emplace_back(row->m_nSlot, std::uint8_t(row->m_chTag));
        }
    });
    // No packet goes out, so no reply will call the handler; it is called here instead.
    if (slots.empty()) {
        PostContext(channel);
        return 6;
    }
    CJPDAStackFrameValuesCommandData(m_threadId, m_frameId, std::move(slots)).Prepare(channel, m_commandId);
    return 1;
}

int CJPDAStackFrameValuesCommandFor::HandleReply(CJDWChannel& channel, JDWPPacketReader& reader)
{
    CJPDAResultData header;
    const bool answered = header.Read(reader) && header.m_errorCode == 0;
    std::vector<CJPDAValue> values;
    if (answered) {
        const int count = reader.ReadI32();
        // Bounded by the rows asked for, so a larger count from the VM cannot index past m_rows.
        for (int i = 0; i < count && i < int(m_rows.size()) && !reader.Failed(); ++i) {
            CJPDAValue value;
            if (value.ReadTagged(reader)) values.push_back(value);
        }
    }
    std::vector<CJPDACommand*> requests;
    // The rows keep their old values when the VM did not answer.
    if (answered && !reader.Failed()) {
        RunTreeWork([&] {
            for (std::size_t i = 0; i < values.size(); ++i) JDWPValueRows::ShowValue(*m_rows[i], values[i], requests);
        });
    }
    // The handler sees the strings' texts too: their requests are served
    // here before it is called.
    JDWPValueRows::ServeRequests(requests);
    // Reached after a failure too, so the frame texts are still handed on.
    PostContext(channel);
    return answered && !reader.Failed() ? 1 : -1;
}

void CJPDAStackFrameValuesCommandFor::PostContext(CJDWChannel& channel)
{
    if (channel.m_session && channel.m_session->m_context) channel.m_session->m_context(m_frameTexts, &m_root);
}
