/*
 * Lets scripts run the application's modal dialogs through a dispatch map. A typical method turns
 * its variant arguments into objects or text, runs the dialog in an inner block and, once the
 * dialog is destroyed, calls PumpMessagesOnUiThread before it returns. Methods with a variant
 * result start it empty and fill it only when there is something to give. The solution dialogs
 * take another path: RunNewBuildDialog moves them to the main thread. AdjustDisplayRect shows
 * nothing and only converts sizes.
 */
#include "scriptobjects/ui/CXDialog.h"

#include "app/shared/CXList.h"
#include "app/shared/CXRect.h"
#include "platform/gdi/dc.h"
#include "scriptobjects/data/CXPropertyTree.h"
#include "scriptobjects/ui/CXDualListDialog.h"
#include "scriptobjects/ui/CXPropertyTreeDialog.h"
#include "projects/CEditToolProperties.h"
#include "projects/CNewBuildDialog.h"
#include "projects/CXBuild.h"
#include "projects/ftp/CSiteSessionDataDialog.h"
#include "projects/ftp/FtpOutputTab.h"
#include "templates/dash/CNewDashTemplate.h"
#include "platform/com/oaidl.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "platform/com/DispatchTable.h"
#include "platform/mfc/CWnd.h"

#include <functional>
#include <memory>

IMPLEMENT_DYNCREATE(CXDialog, CCmdTarget)

