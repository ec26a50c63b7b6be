// The text of an object's toString(), invoked in the stopped VM: shown in
// the object's row, or laid out as a dump in an output.
#pragma once

#include "java/jdwp/CJPDAStringValueFor.h"

class COutputEdit;

class CJPDAToStringValueFor : public CJPDAStringValueFor {
public:
    // Into the row's value column.
    CJPDAToStringValueFor(CXTreeNode& row, const CJPDAIdentifier& objectId);
    // A dump into `output` ("Result of name.toString() type T" and the
    // laid-out text).
    static CJPDAToStringValueFor* Dump(CXTreeNode& row, const CJPDAIdentifier& objectId, COutputEdit* output);

    int Send(CJDWChannel& channel) override;
    int HandleReply(CJDWChannel& channel, JDWPPacketReader& reader) override;
    CString GetClassName() const override { return u"CJPDAToStringValueFor"; }

    // Invokes toString() on an object (socket thread, waiting while serving
    // the connection): the string's identifier, null when the call threw,
    // the class has none or the VM refused.
    static CJPDAIdentifier InvokeToString(const CJPDAIdentifier& objectId);

private:
    bool m_dump = false;
    COutputEdit* m_output = nullptr;
};

// A toString() text laid out for reading: the header, then the text; a text
// holding lists ("[a, [b, c]]") puts each item on a line of its own, one
// tab deeper inside each list.
CString FormatDumpText(const CString& header, const CString& value);
