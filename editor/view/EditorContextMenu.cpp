// The context menu of the source editor view as a menu resource.
#include "editor/view/EditorContextMenu.h"

#include "editor/view/CSourceEdit.h"
#include "platform/mfc/afxres.h"
#include "platform/win/menus/menus.h"

#include <mutex>

// May be called repeatedly, for example before each use of the menu; calls after the first
// successful one change nothing.
void RegisterEditorContextMenu()
{
    static std::once_flag once;
    // A call from a second thread waits here until the first has finished, so whoever returns
    // finds the template registered. Should the registration throw, the flag stays unset and the
    // next call tries again.
    std::call_once(once, [] {
        // The outer list is the top level of the menu and holds a single popup, "Edit", whose
        // items form the context menu. Another popup placed before it would take over as the first
        // one. Popup entries have id 0 and carry a nested list, as "Paste as HTML" does with its
        // two items; separators need neither id nor text. For the other items the id is the
        // command sent when the item is picked, so it has to agree with the id its handler is
        // mapped to. An ampersand marks the access key: "Sa&ve All" answers to V.
        RegisterMenuTemplate(CSourceEdit::kContextMenuResource,
                             {
                                 {MF_POPUP, 0, u"Edit",
                                  {
                                      {MF_STRING, 40289, u"Open Containing Folder..."},
                                      {MF_STRING, ID_FILE_CLOSE, u"&Close"},
                                      {MF_SEPARATOR},
                                      {MF_STRING, ID_FILE_SAVE, u"&Save"},
                                      {MF_STRING, ID_FILE_SAVE_AS, u"Save &As..."},
                                      {MF_STRING, 57611, u"Save &Copy As..."},
                                      {MF_STRING, 32922, u"Sa&ve All"},
                                      {MF_STRING, 32919, u"Cl&ose All"},
                                      {MF_SEPARATOR},
                                      {MF_STRING, ID_EDIT_CUT, u"Cu&t"},
                                      {MF_STRING, ID_EDIT_COPY, u"&Copy"},
                                      {MF_STRING, ID_EDIT_PASTE, u"&Paste"},
                                      {MF_STRING, CSourceEdit::kCmdPasteIndent, u"Paste Indent"},
                                      {MF_POPUP, 0, u"Paste &as HTML",
                                       {
                                           {MF_STRING, CSourceEdit::kCmdPasteHtmlDocument, u"&Document"},
                                           {MF_STRING, CSourceEdit::kCmdPasteHtmlFragment, u"&Fragment"},
                                       }},
                                      {MF_SEPARATOR},
                                      {MF_STRING, 40695, u"Edit As..."},
                                      {MF_STRING, 346, u"Read Only"},
                                      {MF_STRING, 40339, u"Enable E&dit"},
                                      {MF_STRING, 40340, u"&Lock File"},
                                      {MF_STRING, 40617, u"Delete &File..."},
                                      {MF_STRING, 40669, u"Archive and Delete File..."},
                                      {MF_SEPARATOR},
                                      {MF_STRING, 338, u"Auto Indent"},
                                      {MF_STRING, 40341, u"&Auto Reload"},
                                      {MF_STRING, 40623, u"Auto Save"},
                                      {MF_SEPARATOR},
                                      {MF_STRING, 40367, u"Synchronize"},
                                      {MF_SEPARATOR},
                                      {MF_STRING, 40691, u"Focus on Code"},
                                      {MF_STRING, 40693, u"Focus on Content"},
                                      {MF_STRING, 40161, u"&Go to Delimiter"},
                                      {MF_STRING, 40160, u"S&elect to Delimiter"},
                                  }},
                             });
    });
}
