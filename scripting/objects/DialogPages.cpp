/*
 * Holds the one opener for dialog pages and keeps the CWebEditFrameWnd target registered just as
 * long as an opener is set.
 */
#include "scripting/objects/DialogPages.h"

#include "scripting/objects/HostMemberTable.h"

namespace {
DialogPageOpener g_opener = nullptr;
}

void SetDialogPageOpener(DialogPageOpener opener)
{
    g_opener = opener;
    // Host.runDialogScript is there from now on.
    if (opener) RegisterHostTarget(u"CWebEditFrameWnd");
    else UnregisterHostTarget(u"CWebEditFrameWnd");
}

DialogPageOpener GetDialogPageOpener() { return g_opener; }
