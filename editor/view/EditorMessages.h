// The private messages an editor view answers: scripts, worker threads and
// other windows drive editors through them. Each is sent, never posted (a
// few that carry no record may also be posted); the records they carry
// belong to the sender, which keeps them alive for the call. Line numbers
// are document lines (0-based, lines hidden in folds counted), characters
// 0-based indexes within a line. The records are laid out field after
// field in the order given, 32-bit fields without gaps. A heap result (a
// copied text, a LineOutlineInfo) belongs to the sender afterwards.
#pragma once

#include "app/shared/MainWndMessaging.h"   // UM_EDITOR_END_GROUP
#include "editor/seams/MainWindowMessages.h" // UM_RELOAD_DOCUMENT
#include "framework/FrameworkMessageIds.h"     // the tab container's preview messages
#include "platform/base/CString.h"
#include "platform/base/windef.h"

#include <cstddef>
#include <cstdint>

class CLinesPromotedList;
class LineOutlineInfo;

// --- Text --------------------------------------------------------------------------
// lParam: TextRangeRequest*. 1 when copied (also for an empty range), 0 on a bad range.
constexpr UINT UM_EDITOR_GET_TEXT = 35073;
// lParam: ReplaceTextRequest*. 1; 0 when refused or a line is missing.
constexpr UINT UM_EDITOR_REPLACE_TEXT = 35074;
// The number of lines.
constexpr UINT UM_EDITOR_GET_LINE_COUNT = 35075;
// lParam: line. Its text's indentation level; 0 without text; -1 no line.
constexpr UINT UM_EDITOR_GET_INDENT_LEVEL = 35076;
// lParam: LineIndentRequest*. Nonzero when the indentation changed.
constexpr UINT UM_EDITOR_SET_LINE_INDENT = 35077;
// lParam: nonzero show, 0 hide the selection highlight. 1 after show, 0 after hide.
constexpr UINT UM_EDITOR_SHOW_SELECTION = 35078;
// wParam: line, lParam: text. A new line before it; the line used, -1 when refused.
constexpr UINT UM_EDITOR_INSERT_LINES = 35079;
// lParam: DeleteTextRequest*. 0.
constexpr UINT UM_EDITOR_DELETE_TEXT = 35081;
// wParam, lParam: TextPosition* out, the selection start and end. 1.
constexpr UINT UM_EDITOR_GET_SELECTION = 35082;
// wParam, lParam: TextPosition* in, the new selection start and end. 1.
constexpr UINT UM_EDITOR_SET_SELECTION = 35083;
// lParam: a find request of the search engine. 1 found, 0 not.
constexpr UINT UM_EDITOR_FIND = 35084;
// lParam: line. Its length; -1 no line.
constexpr UINT UM_EDITOR_GET_LINE_LENGTH = 35094;
// lParam: CArchive* to write the view state to. 0.
constexpr UINT UM_EDITOR_STORE_VIEW_STATE = 35096;
// wParam: EditorViewState* or null, lParam: CArchive* or null. 0.
constexpr UINT UM_EDITOR_RESTORE_VIEW_STATE = 35097;
// lParam: a script object. Attach: 0; detach: clients + visible views - 1.
constexpr UINT UM_EDITOR_ATTACH_CLIENT = 35099;
constexpr UINT UM_EDITOR_DETACH_CLIENT = 35100;
// wParam: keyword map, lParam: list of tokens. 0.
constexpr UINT UM_EDITOR_GET_KEYWORD_LIST = 35145;
// wParam: CString* out, lParam: NextWordRequest*. 1 found, 0 not.
constexpr UINT UM_EDITOR_GET_NEXT_WORD = 35148;

