/*
 * Publishes the base class's image, script path, description and tooltip members for a menu
 * button. Unlike the icon button it offers scripts no runAsync member.
 */
#include "scriptobjects/ui/CXToolBarMenu.h"

IMPLEMENT_DYNAMIC(CXToolBarMenu, CXToolBarButton)

BEGIN_DISPATCH_MAP(CXToolBarMenu, CXToolBarButton)
    DISP_PROPERTY_EX(CXToolBarMenu, "imagePath", GetImagePath, SetImagePath, VT_BSTR)
    DISP_PROPERTY_EX(CXToolBarMenu, "scriptPath", GetScriptPath, SetScriptPath, VT_BSTR)
    DISP_PROPERTY_EX(CXToolBarMenu, "description", GetDescription, SetDescription, VT_BSTR)
    DISP_PROPERTY_EX(CXToolBarMenu, "toolTipText", GetToolTipText, SetToolTipText, VT_BSTR)
END_DISPATCH_MAP()

CXToolBarMenu::CXToolBarMenu() : CXToolBarButton(kMenu, u"ToolBarMenuButton") {}
