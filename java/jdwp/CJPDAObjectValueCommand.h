// The children of an object row: a "Superclass" row for the part its
// superclass declares, then its instance fields and the static fields of
// its class, each with its value.
#pragma once

#include "java/jdwp/CJPDAValueCommand.h"

class CJPDAClass;

class CJPDAObjectValueCommand : public CJPDAValueCommand {
public:
    // `fixedClass`: the class whose fields the row shows (a "Superclass"
    // row); null to take the object's own class at each fill.
    CJPDAObjectValueCommand(CXTreeNode& row, const CJPDAIdentifier& objectId, CJPDAClass* fixedClass);

    CJPDAValueCommand* Clone() const override;
    void Fill(CJDWChannel& channel) override;
    CString GetClassName() const override { return u"CJPDAObjectValueCommand"; }

    CJPDAClass* const m_fixedClass;
};