// --- Outline -------------------------------------------------------------------------
// lParam: OutlineSpanRequest*. A new LineOutlineInfo with the old shape, or null.
constexpr UINT UM_EDITOR_DEMOTE_LINES = 35152;
// lParam: DelimiterScanRequest*.
constexpr UINT UM_EDITOR_FIND_NEXT_DELIMITERS = 35153;
// lParam: line. The last promoted child; the line itself without children.
constexpr UINT UM_EDITOR_PROMOTE_LINE = 35155;
// lParam: line. The fold's result; -1 when not shown or nothing to fold.
constexpr UINT UM_EDITOR_FOLD_LINE = 35156;
constexpr UINT UM_EDITOR_UNFOLD_LINE = 35157;
// A new LineOutlineInfo with the old shape of every line.
constexpr UINT UM_EDITOR_PROMOTE_ALL = 35158;
// lParam: line. The related line's number; -1 none.
constexpr UINT UM_EDITOR_GET_PARENT_LINE = 35163;
constexpr UINT UM_EDITOR_GET_FIRST_CHILD_LINE = 35164;
constexpr UINT UM_EDITOR_GET_PREV_SIBLING_LINE = 35165;
constexpr UINT UM_EDITOR_GET_NEXT_SIBLING_LINE = 35166;
// lParam: line. Its children-visible flag; 0 none.
constexpr UINT UM_EDITOR_CHILDREN_VISIBLE = 35167;
// lParam: line. 1 when no outline ancestor is folded.
constexpr UINT UM_EDITOR_IS_LINE_VISIBLE = 35168;
// Runs Find Next with the shared search settings. 0.
constexpr UINT UM_EDITOR_FIND_NEXT = 35169;
// lParam: a buffer of MAX_PATH characters. 1 with the path; 0 and an empty
// string without a document or when the path does not fit.
constexpr UINT UM_EDITOR_GET_PATH = 35170;
// lParam: OutlineSpanRequest* with the shape to re-apply. 0.
constexpr UINT UM_EDITOR_RELINK_LINES = 35171;
// lParam: DelimiterMatchRequest*. 1 found, 0 not.
constexpr UINT UM_EDITOR_FIND_MATCHING_DELIMITER = 35176;
// wParam: a description or null; lParam: a command or null, which the view
// then owns. A non-empty description names the open group.
constexpr UINT UM_EDITOR_ADD_UNDO_COMMAND = 35183;
// Runs the line store's consistency walk. 0.
constexpr UINT UM_EDITOR_CHECK_LINES = 35184;
// lParam: line. The level smart indentation gives it; -1 none.
constexpr UINT UM_EDITOR_GET_SMART_INDENT_LEVEL = 35185;
// The document's modified flag; 0 without a document.
constexpr UINT UM_EDITOR_IS_MODIFIED = 35192;
// lParam: ColorStyleRequest*. 1; 0 none.
constexpr UINT UM_EDITOR_GET_SYNTAX_COLOR_STYLE = 35193;
// wParam: line, lParam: CString* out. 1; 0 none.
constexpr UINT UM_EDITOR_GET_CLIENT_DATA = 35195;
// Prints the view. 0.
constexpr UINT UM_EDITOR_PRINT = 35196;
// Whether any shown line has outline children.
constexpr UINT UM_EDITOR_ANY_CHILD_LINES = 35202;