BEGIN_DISPATCH_MAP(CXDialog, CCmdTarget)
    DISP_FUNCTION_ID(CXDialog, "showMoveListItemsDialog", 1, ShowMoveListItemsDialog, VT_BOOL,
                     VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_VARIANT VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION_ID(CXDialog, "showPropertyTreeDialog", 2, ShowPropertyTreeDialog, VT_BOOL,
                     VTS_BSTR VTS_BSTR VTS_VARIANT VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION_ID(CXDialog, "showManageFTPSites", 3, ShowManageFTPSites, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION_ID(CXDialog, "openFTPSite", 4, OpenFTPSite, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION_ID(CXDialog, "getNewFilePath", 5, GetNewFilePath, VT_BSTR, VTS_BSTR VTS_BSTR VTS_BSTR)
    DISP_FUNCTION_ID(CXDialog, "defineDashTemplateProperties", 6, DefineDashTemplateProperties, VT_VARIANT,
                     VTS_BSTR VTS_BSTR)
    DISP_FUNCTION_ID(CXDialog, "adjustDisplayRect", 7, AdjustDisplayRect, VT_VARIANT, VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION_ID(CXDialog, "editToolProperties", 8, EditToolProperties, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION_ID(CXDialog, "newSolution", 10, NewSolution, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION_ID(CXDialog, "editSolution", 9, EditSolution, VT_BOOL, VTS_VARIANT)
END_DISPATCH_MAP()

namespace {

[[noreturn]] void NotAvailable(const char16_t* member)
{
    // For getNewFilePath the text reads "Dialog.getNewFilePath() is not available in this
    // version". As this never returns, a caller such as GetNewFilePath needs no return statement.
    throw DispatchException(1000, std::u16string(u"Dialog.") + member + u"() is not available in this version");
}

// The main window owns a script's dialog only on its own thread: a window
// cannot be owned across threads.
CWnd* DialogOwner()
{
    const HWND main = GetMainFrameWindow();
    // With no main window, or when called on another thread, the dialog gets no owner from here.
    if (!main || ::GetWindowThreadProcessId(main, nullptr) != ::GetCurrentThreadId()) return nullptr;
    return CWnd::FromHandle(main);
}

} // namespace

CXDialog::CXDialog() { EnableAutomation(); }

BOOL CXDialog::ShowMoveListItemsDialog(LPCTSTR title, LPCTSTR prompt, LPCTSTR availableLabel, LPCTSTR chosenLabel,
                                       const VARIANT& availableValue, const VARIANT& chosenValue,
                                       const VARIANT& formatterValue)
{
    auto* available = static_cast<CXList*>(
        GetObjectParam(availableValue, u"5", u"showMoveListItemsDialog()", RUNTIME_CLASS(CXList)));
    auto* chosen = static_cast<CXList*>(
        GetObjectParam(chosenValue, u"6", u"showMoveListItemsDialog()", RUNTIME_CLASS(CXList)));
    // The formatter is optional: any value that is not an object counts as none.
    IDispatch* formatter = formatterValue.vt == VT_DISPATCH ? formatterValue.pdispVal : nullptr;
    bool ok = false;
    {
        // A null string from the caller becomes an empty one. The inner block ends the dialog's
        // life before the messages are pumped.
        CXDualListDialog dialog(title ? title : u"", prompt ? prompt : u"", availableLabel ? availableLabel : u"",
                                chosenLabel ? chosenLabel : u"", available, chosen, formatter, DialogOwner());
        ok = dialog.DoModal() == IDOK;
    }
    PumpMessagesOnUiThread();
    return ok ? TRUE : FALSE;
}

BOOL CXDialog::ShowPropertyTreeDialog(LPCTSTR title, LPCTSTR prompt, const VARIANT& treeValue,
                                      const VARIANT& rootKeypath, const VARIANT& callbackValue)
{
    auto* tree = static_cast<CXPropertyTree*>(
        GetObjectParam(treeValue, u"3", u"showPropertyTreeDialog", RUNTIME_CLASS(CXPropertyTree)));
    const std::u16string root = StringFromVariant(rootKeypath, u"");
    // As with the formatter above, a value that is not an object means no callback.
    IDispatch* callback = callbackValue.vt == VT_DISPATCH ? callbackValue.pdispVal : nullptr;
    bool ok = false;
    {
        CXPropertyTreeDialog dialog(title ? title : u"", prompt ? prompt : u"", tree, CString(root.c_str()), callback,
                                    DialogOwner());
        ok = dialog.DoModal() == IDOK;
    }
    PumpMessagesOnUiThread();
    return ok ? TRUE : FALSE;
}

VARIANT CXDialog::ShowManageFTPSites(const VARIANT& siteName)
{
    // What the dialog's tests write is seen at once.
    BringFtpOutputTabForward();
    PumpMessagesOnUiThread();
    VARIANT result;
    // The result stays empty on Cancel, which lets a script tell that from a site name.
    VariantInit(&result);
    {
        CSiteSessionDataDialog dialog(CString(StringFromVariant(siteName, u"").c_str()), DialogOwner());
        if (dialog.DoModal() == IDOK) {
            result.vt = VT_BSTR;
            // The new string goes to the caller with the result, as automation requires, and the
            // caller frees it.
            result.bstrVal = AllocBstr(dialog.m_strSiteName.View());
        }
    }
    PumpMessagesOnUiThread();
    return result;
}
VARIANT CXDialog::OpenFTPSite()
{
    VARIANT none;
    VariantInit(&none);
    // Runs the same dialog with an empty variant in place of a site name, and returns its result
    // unchanged.
    return ShowManageFTPSites(none);
}
BSTR CXDialog::GetNewFilePath(LPCTSTR, LPCTSTR, LPCTSTR) { NotAvailable(u"getNewFilePath"); }
VARIANT CXDialog::DefineDashTemplateProperties(LPCTSTR title, LPCTSTR typeText)
{
    VARIANT result;
    VariantInit(&result);
    {
        CNewDashTemplate dialog(DialogOwner());
        dialog.m_strTitle = title ? title : u"";
        dialog.m_strTypeText = typeText ? typeText : u"";
        if (dialog.DoModal() == IDOK) {
            // Null properties after OK leave the result empty, just as Cancel does. Otherwise the
            // reference taken from the dialog moves into the result, so none is added here.
            if (IDispatchEx* properties = dialog.TakeProperties()) {
                result.vt = VT_DISPATCH;
                result.pdispVal = properties;
            }
        }
    }
    PumpMessagesOnUiThread();
    return result;
}
// Scales width and height from the base cell of 5 by 13 to the measured one and keeps the top left
// corner. With a cell of 6 by 16, a rectangle at 10,10 that is 50 wide and 26 high becomes 60 by
// 32, so right is 70 and bottom 42. Fractions are cut off: width 7 gives 8.4, stored as 8.
RECT CXDialog::CharactersToPixels(const RECT& rect, long averageWidth, long height)
{
    RECT out = rect;
    out.right = rect.left + static_cast<LONG>(static_cast<double>(rect.right - rect.left) * averageWidth / 5);
    out.bottom = rect.top + static_cast<LONG>(static_cast<double>(rect.bottom - rect.top) * height / 13);
    return out;
}

VARIANT CXDialog::AdjustDisplayRect(const VARIANT& rect, const VARIANT&)
{
    VARIANT result;
    VariantInit(&result);
    auto* given = static_cast<CXRect*>(VariantToObject(rect, RUNTIME_CLASS(CXRect)));
    // Anything but a rectangle object gives an empty result rather than an error. The second
    // argument is not used.
    if (!given) return result;
    // The dialog font's character cell, measured as the dialogs measure it.
    TEXTMETRIC metrics{};
    // A memory device context is enough to measure a font, so no window is needed.
    const HDC dc = ::CreateCompatibleDC(nullptr);
    if (!dc) return result;
    // The old object is kept so that it can be selected back before the context is deleted. The
    // stock font belongs to the system and is not deleted.
    const HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(ANSI_VAR_FONT));
    const BOOL measured = ::GetTextMetrics(dc, &metrics);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    // Without a usable cell size the result stays empty, rather than a collapsed or inverted
    // rectangle.
    if (!measured || metrics.tmAveCharWidth <= 0 || metrics.tmHeight <= 0) return result;
    auto* adjusted = new CXRect(CharactersToPixels(given->ToRect(), metrics.tmAveCharWidth, metrics.tmHeight));
    result.vt = VT_DISPATCH;
    // GetIDispatch(FALSE) adds no reference, so the new object's own reference passes to the
    // caller with the result.
    result.pdispVal = adjusted->GetIDispatch(FALSE);
    return result;
}
VARIANT CXDialog::EditToolProperties(const VARIANT& mode)
{
    {
        CEditToolProperties dialog(DialogOwner());
        // Case does not matter: "tool" and "TOOL" both turn the tool level on, and any other text
        // turns it off.
        dialog.m_toolLevel = CString(StringFromVariant(mode, u"").c_str()).CompareNoCase(u"Tool") == 0;
        // The outcome is not reported: OK and Cancel both return an empty variant.
        dialog.DoModal();
    }
    VARIANT none;
    VariantInit(&none);
    return none;
}
// The New Build dialog changes the open solution's builds, which only the
// user-interface thread touches: it runs there, whichever thread asked.
static bool RunNewBuildDialog(const std::function<CNewBuildDialog*()>& make)
{
    bool ok = false;
    auto run = [&] {
        std::unique_ptr<CNewBuildDialog> dialog(make());
        ok = dialog->DoModal() == IDOK;
    };
    // When the call cannot be handed to the main thread, it runs on this one. The lambda writes to
    // locals by reference, so RunOnMainThread must not return true before it has finished.
    if (!RunOnMainThread(run)) run();
    PumpMessagesOnUiThread();
    return ok;
}

BOOL CXDialog::EditSolution(const VARIANT& buildValue)
{
    // Script engines may pass a variable by reference; this looks through to the variant it holds,
    // so the type tests below see the real value.
    const VARIANT& given = buildValue.vt == (VT_BYREF | VT_VARIANT) ? *buildValue.pvarVal : buildValue;
    CXBuild* build = nullptr;
    // Empty, null and error values leave the build null. VT_ERROR is how automation passes an
    // omitted optional argument, so calling without a build is allowed.
    if (given.vt != VT_EMPTY && given.vt != VT_ERROR && given.vt != VT_NULL)
        build = static_cast<CXBuild*>(GetObjectParam(given, u"1", u"editSolution()", RUNTIME_CLASS(CXBuild)));
    return RunNewBuildDialog([&] { return new CNewBuildDialog(build, DialogOwner()); }) ? TRUE : FALSE;
}

VARIANT CXDialog::NewSolution()
{
    VARIANT result;
    VariantInit(&result);
    result.vt = VT_BOOL;
    // A variant boolean needs VARIANT_TRUE, which is -1, and not the C++ value 1.
    result.boolVal = RunNewBuildDialog([&] { return new CNewBuildDialog(true, DialogOwner()); }) ? VARIANT_TRUE
                                                                                                     : VARIANT_FALSE;
    return result;
}
