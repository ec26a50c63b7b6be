// Reads the values of the variables in scope in one frame into the rows of
// its locals tree, then hands the frame texts and the tree to the session's
// context handler.
#pragma once

#include "java/jdwp/CJPDACommand.h"
#include "java/jdwp/CJPDAIdentifier.h"

#include <vector>

class CXTreeNode;

class CJPDAStackFrameValuesCommandFor : public CJPDACommand {
public:
    // Holds a reference on the root while it lives.
    CJPDAStackFrameValuesCommandFor(const CJPDAIdentifier& threadId, const CJPDAIdentifier& frameId, CXTreeNode& root,
                                    std::vector<CString> frameTexts);
    ~CJPDAStackFrameValuesCommandFor() override;

    int Send(CJDWChannel& channel) override;
    int HandleReply(CJDWChannel& channel, JDWPPacketReader& reader) override;
    CString GetClassName() const override { return u"CJPDAStackFrameValuesCommandFor"; }

private:
    void PostContext(CJDWChannel& channel);

    CJPDAIdentifier m_threadId;
    CJPDAIdentifier m_frameId;
    CXTreeNode& m_root;
    std::vector<CString> m_frameTexts;
    // The rows asked for, in request order.
    std::vector<CXTreeNode*> m_rows;
};
