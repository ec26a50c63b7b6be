// Reads the text of a string object into a row's value column.
#pragma once

#include "java/jdwp/CJPDACommand.h"
#include "java/jdwp/CJPDAIdentifier.h"

#include <memory>

class CXTreeNode;

class CJPDAStringValueFor : public CJPDACommand {
public:
    // Holds a reference on the row while it lives.
    CJPDAStringValueFor(CXTreeNode& row, const CJPDAIdentifier& stringId);
    ~CJPDAStringValueFor() override;

    int Send(CJDWChannel& channel) override;
    int HandleReply(CJDWChannel& channel, JDWPPacketReader& reader) override;
    CString GetClassName() const override { return u"CJPDAStringValueFor"; }

    // Counted down when the command goes, answered or not.
    std::shared_ptr<int> m_pending;
    CXTreeNode& m_row;
    CJPDAIdentifier m_stringId;
};
