// The children of an array row: its length in the row and one row per
// element of the first page (512 elements; a char array's first 1024
// characters, 16 to a row).
#pragma once

#include "java/jdwp/CJPDAValueCommand.h"

class CJPDAArrayValueCommand : public CJPDAValueCommand {
public:
    static constexpr int kPage = 512;
    static constexpr int kCharPage = 1024;
    static constexpr int kCharsPerRow = 16;

    CJPDAArrayValueCommand(CXTreeNode& row, const CJPDAIdentifier& arrayId) : CJPDAValueCommand(row, arrayId) {}

    CJPDAValueCommand* Clone() const override;
    void Fill(CJDWChannel& channel) override;
    CString GetClassName() const override { return u"CJPDAArrayValueCommand"; }
};
