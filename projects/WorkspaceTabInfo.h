// The request record of UM_ADD_WORKSPACE_TAB: the sender's, for the time of
// the send. `tabType` is one of CProjectPanel's tab kinds; `url` is a web
// tab's page or a tree tab's title.
#pragma once

#include "platform/base/CString.h"

struct WorkspaceTabInfo {
    CString name;
    CString url;
    CString path;
    CString image;
    int option = 0;
    int tabType = 0;
};
