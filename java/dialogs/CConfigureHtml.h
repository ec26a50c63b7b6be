// "Configure": what the HTML syntax check lists, six choices kept in the
// settings.
#pragma once

#include "platform/mfc/CDialog.h"

class CConfigureHtml : public CDialog {
    DECLARE_DYNAMIC(CConfigureHtml)
public:
    enum {
        IDD = 182,
        IDC_FUNCTION_CALLS = 1127,
        IDC_VARIABLE_REDEFINITION = 1128,
        IDC_EXPLICIT_VARIABLES = 1129,
        IDC_PROPERTY_CREATION = 1130,
        IDC_OBJECT_MODEL = 1131,
        IDC_IMPLICIT_VARIABLES = 1132,
        IDC_HELP_BUTTON = 57670,
    };
    // The check boxes in the order of the settings: function calls, object
    // model, explicit and implicit variable creation, variable redefinition,
    // property creation.
    static constexpr int kCheckIds[6] = {IDC_FUNCTION_CALLS,     IDC_OBJECT_MODEL,          IDC_EXPLICIT_VARIABLES,
                                         IDC_IMPLICIT_VARIABLES, IDC_VARIABLE_REDEFINITION, IDC_PROPERTY_CREATION};

    explicit CConfigureHtml(CWnd* parent = nullptr);

    // 0 or 1 for each box, in the order of kCheckIds.
    int m_checks[6] = {};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
