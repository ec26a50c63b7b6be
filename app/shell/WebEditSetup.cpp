/*
 * Connects the web-edit views to the script objects by installing callbacks, so the views can
 * obtain those objects through plain IDispatch pointers. It also routes the browser control's
 * messages through the application and supplies the function that opens dialog pages. Nothing is
 * created during installation; the objects and windows come into being when a callback is called.
 */
#include "app/shell/WebEditSetup.h"

#include "app/shared/CXPoint.h"
#include "browser/webedit/CWebEdit.h"
#include "browser/webedit/CWebEditFrameWnd.h"
#include "scripting/objects/DialogPages.h"
#include "scripting/CImpIDispatch.h"
#include "scriptobjects/data/CXCmdUI.h"
#include "scriptobjects/ui/CXMenu.h"
#include "scriptobjects/ui/CXWebEdit.h"

#include "platform/html/WebBrowserControl.h"
#include "platform/mfc/CWinApp.h"

void InstallWebEditServices()
{
    WebEditServices services;
    services.external = [] { return CImpIDispatch::Shared(); };
    services.newWebEdit = [](CWebEdit* view) -> IDispatch* {
        auto* object = new CXWebEdit;
        object->SetEditorWindow(view);
        // FALSE asks for the interface without an added reference. Nothing here keeps or deletes
        // the object, so its life depends on the receiver's use of that pointer.
        return object->GetIDispatch(FALSE);
    };
    services.newCmdUI = [](CCmdUI* cmdUI) -> IDispatch* {
        return (new CXCmdUI(cmdUI, u".main", nullptr))->GetIDispatch(FALSE);
    };
    services.endCmdUI = &CXCmdUI::EndPass;
    services.newMenu = [](HMENU menu) -> IDispatch* { return (new CXMenu(u".main", u".main", menu))->GetIDispatch(FALSE); };
    services.newPoint = [](long x, long y) -> IDispatch* { return (new CXPoint(x, y))->GetIDispatch(FALSE); };
    SetWebEditServices(services);
    // Gives the application's key handling a look at each message the control passes in. True
    // means the message was consumed; without an application object it is left to the control.
    vesk::html::WebBrowserControl::SetMessageFilter([](MSG* msg) -> bool {
        CWinApp* app = AfxGetApp();
        return app && app->PreTranslateMessage(msg);
    });
    SetDialogPageOpener([](const DialogPageRequest& request) {
        // The order decides when several fields are set: plain wins over a handler, and the
        // callback is used only when the handler is empty. The result says whether a window was
        // created.
        if (request.plain) return CWebEditFrameWnd::CreatePopup(request.path) != nullptr;
        if (!request.handler.IsEmpty())
            return CWebEditFrameWnd::CreateWithHandler(request.handler, request.rect, request.title, request.path) !=
                   nullptr;
        return CWebEditFrameWnd::CreateWithCallback(request.callback, request.rect, request.title, request.path) !=
               nullptr;
    });
}
