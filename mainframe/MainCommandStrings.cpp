/*
 * Holds one table of command ids with their texts and serves it in two ways:
 * RegisterMainCommandStrings enters the whole table into the program's string tables, and
 * MainCommandStringIds lists its ids for checking. Both read the same rows, so a row added to the
 * table reaches both without a second list to keep in step. Neither function needs the other to
 * have run first, and both do their work on the first call only. A text without a line break, such
 * as that of 32840, has a prompt but no tooltip part.
 */
#include "mainframe/MainCommandStrings.h"

#include "platform/base/stringtable.h"

#include <mutex>
#include <vector>

namespace {

// Texts given once, here, for commands whose own module registers none.
// The part before "\n" shows in the status bar while the item or button is
// under the pointer; the part after it is the button's tooltip.
const vesk::StringTableEntry kStrings[] = {
    // File
    {57600, u"Create a new document\nNew"},
    {57601, u"Open an existing document\nOpen"},
    {57602, u"Close the active document\nClose"},
    {57603, u"Save the active document\nSave"},
    {57604, u"Save the active document with a new name\nSave As"},
    {57611, u"Save a copy of the active document under another name; the document keeps its own\nSave Copy As"},
    {32922, u"Save every open document\nSave All"},
    {40069, u"Close the open project\nClose Project"},
    {40053, u"Open a project file\nOpen Project"},
    {40285, u"Make a new project\nNew Project"},
    {40290, u"Save the open project\nSave Project"},
    {57606, u"Choose the paper and orientation the printer uses\nPrint Setup"},
    {57607, u"Print the active document\nPrint"},
    {57665, u"Quit the program; asks to save changed documents\nExit"},
    // Edit
    {57643, u"Undo the last change\nUndo"},
    {57644, u"Redo the change undone last\nRedo"},
    {57640, u"Repeat the last action\nRepeat"},
    {57635, u"Cut the selection and put it on the Clipboard\nCut"},
    {57634, u"Copy the selection and put it on the Clipboard\nCopy"},
    {57637, u"Insert the Clipboard contents\nPaste"},
    {57632, u"Erase the selection\nDelete"},
    {57642, u"Select the whole document\nSelect All"},
    {57636, u"Find the specified text\nFind"},
    {57641, u"Replace specific text with different text\nReplace"},
    {40062, u"Find text in the files of a folder\nFind in Files"},
    {40066, u"Find the next occurrence of the text\nFind Next"},
    {40067, u"Find the previous occurrence of the text\nFind Previous"},
    {40068, u"Go to a line of the document\nGo To"},
    {40161, u"Move to the delimiter that matches the selected one\nGo to Delimiter"},
    {40160, u"Select up to the delimiter that matches the selected one\nSelect to Delimiter"},
    {32840, u"Indent block of lines"},
    {32841, u"Unindent block of lines"},
    {32901, u"Reindent the selection or, without one, the whole document\nReindent"},
    {32900, u"Reformat and reindent the selection or if no selection then reformat and reindent the entire file. "
            u"Reformat can change the number of lines in a file."},
    {40265, u"Recompute Code Folding structure\nRefresh Code Folding"},
    {40267, u"Remove code folding structure\nRemove Code Folding"},
    {40416, u"Show spaces, tabs and line ends\nShow WhiteSpace"},
    {40353, u"Check the spelling of the document\nSpell Check"},
    {40356, u"Change the spelling options\nSpelling Options"},
    // View
    {40430, u"Make the text larger\nZoom In"},
    {40431, u"Make the text smaller\nZoom Out"},
    {40626, u"Show the text at its normal size\nZoom Normal"},
    {57653, u"Split the active window into panes\nSplit"},
    {40228, u"Choose the smart keys\nSmart Keys"},
    {40415, u"Manage the named places of the file prompts\nManage Places"},
    {40392, u"Switch full screen on or off\nFull Screen"},
    {59392, u"Show or hide the toolbar\nToggle ToolBar"},
    {59393, u"Show or hide the status bar\nToggle Status Bar"},
    {1005, u"Change the tab and indent options\nTab Options"},
    {40100, u"Change the preferences\nPreferences"},
    {40021, u"Change the colours of the editor\nColors"},
    {40075, u"Show command line info when commands are run"},
    {40167, u"Write a trace line to the output for each script call that opens or runs something\nTrace Scripts"},
    {1004, u"Choose one font for the editor, the printer and the output panel\nAll Fonts"},
    {40246, u"Choose the font of the editor\nEditor Font"},
    {32770, u"Choose the font the editor prints with\nPrinter Font"},
    {40307, u"Choose the font of the output panel\nOutput Font"},
    {40217, u"Use upper/lower case when searching\nCase sensitive"},
    {40218, u"Use regular expression during a search\nRegular expression"},
    {40219, u"Match only whole words during a search\nWhole word"},
    {40369, u"Maintain the case of the word being replaced\nSmart Replace"},
    {40389, u"Find what update option. If on, then a selection will automatically update the find what field.\n"
            u"Update Find What"},
    {40003, u"Show or hide the output panel\nOutput Panel"},
    {40095, u"Show or hide the workspace panel\nWorkspace Panel"},
    {40195, u"Show or hide the output panel\nOutput Panel"},
    {40194, u"Show or hide the workspace panel\nWorkspace Panel"},
    {40187, u"Show or hide the toolbars\nToolbars"},
    {40271, u"Choose the file types the desktop opens with this program\nFile Associations"},
    {40317, u"Show the windows' tabs\nEnable Window Tabs"},
    {40348, u"Show the windows' tabs below the documents\nWindow Tabs at the Bottom"},
    {40349, u"Keep the windows' tabs in one row\nSingle Row of Window Tabs"},
    {40351, u"Split the row of the windows' tabs\nSplit Window Tabs"},
    // Tools
    {40950, u"Go to the next error in the output\nNext Error"},
    {40951, u"Go to the previous error in the output\nPrevious Error"},
    {40166, u"Stop the operation started last\nStop"},
    {40184, u"Run this script in the current thread\nRun Script"},
    {40685, u"Run this script in a new thread\nRun Script Async"},
    {40221, u"Clear the active output tab\nClear Output"},
    {40254, u"Set/Clear breakpoint\nSet/Clear breakpoint"},
    {40180, u"Show help for the word at the caret\nEditor Help"},
    {40311, u"Go back to the previous page\nBack"},
    {40312, u"Go forward to the next page\nForward"},
    {32910, u"Compile - Syntax Check\nCompile - Syntax Check"},
    {32915, u"Run the Java program\nRun"},
    {40010, u"Run the applet in the applet viewer\nRun Applet Viewer"},
    {40091, u"Run browser\nRun browser"},
    // An HTML page's own commands.
    {40132, u"Run HTML Tidy on the active editor. See the @Tools/Html/validate.script for details."},
    {40070, u"Configure tools "},
    {32916, u"Debug the Java program\nDebug"},
    // Window
    {40222, u"List the open windows\nWindows"},
    {57650, u"Arrange the windows so that they overlap\nCascade"},
    {57651, u"Arrange the windows as tiles one above the other\nTile Horizontally"},
    {57652, u"Arrange the windows as tiles side by side\nTile Vertically"},
    {57649, u"Arrange the icons of minimised windows\nArrange Icons"},
    {32919, u"Close every open document\nClose All"},
    // Help
    {109, u"Show a tip about the program\nTip of the Day"},
    {40224, u"Show the editor's help\nEditor Help"},
    {29001, u"Show the contents of the help\nContents"},
    {40189, u"Write to the program's support\nSupport"},
    {40190, u"Open the program's home page\nHome Page"},
    {40359, u"Reset all the program's data when it exits\nReset All Data"},
    {40360, u"Reset the panels and toolbars when the program exits\nReset Panels"},
    {40679, u"Reset the solutions when the program exits\nReset Solutions"},
    {57664, u"Show the program's version and copyright\nAbout"},
};

} // namespace

