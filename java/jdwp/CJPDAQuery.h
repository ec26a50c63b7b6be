// One request asked from inside the socket thread's own work, which waits
// for its answer while serving the connection (replies, events and other
// waits go on meanwhile).
#pragma once

#include "java/jdwp/CJPDACommand.h"

#include <functional>
#include <memory>

class CJPDABytesCommandData;

class CJPDAQuery : public CJPDACommand {
public:
    // Reads the reply's data after its header; false when it does not hold
    // what it should.
    using ReplyReader = std::function<bool(JDWPPacketReader&)>;

    // Sends the packet and waits for the reply: true once `read` took it;
    // false on an error reply, a reply short of its data, or the end of the
    // connection. Socket thread only.
    static bool Ask(const CJPDABytesCommandData& packet, const ReplyReader& read);

    ~CJPDAQuery() override;
    int Send(CJDWChannel& channel) override;
    int HandleReply(CJDWChannel& channel, JDWPPacketReader& reader) override;
    CString GetClassName() const override { return u"CJPDAQuery"; }

private:
    CJPDAQuery(const CJPDABytesCommandData& packet, const ReplyReader& read, std::shared_ptr<int> state);

    std::unique_ptr<CJPDABytesCommandData> m_packet;
    ReplyReader m_read;
    // 0 waiting, 1 answered, -1 failed.
    std::shared_ptr<int> m_state;
};