// --- Document and view ------------------------------------------------------------------
// lParam: the new path. 1.
constexpr UINT UM_EDITOR_SET_PATH = 35271;
// wParam: indent width (0 keeps), lParam: tab width (0 or less keeps). 1.
constexpr UINT UM_EDITOR_SET_TAB_WIDTHS = 35274;
// Sets the view's reformat-on-load flag. 0.
constexpr UINT UM_EDITOR_REFORMAT_ON_LOAD = 35281;
// wParam: first column wanted, lParam: line to show at the top. 1.
constexpr UINT UM_EDITOR_SCROLL_TO = 35282;
// lParam: nonzero the first visible line, 0 the first visible column.
constexpr UINT UM_EDITOR_GET_SCROLL_POS = 35283;
// wParam: POINT* out (screen), lParam: TextPosition*. 1.
constexpr UINT UM_EDITOR_SHOW_POPUP_LIST = 35301;
// lParam: StepPositionRequest*: one character on, wrapping around. 1.
constexpr UINT UM_EDITOR_FIND_FIRST = 35303;
// lParam: line. 1 when the view is visible and the line's row is in the text area.
constexpr UINT UM_EDITOR_IS_LINE_ON_SCREEN = 35307;
// lParam: the modified flag to set. 0.
constexpr UINT UM_EDITOR_SET_MODIFIED = 35317;
// wParam: POINT* (client), lParam: TextPosition* out. 1.
constexpr UINT UM_EDITOR_POINT_TO_POSITION = 35318;
// lParam: script path. 0.
constexpr UINT UM_EDITOR_EXPORT_LINES = 35337;
constexpr UINT UM_EDITOR_SHOW_COMPLETION_POPUP = 35339;
// lParam: line. The VARIANT* kept with the line; null none.
constexpr UINT UM_EDITOR_GET_LINE_METADATA = 35342;
// lParam: LineSpanRequest* (value: VARIANT*). 0.
constexpr UINT UM_EDITOR_SET_LINE_METADATA = 35343;
// lParam: LineSpanRequest* (value: flag). 0.
constexpr UINT UM_EDITOR_SET_SYNTAX_COLOR_FLAG = 35344;
constexpr UINT UM_EDITOR_LOCK_FILE = 35354;
constexpr UINT UM_EDITOR_UNLOCK_FILE = 35355;
constexpr UINT UM_EDITOR_ADD_KEYWORD = 35368;
// lParam: flag. 0.
constexpr UINT UM_EDITOR_DEFER_CHARS = 35382;
// lParam: a character typed late. 0. May be posted.
constexpr UINT UM_EDITOR_DEFERRED_CHAR = 35383;
// UM_EDITOR_UPDATE_PREVIEW (may be posted) and UM_EDITOR_SAVE_PREVIEW come from
// the tab container: framework/FrameworkMessageIds.h.
// wParam: virtual key, lParam: Shift flag (low 16 bits), Ctrl flag (high 16 bits). 0.
constexpr UINT UM_EDITOR_KEY_DOWN = 35391;
// wParam: least span in lines, lParam: nonzero folds the new blocks. 0.
constexpr UINT UM_EDITOR_OUTLINE = 35392;
// lParam: TrimRangeRequest*. 0.
constexpr UINT UM_EDITOR_TRIM_LINES = 35397;
// wParam: 1 clear first, 2 repaint and save; lParam: text appended at the end. 0.
constexpr UINT UM_EDITOR_WRITE_TEXT = 35405;
// wParam: the sending view, lParam: the hint object. 0.
constexpr UINT UM_EDITOR_UPDATE = 35415;
// Sets the view's reindent-on-load flag. 0.
constexpr UINT UM_EDITOR_REINDENT_ON_LOAD = 35428;

// --- Records -----------------------------------------------------------------------------

// Get text. An end line of -1 means the last line; characters are clamped
// to their lines.
struct TextRangeRequest {
    int32_t startLine = -1;
    int32_t startChar = 0;
    int32_t endLine = -1;
    int32_t endChar = 0;
    CString text;                       // out: the text, line ends included
    LineOutlineInfo* outline = nullptr; // receives the shape of the copied lines when set
    int32_t filtered = 0;               // nonzero: through the document's tag filters
};

// Delete text.
struct DeleteTextRequest {
    int32_t startLine = 0;
    int32_t startChar = 0;
    int32_t endLine = 0;
    int32_t endChar = 0;
    TCHAR* deletedText = nullptr;              // out: a new[] string, the sender's
    LineOutlineInfo* outline = nullptr;         // in: receives the shape of the deleted lines
    CLinesPromotedList* result = nullptr;       // out: the removed lines that had children
};

