// The script object "LayoutRect" (Host.newLayoutRect): a rectangle, a script
// path and named values a layout script keeps for a component. Stored in a
// map file it keeps only its named values: a version number (1), the
// name/value pairs and an empty name. The sides and the script path are
// not stored and read back as zero and empty; a record of a later version is
// refused.
#pragma once

#include "app/shared/ScriptPropertyMap.h"
#include "app/shared/VariantArchive.h"
#include "platform/base/CString.h"
#include "platform/mfc/afxdisp.h"

class CXLayoutRect : public CCmdTarget, public ScriptObjectLink {
    DECLARE_SERIAL(CXLayoutRect)
public:
    static constexpr int32_t kVersion = 1;

    // Zero sides, no script path, no values; one reference, the creator's.
    CXLayoutRect();
    ~CXLayoutRect() override;

    void Serialize(CArchive& ar) override;
    IDispatch* GetLinkedDispatch() override { return GetIDispatch(FALSE); }

    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();

    long m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    CString m_strScriptPath;
    ScriptPropertyMap m_properties;
};