// May be called more than once and from several threads: the first call registers the table, and
// calls that come in meanwhile wait until it is done. After it returns normally, the registration
// has been carried out, so code that looks up these texts should run after this call. The table is
// entered as a whole; there is no way here to add or take back a single row.
void RegisterMainCommandStrings()
{
    static std::once_flag once;
    // The flag is set only when the registration returns normally; if it throws, the exception
    // reaches the caller and the next call tries again. The table has static storage, so the
    // pointer handed over stays valid while the program runs, whether or not the receiver copies
    // the rows. The size is a number of rows, not of bytes, and is taken from the array itself, so
    // it follows when rows are added or removed.
    std::call_once(once, [] { vesk::RegisterStringTable(kStrings, std::size(kStrings)); });
}

// Gives the ids in the order of the table, from 57600 for a new document to 57664 for the version
// box. They are neither sorted nor cleared of repeats, so an id entered in two rows would be
// listed twice. Being listed means that the table has a row for the id, not that the row has been
// registered.
std::span<const UINT> MainCommandStringIds()
{
    // Built on the first call and constant from then on; the language makes that first build safe
    // against simultaneous calls. The vector must be static because the returned span owns
    // nothing: over a local vector it would point at freed memory once the function returned.
    static const std::vector<UINT> ids = [] {
        std::vector<UINT> all;
        // Just the id is taken from each row. A command missing here has no text in this table,
        // though its own module may register one.
        for (const vesk::StringTableEntry& entry : kStrings) all.push_back(entry.id);
        return all;
    }();
    // The vector becomes a read-only view without a copy, so repeated calls cost little and give
    // the same elements. The view holds until the program's static objects are destroyed at exit,
    // and shouldn't be used from destructors that run later than that.
    return ids;
}