// Replace text.
struct ReplaceTextRequest {
    int32_t startLine = 0;
    int32_t startChar = 0;
    int32_t endLine = 0;
    int32_t endChar = 0;
    int32_t newEndLine = 0; // out: where the inserted text ends
    int32_t newEndChar = 0;
    LPCTSTR newText = nullptr;
    TCHAR* replacedText = nullptr;              // out: a new[] string; left as sent for an empty range
    LineOutlineInfo* outline = nullptr;         // in: receives the shape of the removed lines
    CLinesPromotedList* deleteResult = nullptr; // out; left as sent for an empty range
};

// Set colour flag, set metadata: lines first..last, a flag or a VARIANT*.
struct LineSpanRequest {
    int32_t firstLine = 0;
    int32_t lastLine = 0;
    LPARAM value = 0;
};

// Demote (do-not-fold flag) and relink (the shape to re-apply).
struct OutlineSpanRequest {
    int32_t firstLine = 0;
    int32_t lastLine = 0;
    union {
        int32_t doNotFold;
        LineOutlineInfo* outline = nullptr;
    };
};

// Trim: both ends in and out.
struct TrimRangeRequest {
    int32_t startLine = 0;
    int32_t startChar = 0;
    int32_t endLine = 0;
    int32_t endChar = 0;
    LPCTSTR characters = nullptr;
};

// Next word. The string fields are plain pointers, so the record is packed
// to 4 to keep its fields back to back.
#pragma pack(push, 4)
struct NextWordRequest {
    int32_t line = 0;      // in and out
    int32_t startChar = 0; // in: where to look; out: the word's start
    int32_t endChar = 0;   // out: the word's end
    LPCTSTR skipSet = nullptr; // characters passed over before a word, or null
    LPCTSTR stopSet = nullptr; // characters that end a word
    int32_t multiLine = 0;     // nonzero: go on to the following lines
};
#pragma pack(pop)

// The colour element at a position.
struct ColorStyleRequest {
    int32_t line = 0;
    int32_t character = 0;
    int32_t rangeStart = 0; // out
    int32_t rangeEnd = 0;   // out
    CString elementName;    // out
};

// Set indentation.
struct LineIndentRequest {
    int32_t line = 0;
    int32_t level = 0;
    CString oldIndent; // out
};

// Step one character.
struct StepPositionRequest {
    int32_t forward = 1;
    int32_t line = 0; // in and out
    int32_t character = 0;
};

static_assert(offsetof(TextRangeRequest, text) == 16 && offsetof(TextRangeRequest, outline) == 16 + sizeof(CString) &&
              offsetof(TextRangeRequest, filtered) == 24 + sizeof(CString));
static_assert(offsetof(DeleteTextRequest, deletedText) == 16 && offsetof(DeleteTextRequest, result) == 32 &&
              sizeof(DeleteTextRequest) == 40);
static_assert(offsetof(ReplaceTextRequest, newText) == 24 && offsetof(ReplaceTextRequest, deleteResult) == 48 &&
              sizeof(ReplaceTextRequest) == 56);
static_assert(offsetof(LineSpanRequest, value) == 8 && sizeof(LineSpanRequest) == 16);
static_assert(offsetof(OutlineSpanRequest, outline) == 8 && sizeof(OutlineSpanRequest) == 16);
static_assert(offsetof(TrimRangeRequest, characters) == 16 && sizeof(TrimRangeRequest) == 24);
static_assert(offsetof(NextWordRequest, skipSet) == 12 && offsetof(NextWordRequest, multiLine) == 28 &&
              sizeof(NextWordRequest) == 32);
static_assert(offsetof(ColorStyleRequest, elementName) == 16);
static_assert(offsetof(LineIndentRequest, oldIndent) == 8);
static_assert(sizeof(StepPositionRequest) == 12);

// Go to and delimiters
// Matching delimiter: the delimiter at (line, character), or with a line or
// character outside the text the first character of `delimiter` at the
// selection start; out the partner's line, character and end character.
struct DelimiterMatchRequest {
    int32_t line = 0; // in and out
    int32_t character = 0;
    int32_t endChar = 0; // out
    CString delimiter;
};
static_assert(offsetof(DelimiterMatchRequest, delimiter) == 16);
// Go to and delimiters end
