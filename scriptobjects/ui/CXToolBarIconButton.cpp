/*
 * Publishes the base class's image, script path, description, tooltip and async members to
 * scripts, the storage and logic staying in the base.
 */
#include "scriptobjects/ui/CXToolBarIconButton.h"

IMPLEMENT_DYNAMIC(CXToolBarIconButton, CXToolBarButton)

BEGIN_DISPATCH_MAP(CXToolBarIconButton, CXToolBarButton)
    DISP_PROPERTY_EX(CXToolBarIconButton, "imagePath", GetImagePath, SetImagePath, VT_BSTR)
    DISP_PROPERTY_EX(CXToolBarIconButton, "scriptPath", GetScriptPath, SetScriptPath, VT_BSTR)
    DISP_PROPERTY_EX(CXToolBarIconButton, "description", GetDescription, SetDescription, VT_BSTR)
    DISP_PROPERTY_EX(CXToolBarIconButton, "toolTipText", GetToolTipText, SetToolTipText, VT_BSTR)
    DISP_PROPERTY_EX(CXToolBarIconButton, "runAsync", GetRunAsync, SetRunAsync, VT_BOOL)
END_DISPATCH_MAP()

CXToolBarIconButton::CXToolBarIconButton() : CXToolBarButton(kIcon, u"ToolBarIconButton") {}

// Lets a derived kind reuse these members under its own kind and script type name.
CXToolBarIconButton::CXToolBarIconButton(Kind kind, LPCTSTR typeName) : CXToolBarButton(kind, typeName) {}
