// The requests an Editor script object sends to its view. A script may run
// on a worker thread while the view lives on the user-interface thread, so
// the object keeps only the view's window handle and asks the window; a
// window that has gone answers 0 and nothing is done.
#pragma once

#include "editor/lines/TextPosition.h"
#include "platform/base/CString.h"
#include "platform/base/windef.h"

#include <cstdint>
#include <utility>
#include <vector>

// lParam: IDispatch** receiving the view's Editor object (with a reference). 1 when given.
constexpr UINT UM_EDITOR_GET_SCRIPT_EDITOR = 35470;
// lParam: ScriptEditRequest*. 1 when the edit was made and pushed as an undo unit.
constexpr UINT UM_EDITOR_SCRIPT_EDIT = 35471;
// lParam: CString* receiving the undo menu text of the command on top of the
// undo stack without its "&Undo " (empty when the stack is empty). 1.
constexpr UINT UM_EDITOR_GET_LAST_COMMAND_NAME = 35472;
// wParam: 0 asks, 1 sets the document's enabled-for-editing flag to lParam.
// The flag before (1 enabled); -1 without a document.
constexpr UINT UM_EDITOR_SCRIPT_EDITABLE = 35473;
// lParam: ScriptDocumentValue*. Reads (and with `set` changes) one setting
// of the document or the view. 1; 0 without a document.
constexpr UINT UM_EDITOR_SCRIPT_DOCUMENT_VALUE = 35474;

// lParam: ScriptOutlineRequest*. Performs one outline step of a script's
// Lines object and adds it to the object's pending group. 1; 0 without a document.
constexpr UINT UM_EDITOR_SCRIPT_OUTLINE = 35475;

// wParam: line, lParam: VARIANT* (cleared) receiving a copy of the value
// kept with the line, made here on the user-interface thread. 1 when the
// line has one; 0 otherwise.
constexpr UINT UM_EDITOR_SCRIPT_LINE_METADATA = 35476;

// lParam: ScriptDocumentText*. Reads (and with `set` changes) one text of
// the document. 1; 0 without a document.
constexpr UINT UM_EDITOR_SCRIPT_DOCUMENT_TEXT = 35477;
// lParam: ScriptViewMetrics*. The view's text metrics and its frame. 1.
constexpr UINT UM_EDITOR_SCRIPT_VIEW_METRICS = 35478;
// lParam: IDispatch** receiving a new DocumentTemplate object for the
// document's type (with a reference). 1 when the document has a type.
constexpr UINT UM_EDITOR_SCRIPT_DOCUMENT_TEMPLATE = 35479;
// lParam: XmlNodeRangeRequest*. 1 when the key names an element of the
// document and the mode gives a range.
constexpr UINT UM_EDITOR_SCRIPT_XML_NODE_RANGE = 35480;

class CGroupCommand;
class CRegexInfo;

// The payload of UM_EDITOR_FIND (lParam; 1 found, 0 not): one search from
// the start position towards the end (forward) or the start of the text,
// without wrapping. A regular expression, when given, is the caller's and
// searches in place of the key.
struct FindRequest {
    int32_t startLine = -1; // in: where the search starts; out: where the match starts
    int32_t startChar = 0;
    int32_t endLine = -1;   // out: where the match ends
    int32_t endChar = 0;
    int32_t forward = 1;
    int32_t matchCase = 0;
    int32_t wholeWord = 0;
    CRegexInfo* regex = nullptr;
    LPCTSTR key = nullptr;
    // in: the replacement; out: for an expression, the replacement with the
    // match's groups put in.
    CString replacement;
};

struct ScriptDocumentValue {
    // CodePage and LineEndType belong to the document, the widths to the view.
    enum Which : int { CodePage, LineEndType, TabWidth, IndentWidth };
    Which which = CodePage;
    bool set = false;
    int value = 0; // in: the new value when set
    // out
    int old = 0;   // the value before
    void* document = nullptr; // the view's document, as the main window's mark requests name it
};

struct ScriptEditRequest {
    // Append inserts at the end of the last line; RemoveAll deletes every
    // line's text. Both find the end on the user-interface thread, so an
    // edit made in between cannot move it. SetIndent indents line
    // `start.line` to the level `level`.
    enum Kind : int { Insert, Replace, Remove, Append, RemoveAll, SetIndent };
    Kind kind = Insert;
    TextPosition start;
    TextPosition end;
    const CString* text = nullptr; // Insert, Replace and Append
    int level = 0;                 // SetIndent
    // out
    TextPosition newEnd;      // where the inserted text ends (start: where it begins)
    bool readOnly = false;    // refused: the document is not enabled for editing
};

struct ScriptOutlineRequest {
    enum Kind : int { Promote, PromoteAll, Demote, Fold, Unfold };
    Kind kind = Fold;
    int32_t line = 0;      // Promote, Fold, Unfold; Demote: the first line
    int32_t lastLine = 0;  // Demote
    bool collapse = false; // Demote: fold the first line when it had no children
    // The Lines object's pending group, which takes the step. It is touched
    // only here, on the user-interface thread, until it is handed to the
    // view's undo stack.
    CGroupCommand* group = nullptr;
};

struct ScriptDocumentText {
    // PreviousPath: the path before the document's path last changed.
    // PostSaveAction: the script a user save hands the saved path to.
    enum Which : int { PreviousPath, PostSaveAction };
    Which which = PreviousPath;
    bool set = false;
    CString value; // in: the new text when set
    CString old;   // out: the text before
};

struct ScriptViewMetrics {
    int32_t lineHeight = 0;
    int32_t charWidth = 0;
    int32_t leftOffset = 0; // where the text starts in the view
    int32_t topOffset = 0;
    class CFrameWnd* frame = nullptr; // the view's frame window
};

// The payload of UM_EDITOR_FIND_NEXT_DELIMITERS: the pairs of two
// delimiters from a position, quoted strings and comments passed over.
// Each opening delimiter found adds its place, with -1 as its closing
// character until a closing delimiter closes it.
struct DelimiterScanRequest {
    int32_t line = 0;
    int32_t character = 0;
    LPCTSTR open = nullptr;
    LPCTSTR close = nullptr;
    int32_t stopCount = -1; // 1: stop at the first opening delimiter
    // out
    std::vector<int32_t> lines;
    std::vector<int32_t> characters;
    std::vector<int32_t> closeLines;
    std::vector<int32_t> closeCharacters;
};

// The payload of UM_EDITOR_SCRIPT_XML_NODE_RANGE: an element's place as its
// position among its siblings at each level from the document down, in
// lower-case hexadecimal joined by ':' (an XML declaration counts as the
// first place of its level), and which part of the element: 0 its start
// tag, 1 its content, 2 the whole element.
struct XmlNodeRangeRequest {
    CString key;
    // The same place by names: at each level from the document down, the
    // element's name and its place among the siblings of that name (from 1).
    // Where given it is looked for first: a page's document holds elements
    // the text leaves to the browser, and text between elements.
    std::vector<std::pair<CString, int>> names;
    int32_t mode = 0;
    // out
    TextPosition start;
    TextPosition end;
};
