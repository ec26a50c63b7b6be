/*
 * Carries out what scripts ask of one editor window, from text edits and searches to marks, files
 * and the window itself. A call enters through the dispatch table; most members go on to Invoke,
 * which finds the window, runs the row's handler, and gives the row's default answer when the
 * window is gone. Handlers pack arguments into request structures and send them synchronously to
 * the editor or main window, so pointers to locals stay valid for the send. The object's binding
 * is a window handle and a view, with a stored path that serves once the window is gone. Open,
 * Close and Release change that binding and therefore bypass Invoke.
 */
#include "scriptobjects/data/CXEditor.h"

#include "app/shared/CodePages.h"
#include "app/shared/CXPoint.h"
#include "app/shared/CXAssociation.h"
#include "app/shared/CXList.h"
#include "app/shared/CXMap.h"
#include "app/shared/CXToken.h"
#include "app/shared/CXRange.h"
#include "app/shared/CXRect.h"
#include "app/shared/CPropertyValue.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/ScriptEditRequest.h"
#include "editor/search/CBoostRegexInfo.h"
#include "mainframe/MainFrameMessages.h"
#include "app/shared/CXBlock.h"
#include "app/shared/CXBookmark.h"
#include "editor/lines/CBookmark.h"
#include "scriptobjects/data/CXBreakpoint.h"
#include "scriptobjects/data/CXCustomMetaTag.h"
#include "scriptobjects/data/CXFile.h"
#include "scriptobjects/data/CXFindData.h"
#include "scriptobjects/data/CXLines.h"
#include "app/shared/OutputLines.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CView.h"
#include "platform/win/shellapi.h"

#include <filesystem>
#include "platform/base/path.h"
#include "platform/base/utf.h"
#include "platform/com/msxml.h"
#include "platform/com/oleauto.h"
#include "scripting/objects/HostMemberTable.h"

#include <cwctype>
#include <vector>

IMPLEMENT_DYNAMIC(CXEditor, CCmdTarget)

namespace {

// What a member answers when its window has gone (it then sends nothing).
enum class Detached : unsigned char { Empty, MinusOne, False, True, ZeroRange, EmptyText, Zero, SecondArgument };

using EditorHandler = void (*)(CXEditor& editor, HWND window, DispCall& call);

// One member of the Editor: the Host's parameter descriptions, the answer
// without a window, and the handler that runs only while the window exists.
struct EditorMemberRow {
    const char16_t* name;
    HostKind kind;
    // The dispatch table built from the rows uses just one fact from each description: whether the
    // parameter may be left out.
    std::vector<HostParam> params;
    // The type declared to the dispatch table. Members declared VT_VARIANT can leave the result
    // unset, which is how many of them report that there was nothing to answer.
    VARTYPE result;
    // Chosen per member so that a script still running after the window closed gets a harmless
    // value of the expected kind, such as -1 for a line count or true for unlock.
    Detached detached;
    EditorHandler handler;
};

// Builds the member's name for error texts: the row "insert" gives "Editor.insert()".
std::u16string CallName(const DispCall& call, const EditorMemberRow& row)
{
    (void)call;
    return u"Editor." + std::u16string(row.name) + u"()";
}

// Omitted optional arguments arrive as VT_ERROR, and an empty variant counts the same. A reference
// to another variant is followed, so a by-reference empty value also counts. VT_NULL does not: it
// goes on to the conversion.
bool NoValue(const VARIANT& v)
{
    return V_VT(&v) == VT_EMPTY || V_VT(&v) == VT_ERROR ||
           (V_VT(&v) == (VT_VARIANT | VT_BYREF) && v.pvarVal && NoValue(*v.pvarVal));
}

// Lets handlers ask for an argument by position without checking the count: past the end they get
// a shared empty variant. One by-reference level is unwrapped here. The result refers into the
// call, so it must not outlive it.
const VARIANT& Arg(const DispCall& call, UINT i)
{
    static const VARIANT empty{};
    if (i >= call.ArgCount()) return empty;
    const VARIANT& v = call.Arg(i);
    if (V_VT(&v) == (VT_VARIANT | VT_BYREF) && v.pvarVal) return *v.pvarVal;
    return v;
}

// The row of the member now running on this thread, set by Invoke and read by RequiredInt, TextArg
// and Trim to name the member in errors. It is per thread because several threads can run members
// at once. Table entries that bypass Invoke must not use those helpers, since the pointer may be
// null there.
thread_local const EditorMemberRow* t_row = nullptr;

// A required integer: error 1000 naming the parameter and the member.
long RequiredInt(const DispCall& call, UINT i)
{
    // Most calls pass plain integers: no names are built for them.
    const VARIANT& v = Arg(call, i);
    if (V_VT(&v) == VT_I4) return v.lVal;
    if (V_VT(&v) == VT_I2) return v.iVal;
    // Parameters are numbered from 1 in messages: index 0 gives "1", index 2 gives "3". Adding to
    // the character works for single digits, that is for indexes 0 to 8.
    return GetIntParam(v, std::u16string(1, char16_t(u'1' + i)), CallName(call, *t_row));
}

long OptionalInt(const DispCall& call, UINT i, long fallback)
{
    const VARIANT& v = Arg(call, i);
    return NoValue(v) ? fallback : VariantToInt(v, fallback);
}

// Gives a borrowed pointer: the argument keeps the reference, so callers do not release it. Null
// sends callers to their other argument form or makes them give up.
CXRange* RangeArg(const DispCall& call, UINT i)
{
    return static_cast<CXRange*>(VariantToObject(Arg(call, i), RUNTIME_CLASS(CXRange)));
}

void ReturnRange(DispCall& call, TextPosition start, TextPosition end)
{
    // Positions go into the Range exactly as given, without sorting. The new object starts with
    // its creator's reference, and dropping that below leaves the call's result as its owner.
    auto* range = new CXRange(start.line, start.character, end.line, end.character);
    call.Return(range->GetIDispatch(FALSE)); // the result's own reference
    range->ExternalRelease();
}

// A range from a Range argument at `first`, or from the start line
// (required), start character (0), end line (the start line) and end
// character (32000, the end of the line).
void RangeArgs(const DispCall& call, UINT first, TextPosition& start, TextPosition& end)
{
    // A Range takes the place of all four numbers, so arguments after it are not read.
    if (CXRange* range = RangeArg(call, first)) {
        start = {int(range->m_nStartLine), int(range->m_nStartChar)};
        end = {int(range->m_nEndLine), int(range->m_nEndChar)};
        return;
    }
    start.line = RequiredInt(call, first);
    start.character = OptionalInt(call, first + 1, 0);
    // With one argument, copy(5) covers 5:0 to 5:32000. With copy(5, 2, 7) the end line is 7 and
    // the end character again 32000.
    end.line = OptionalInt(call, first + 2, start.line);
    end.character = OptionalInt(call, first + 3, 32000);
}

// The whole text of another editor's window; empty when it has none.
CString WholeText(HWND window)
{
    if (!window) return CString();
    const LRESULT count = ::SendMessage(window, UM_EDITOR_GET_LINE_COUNT, 0, 0);
    if (count <= 0) return CString();
    TextRangeRequest request;
    request.startLine = 0;
    request.startChar = 0;
    request.endLine = static_cast<int>(count - 1);
    request.endChar = 2147483647;
    LineOutlineInfo outline;
    request.outline = &outline;
    if (!::SendMessage(window, UM_EDITOR_GET_TEXT, 0, reinterpret_cast<LPARAM>(&request))) return CString();
    return request.text;
}

// The text argument of an edit: any value that converts to a string, or
// another Editor object, which stands for its whole text.
CString TextArg(const DispCall& call, UINT i)
{
    VARIANT out;
    VariantInit(&out);
    const VARIANT& v = Arg(call, i);
    // Objects that are not Editors fall through to the string conversion below, where their own
    // default value decides whether they can serve as text.
    if (V_VT(&v) == VT_DISPATCH && v.pdispVal) {
        if (auto* other = dynamic_cast<CXEditor*>(CCmdTarget::FromIDispatch(v.pdispVal))) {
            // An editor cannot be the source of its own edit. The owner of the call is compared by
            // object, so two Editor objects are told apart even when both name the same file.
            if (other == vesk::afx::DispOwner(call))
                throw DispatchException(1000, u"Cannot use this Editor as data for this Editor in call to " +
                                                  CallName(call, *t_row));
            return WholeText(other->Window());
        }
    }
    // The conversion writes to a separate variant, which leaves the script's argument untouched
    // despite the cast. The number 12 becomes "12". A missing argument is an error here, unlike in
    // OptionalText.
    if (NoValue(v) || FAILED(VariantChangeType(&out, const_cast<VARIANT*>(&v), 0, VT_BSTR)))
        throw DispatchException(1000, u"Invalid parameter " + std::u16string(1, char16_t(u'1' + i)) +
                                          u" in call to " + CallName(call, *t_row));
    CString text(out.bstrVal ? out.bstrVal : u"");
    VariantClear(&out);
    return text;
}

// Raised by Edit when the editor reports that the document refuses changes, so the members that
// edit text all give the same message.
[[noreturn]] void CannotModify()
{
    throw DispatchException(1000, u"Cannot modifiy a file that is not enabled for editing. See the context menu.");
}

// --- Members ----------------------------------------------------------------------------------

void GetLineCount(CXEditor&, HWND window, DispCall& call)
{
    call.Return(static_cast<LONG>(::SendMessage(window, UM_EDITOR_GET_LINE_COUNT, 0, 0)));
}

void GetLineLength(CXEditor&, HWND window, DispCall& call)
{
    const long line = RequiredInt(call, 0);
    const LRESULT length = ::SendMessage(window, UM_EDITOR_GET_LINE_LENGTH, 0, line);
    // A negative length means the editor has no such line. The result is then left unset, so a
    // script can tell a missing line from an empty one, which answers 0.
    if (length >= 0) call.Return(static_cast<LONG>(length));
}

void GetSelection(CXEditor&, HWND window, DispCall& call)
{
    // The anchor becomes the Range's start and the caret its end without sorting, so passing the
    // Range back to select restores the same direction.
    TextPosition anchor, caret;
    ::SendMessage(window, UM_EDITOR_GET_SELECTION, reinterpret_cast<WPARAM>(&anchor),
                  reinterpret_cast<LPARAM>(&caret));
    ReturnRange(call, anchor, caret);
}

void Select(CXEditor&, HWND window, DispCall& call)
{
    TextPosition anchor, caret;
    if (CXRange* range = RangeArg(call, 0)) {
        anchor = {int(range->m_nStartLine), int(range->m_nStartChar)};
        caret = {int(range->m_nEndLine), int(range->m_nEndChar)};
    } else {
        anchor = {int(RequiredInt(call, 0)), int(RequiredInt(call, 1))};
        // The caret defaults to the anchor: select(3, 4) gives an empty selection at 3:4, and
        // select(3, 4, 6) runs from 3:4 to 6:4.
        caret = {int(OptionalInt(call, 2, anchor.line)), int(OptionalInt(call, 3, anchor.character))};
    }
    call.Return(::SendMessage(window, UM_EDITOR_SET_SELECTION, reinterpret_cast<WPARAM>(&anchor),
                              reinterpret_cast<LPARAM>(&caret)) != 0);
}

void Copy(CXEditor&, HWND window, DispCall& call)
{
    // An impossible range answers empty text and raises no error. Both line numbers are checked
    // before or along with the send, so negative ones do not reach the editor.
    TextPosition start, end;
    RangeArgs(call, 0, start, end);
    TextRangeRequest request;
    request.startLine = start.line;
    request.startChar = start.character;
    // -1 would mean "the last line" to the editor: a script's -1 is a line that does not exist.
    if (end.line < 0) return call.Return(u"");
    request.endLine = end.line;
    request.endChar = end.character;
    // Text only: the lines' outline shape is not asked for.
    if (start.line < 0 || !::SendMessage(window, UM_EDITOR_GET_TEXT, 0, reinterpret_cast<LPARAM>(&request)))
        return call.Return(u"");
    call.Return(request.text.View());
}

// Sends one edit; raises the refusal the member gives.
bool Edit(HWND window, ScriptEditRequest& request)
{
    // A refusal because of read-only state becomes an exception here. Other failures come back as
    // false, and each caller decides whether that is an error, a false result or nothing at all.
    if (::SendMessage(window, UM_EDITOR_SCRIPT_EDIT, 0, reinterpret_cast<LPARAM>(&request))) return true;
    if (request.readOnly) CannotModify();
    return false;
}

void Insert(CXEditor&, HWND window, DispCall& call)
{
    ScriptEditRequest request;
    request.kind = ScriptEditRequest::Insert;
    request.start = {int(RequiredInt(call, 0)), int(RequiredInt(call, 1))};
    // The request holds a pointer to this string, so the local has to live until Edit returns.
    // Converting it before the send also means that a bad argument raises its error with the
    // document unchanged.
    const CString text = TextArg(call, 2);
    request.text = &text;
    if (!Edit(window, request)) throw DispatchException(1000, u"Insert operation failed");
    // The editor writes newEnd while it performs the edit. The returned Range therefore covers the
    // inserted text even where it spans several lines.
    ReturnRange(call, request.start, request.newEnd);
}

// The range of a FindData argument at `i`: its last match. False when the
// argument is no FindData; `data` then stays null.
bool FindDataRange(const DispCall& call, UINT i, CXFindData*& data, TextPosition& start, TextPosition& end)
{
    // The pointer is borrowed from the argument. Callers keep it to move the search position after
    // the edit, so later searches with the same object go on from the right place.
    data = CXFindData::FromVariant(Arg(call, i));
    if (!data) return false;
    start = data->matchStart;
    end = data->matchEnd;
    return true;
}

void Replace(CXEditor&, HWND window, DispCall& call)
{
    ScriptEditRequest request;
    request.kind = ScriptEditRequest::Replace;
    const CString text = TextArg(call, 0);
    request.text = &text;
    CXFindData* data = nullptr;
    if (FindDataRange(call, 1, data, request.start, request.end)) {
        // Leaves the result unset and the document untouched, so a loop of find and replace ends
        // without an error.
        if (!data->found) return; // nothing matched: nothing to replace
    } else {
        // The text is argument 0, so the range starts at argument 1, either as a Range or as up to
        // four numbers.
        RangeArgs(call, 1, request.start, request.end);
    }
    if (!Edit(window, request)) throw DispatchException(1000, u"Replace operation failed");
    // Without this the stored position would still refer to the old text. Replacing "ab" at 2:4
    // with "abcd" puts the next start at 2:8, so the replacement itself is not searched again.
    if (data) {
        // The next search starts after the new text.
        data->startLineIndex = request.newEnd.line;
        data->startCharIndex = request.newEnd.character;
    }
    ReturnRange(call, request.start, request.newEnd);
}

void Remove(CXEditor&, HWND window, DispCall& call)
{
    ScriptEditRequest request;
    request.kind = ScriptEditRequest::Remove;
    CXFindData* data = nullptr;
    if (FindDataRange(call, 0, data, request.start, request.end)) {
        if (!data->found) return call.Return(false);
    } else {
        RangeArgs(call, 0, request.start, request.end);
    }
    // An empty or backward range is answered with false before anything is sent, even when the
    // document is read-only, so no exception comes from it.
    if (!TextPosIsBefore(request.start, request.end)) return call.Return(false);
    const bool removed = Edit(window, request);
    if (removed && data) {
        // The removed text is gone, so what followed it now begins at the old start. The search
        // goes on from there and skips nothing.
        data->startLineIndex = request.start.line;
        data->startCharIndex = request.start.character;
    }
    call.Return(removed);
}

// A flag argument: missing, empty or not convertible gives the fallback.
bool OptionalBool(const DispCall& call, UINT i, bool fallback)
{
    // Follows Automation's conversion rules, so a number other than 0 counts as true. A converted
    // boolean owns no memory, which is why no clear is needed.
    const VARIANT& v = Arg(call, i);
    if (NoValue(v)) return fallback;
    VARIANT out;
    VariantInit(&out);
    if (FAILED(VariantChangeType(&out, const_cast<VARIANT*>(&v), 0, VT_BOOL))) return fallback;
    return out.boolVal != VARIANT_FALSE;
}

// A string argument: missing or empty gives the fallback.
CString OptionalText(const DispCall& call, UINT i, const CString& fallback)
{
    // Unlike TextArg, this raises no error and gives Editor objects no special meaning. An empty
    // string that was really passed is returned as empty and does not bring in the fallback.
    const VARIANT& v = Arg(call, i);
    if (NoValue(v)) return fallback;
    VARIANT out;
    VariantInit(&out);
    if (FAILED(VariantChangeType(&out, const_cast<VARIANT*>(&v), 0, VT_BSTR))) return fallback;
    CString text(out.bstrVal ? out.bstrVal : u"");
    VariantClear(&out);
    return text;
}

// The text of one line (characters 0 to 32000), or false when it does not exist.
bool LineText(HWND window, long line, CString& text)
{
    // A negative line has to stop here, because the editor takes an end line of -1 as its last
    // line.
    if (line < 0) return false;
    TextRangeRequest request;
    request.startLine = line;
    request.startChar = 0;
    request.endLine = line;
    request.endChar = 32000;
    if (!::SendMessage(window, UM_EDITOR_GET_TEXT, 0, reinterpret_cast<LPARAM>(&request))) return false;
    text = request.text;
    return true;
}

// --- Searches ---------------------------------------------------------------------------------

std::u16string TextOfArg(const DispCall& call, UINT i)
{
    std::u16string text;
    return StringFromOptionalVariant(Arg(call, i), u"", text);
}

// Hands a FindData back to the script.
void ReturnFindData(DispCall& call, CXFindData* data)
{
    call.Return(data->GetIDispatch(FALSE)); // the result's own reference
    data->ExternalRelease();
}

// After a match: the next search starts at its end (forward) or its start.
// An empty match cannot be the next start: the position moves one character
// on, and a position that cannot move ends the search.
void MoveAfterMatch(HWND window, CXFindData& data)
{
    // A forward match from 2:3 to 2:6 puts the next start at 2:6; searching upward puts it at 2:3.
    // Either way the same match is not found twice.
    const TextPosition next = data.searchDown ? data.matchEnd : data.matchStart;
    data.startLineIndex = next.line;
    data.startCharIndex = next.character;
    if (!TextPosIsEqual(data.matchStart, data.matchEnd)) return;
    // An empty match at 2:3 would be found again at 2:3 for ever. The editor does the stepping
    // because it knows where lines end, so a step may lead to another line.
    StepPositionRequest step{data.searchDown ? 1 : 0, next.line, next.character};
    // At the edge of the text the step is refused or leaves the position as it was. Clearing found
    // tells the script's loop to stop.
    if (!::SendMessage(window, UM_EDITOR_FIND_FIRST, 0, reinterpret_cast<LPARAM>(&step)) ||
        (step.line == next.line && step.character == next.character)) {
        data.found = FALSE;
        return;
    }
    data.startLineIndex = step.line;
    data.startCharIndex = step.character;
}

// One search; the match into `data` (found set) and true when there is one.
bool RunSearch(HWND window, CXFindData& data, const CString& replacement)
{
    const std::shared_ptr<CRegexInfo> regex = data.Regex(); // held for the whole search
    FindRequest request;
    // Start and end both go in as the search position. On success the editor overwrites them with
    // the match, and the lines below read them back.
    request.startLine = request.endLine = static_cast<int32_t>(data.startLineIndex);
    request.startChar = request.endChar = static_cast<int32_t>(data.startCharIndex);
    request.forward = data.searchDown ? 1 : 0;
    request.matchCase = data.caseSensitive ? 1 : 0;
    request.wholeWord = data.wholeWord ? 1 : 0;
    // The request carries a bare pointer. The shared pointer above keeps the expression alive even
    // if the FindData is given another one meanwhile.
    request.regex = regex.get();
    request.key = data.key.GetString();
    request.replacement = replacement;
    // On failure the stored position and the last match stay as they were. FindNext therefore
    // clears found beforehand, since this function sets it just on success.
    if (!::SendMessage(window, UM_EDITOR_FIND, 0, reinterpret_cast<LPARAM>(&request))) return false;
    data.matchStart = {request.startLine, request.startChar};
    data.matchEnd = {request.endLine, request.endChar};
    // Set before MoveAfterMatch, which may take it back when an empty match leaves no further
    // place to search.
    data.found = TRUE;
    // The replacement went in as the script wrote it and is read back after the search, so
    // whatever the editor made of it for this match is what the script sees.
    data.replaceValue = request.replacement;
    MoveAfterMatch(window, data);
    return true;
}

// Serves both findFirst forms, which differ by one argument in the middle. With whole-word,
// arguments 3 to 7 are forward, match case, whole word, regex, replacement; without it, regex is
// argument 5 and replacement argument 6.
void FindFirstWith(HWND window, DispCall& call, bool takesWholeWord)
{
    const CString key(TextOfArg(call, 0).c_str());
    if (key.IsEmpty()) throw DispatchException(1000, u"Search key must not be empty in Editor.findFirstEx()");
    const long line = GetIntParam(Arg(call, 1), u"2", u"Editor.findFirst()");
    const long character = GetIntParam(Arg(call, 2), u"3", u"Editor.findFirst()");
    UINT at = 3;
    const bool forward = OptionalBool(call, at++, true);
    const bool matchCase = OptionalBool(call, at++, true);
    const bool wholeWord = takesWholeWord ? OptionalBool(call, at++, false) : false;
    const bool isRegex = OptionalBool(call, at++, false);
    const CString replacement(TextOfArg(call, at).c_str());
    std::shared_ptr<CRegexInfo> regex;
    if (isRegex) {
        // The expression is compiled before the FindData exists, so an invalid one can raise its
        // error without leaving an object behind. The FindData then keeps it, and later searches
        // need not compile it again.
        regex.reset(CreateBoostRegexInfo(key, matchCase, wholeWord));
        if (!regex) throw DispatchException(1000, u"Invalid regular expression in Editor.findFirst()");
    }
    auto* data = new CXFindData;
    data->key = key;
    data->startLineIndex = line;
    data->startCharIndex = character;
    data->searchDown = forward;
    data->caseSensitive = matchCase;
    data->wholeWord = wholeWord;
    data->replaceWith = replacement;
    data->SetRegex(std::move(regex));
    // Without a match the new object is dropped and the result stays unset, so a script tests the
    // returned value itself and needs no look at found.
    if (!RunSearch(window, *data, replacement)) {
        data->ExternalRelease();
        return;
    }
    ReturnFindData(call, data);
}

void FindFirst(CXEditor&, HWND window, DispCall& call) { FindFirstWith(window, call, false); }

void FindFirstEx(CXEditor&, HWND window, DispCall& call) { FindFirstWith(window, call, true); }

void FindNext(CXEditor&, HWND window, DispCall& call)
{
    // The search state lives in the script's FindData object and not in the editor, so several
    // searches can run through one document side by side.
    CXFindData* data = CXFindData::FromVariant(Arg(call, 0));
    if (!data) {
        // Anything else: the editor's own Find Next with the user's settings.
        ::SendMessage(window, UM_EDITOR_FIND_NEXT, 0, 0);
        return call.Return(false);
    }
    // RunSearch does not reset this flag on failure, so it is cleared first. Otherwise a script
    // would see the previous match as still valid.
    data->found = FALSE;
    // The pattern as the script gave it is used again each time. Taking replaceValue instead would
    // feed one match's result into the next.
    const CString replacement = data->replaceWith;
    call.Return(RunSearch(window, *data, replacement));
}

void GetNextWord(CXEditor&, HWND window, DispCall& call)
{
    auto* data = static_cast<CXFindData*>(
        GetObjectParam(Arg(call, 0), u"1", u"Editor.getNextWord()", RUNTIME_CLASS(CXFindData)));
    const LRESULT lines = ::SendMessage(window, UM_EDITOR_GET_LINE_COUNT, 0, 0);
    // Words are read forward from an existing line. In other cases the member returns before
    // clearing found, so the FindData is left exactly as the script passed it.
    if (!data->searchDown || data->startLineIndex < 0 || data->startLineIndex >= lines) return;
    data->found = FALSE;
    CString leading(TextOfArg(call, 1).c_str());
    CString trailing(TextOfArg(call, 2).c_str());
    // An empty set falls back to tab and space, for the characters to skip before a word and for
    // those that end it alike.
    if (leading.IsEmpty()) leading = u"\t ";
    if (trailing.IsEmpty()) trailing = u"\t ";
    NextWordRequest request;
    request.line = static_cast<int32_t>(data->startLineIndex);
    // A negative character starts at the beginning of the line. The line was checked above, but
    // the character was not.
    request.startChar = static_cast<int32_t>(std::max(0L, data->startCharIndex));
    request.skipSet = leading.GetString();
    request.stopSet = trailing.GetString();
    request.multiLine = OptionalBool(call, 3, false) ? 1 : 0;
    CString word;
    if (!::SendMessage(window, UM_EDITOR_GET_NEXT_WORD, reinterpret_cast<WPARAM>(&word),
                       reinterpret_cast<LPARAM>(&request)))
        return;
    // A word lies on one line, though with the multi-line flag that line may come after the one
    // asked for. The editor writes the line it used back into the request.
    data->matchStart = {request.line, request.startChar};
    data->matchEnd = {request.line, request.endChar};
    // The next call goes on behind this word, so repeated calls with the same FindData walk
    // through the text.
    data->startLineIndex = request.line;
    data->startCharIndex = request.endChar;
    data->found = TRUE;
    call.Return(word.View());
}

void FindMatchingDelimiter(CXEditor&, HWND window, DispCall& call)
{
    DelimiterMatchRequest request;
    // A Range names the delimiter by its place: start line, start character and end character. Its
    // end line is not used, so the delimiter has to lie on one line.
    if (CXRange* range = RangeArg(call, 0)) {
        request.line = static_cast<int32_t>(range->m_nStartLine);
        request.character = static_cast<int32_t>(range->m_nStartChar);
        request.endChar = static_cast<int32_t>(range->m_nEndChar);
    } else {
        request.delimiter = TextOfArg(call, 0).c_str();
        if (request.delimiter.IsEmpty()) return;
        // The script named a delimiter but no place, so all three positions go in as -1. The
        // editor writes the match's place over them.
        request.line = request.character = request.endChar = -1;
    }
    if (!::SendMessage(window, UM_EDITOR_FIND_MATCHING_DELIMITER, 0, reinterpret_cast<LPARAM>(&request))) return;
    ReturnRange(call, {request.line, request.character}, {request.line, request.endChar});
}

void ShowSelection(CXEditor&, HWND window, DispCall& call)
{
    const bool show = OptionalBool(call, 0, true);
    ::SendMessage(window, UM_EDITOR_SHOW_SELECTION, 0, show ? 1 : 0);
    call.Return(show);
}

void GetIndentLevel(CXEditor&, HWND window, DispCall& call)
{
    const long line = RequiredInt(call, 0);
    // The line goes to the editor unchecked, and its answer is passed on as it is.
    call.Return(static_cast<LONG>(::SendMessage(window, UM_EDITOR_GET_INDENT_LEVEL, 0, line)));
}

void GetCharIndentIndex(CXEditor&, HWND window, DispCall& call)
{
    CString text;
    LONG count = 0;
    // Counts characters and not columns: a line that starts with a tab and two spaces gives 3. A
    // missing argument becomes line -1, which LineText refuses, so the answer is 0.
    if (LineText(window, OptionalInt(call, 0, -1), text))
        while (count < text.GetLength() && std::iswspace(static_cast<wint_t>(text[count]))) ++count;
    call.Return(count);
}

void GetScrollPosition(CXEditor&, HWND window, DispCall& call)
{
    call.Return(static_cast<LONG>(::SendMessage(window, UM_EDITOR_GET_SCROLL_POS, 0, OptionalBool(call, 0, true) ? 1 : 0)));
}

void LineVisible(CXEditor&, HWND window, DispCall& call)
{
    const long line = OptionalInt(call, 0, -1);
    // Negative lines, including the default -1 for a missing argument, answer false without asking
    // the editor.
    call.Return(line >= 0 && ::SendMessage(window, UM_EDITOR_IS_LINE_ON_SCREEN, 0, line) != 0);
}

void RemoveAll(CXEditor&, HWND window, DispCall&)
{
    ScriptEditRequest request;
    request.kind = ScriptEditRequest::RemoveAll;
    // The outcome is not reported to the script, but a read-only document still raises the
    // exception inside Edit.
    Edit(window, request);
}

void Append(CXEditor&, HWND window, DispCall& call)
{
    const CString text = TextArg(call, 0);
    if (text.IsEmpty()) return; // nothing changes, no undo step
    ScriptEditRequest request;
    request.kind = ScriptEditRequest::Append;
    request.text = &text;
    if (!Edit(window, request)) throw DispatchException(1000, u"Append operation failed");
    // Nothing set a start position for this kind of edit. The Range takes both ends from the
    // request as the editor left it.
    ReturnRange(call, request.start, request.newEnd);
}

void Update(CXEditor&, HWND window, DispCall& call)
{
    // A name renames the undo step that collects this script call's edits.
    const CString name = OptionalText(call, 0, CString());
    if (!name.IsEmpty())
        ::SendMessage(window, UM_EDITOR_ADD_UNDO_COMMAND, reinterpret_cast<WPARAM>(name.GetString()), 0);
    // Pumping lets waiting messages run, and one of them may close this window. Invoke checks for
    // that after the handler returns.
    if (OptionalBool(call, 1, true)) PumpMessagesOnUiThread();
}

void GetLastCommandName(CXEditor&, HWND window, DispCall& call)
{
    CString name;
    ::SendMessage(window, UM_EDITOR_GET_LAST_COMMAND_NAME, 0, reinterpret_cast<LPARAM>(&name));
    call.Return(name.View());
}

void InsertKeyDown(CXEditor&, HWND window, DispCall& call)
{
    // The key code is passed on as a number. Shift goes in the low word and Ctrl in the high word
    // of the message's second parameter, so both together give 0x00010001.
    const long key = RequiredInt(call, 0);
    const bool shift = OptionalBool(call, 1, false);
    const bool ctrl = OptionalBool(call, 2, false);
    ::SendMessage(window, UM_EDITOR_KEY_DOWN, static_cast<WPARAM>(key), MAKELPARAM(shift ? 1 : 0, ctrl ? 1 : 0));
    call.Return(true);
}

void IsModified(CXEditor&, HWND window, DispCall& call)
{
    call.Return(::SendMessage(window, UM_EDITOR_IS_MODIFIED, 0, 0) != 0);
}

void Save(CXEditor& editor, HWND, DispCall&)
{
    // The main window saves unless the file is read-only.
    SendToMainFrame(UM_SAVE_DOCUMENT, 0, reinterpret_cast<LPARAM>(editor.View()));
}

void SetActive(CXEditor& editor, HWND window, DispCall& call)
{
    const CString name = OptionalText(call, 0, CString());
    // An empty name would ask for an undo step without a title, so the message is sent just when
    // the script gave one. Update treats its first argument in the same way.
    if (!name.IsEmpty())
        ::SendMessage(window, UM_EDITOR_ADD_UNDO_COMMAND, reinterpret_cast<WPARAM>(name.GetString()), 0);
    SendToMainFrame(UM_ACTIVATE_EDITOR, 0, reinterpret_cast<LPARAM>(editor.View()));
    // Messages caused by the activation are handled before the script goes on, so its next line
    // meets the window in its new state.
    PumpMessagesOnUiThread();
    call.Return(true);
}

void EnableEdit(CXEditor&, HWND window, DispCall& call)
{
    // The first parameter 1 means "change"; the isReadOnly property sends the same message with 0
    // to ask without changing. The answer is the state before the change, and a negative one
    // leaves the result unset.
    const LRESULT before = ::SendMessage(window, UM_EDITOR_SCRIPT_EDITABLE, 1, OptionalBool(call, 0, true) ? 1 : 0);
    if (before >= 0) call.Return(before != 0);
}

void Trim(CXEditor&, HWND window, DispCall& call)
{
    // The Range is changed in place and the member returns nothing. A script that still needs the
    // untrimmed range has to copy it first.
    auto* range = static_cast<CXRange*>(GetObjectParam(Arg(call, 0), u"1", CallName(call, *t_row), RUNTIME_CLASS(CXRange)));
    // Space and tab are trimmed unless the script names other characters. The request points into
    // this string, so it has to outlive the send below.
    const CString characters = OptionalText(call, 1, CString(u" \t"));
    TrimRangeRequest request;
    request.startLine = static_cast<int32_t>(range->m_nStartLine);
    request.startChar = static_cast<int32_t>(range->m_nStartChar);
    request.endLine = static_cast<int32_t>(range->m_nEndLine);
    request.endChar = static_cast<int32_t>(range->m_nEndChar);
    request.characters = characters.GetString();
    ::SendMessage(window, UM_EDITOR_TRIM_LINES, 0, reinterpret_cast<LPARAM>(&request));
    range->m_nStartLine = request.startLine;
    range->m_nStartChar = request.startChar;
    range->m_nEndLine = request.endLine;
    range->m_nEndChar = request.endChar;
}

void ScrollTo(CXEditor&, HWND window, DispCall& call)
{
    long column = 0;
    long line = 0;
    // A Point gives the column as X and the line as Y. A plain number is a line with column 0, and
    // no argument at all scrolls to the top.
    if (CXPoint* point = CXPoint::FromVariant(Arg(call, 0))) {
        column = point->GetX();
        line = point->GetY();
    } else {
        line = OptionalInt(call, 0, 0);
    }
    ::SendMessage(window, UM_EDITOR_SCROLL_TO, static_cast<WPARAM>(column), line);
}

void GetClientData(CXEditor&, HWND window, DispCall& call)
{
    const long line = OptionalInt(call, 0, -1);
    CString data;
    // The result stays unset when the line is negative or the editor has no data for it, so empty
    // data and no data remain distinct.
    if (line >= 0 && ::SendMessage(window, UM_EDITOR_GET_CLIENT_DATA, static_cast<WPARAM>(line),
                                   reinterpret_cast<LPARAM>(&data)))
        call.Return(data.View());
}

void ReformatOnLoad(CXEditor&, HWND window, DispCall&) { ::SendMessage(window, UM_EDITOR_REFORMAT_ON_LOAD, 0, 0); }

void ReindentOnLoad(CXEditor&, HWND window, DispCall&) { ::SendMessage(window, UM_EDITOR_REINDENT_ON_LOAD, 0, 0); }

// Members kept for scripts written for them: they do nothing.
void DoNothing(CXEditor&, HWND, DispCall& call) { call.Return(false); }

void Unlock(CXEditor&, HWND window, DispCall& call)
{
    call.Return(::SendMessage(window, UM_EDITOR_UNLOCK_FILE, 0, 0) != 0);
}

// One setting of the document or the view; false without a document.
bool DocumentValue(HWND window, ScriptDocumentValue& request)
{
    return window && ::SendMessage(window, UM_EDITOR_SCRIPT_DOCUMENT_VALUE, 0, reinterpret_cast<LPARAM>(&request));
}

// --- File and window ---------------------------------------------------------------------------

void Lock(CXEditor&, HWND window, DispCall& call)
{
    call.Return(::SendMessage(window, UM_EDITOR_LOCK_FILE, 0, 0) != 0);
}

// True for an existing path that is not a folder. An empty or missing path has no attributes and
// so gives false.
bool IsFile(const CString& path)
{
    const DWORD attributes = ::GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether a file other than `current` has exactly the name `name`: where
// the file system tells case apart, a change of case may meet one.
bool AnotherFileNamed(const CString& name, const CString& current)
{
    // The error code form keeps file system errors from throwing. If the comparison itself fails,
    // equivalent answers false and the name counts as another file, so in doubt Rename refuses and
    // does not overwrite.
    std::error_code error;
    const std::filesystem::path wanted(vesk::NativePathNoResolve(std::u16string(name.View())));
    const std::filesystem::path own(vesk::NativePathNoResolve(std::u16string(current.View())));
    return std::filesystem::exists(wanted, error) && !std::filesystem::equivalent(wanted, own, error);
}

// Sends a file to the trash; true when it went.
bool Trash(const CString& path)
{
    // The shell reads a list of paths ended by a second null character. The string supplies one
    // null itself, so one more is appended.
    std::u16string from(path.View());
    from.push_back(0);
    SHFILEOPSTRUCT op{};
    op.hwnd = GetMainFrameWindow();
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // The undo flag is what sends the file to the recycle bin and keeps it from being deleted
    // outright. The others suppress questions and progress windows, since a script is running.
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_RENAMEONCOLLISION | FOF_SILENT;
    return SHFileOperation(&op) == 0;
}

// Has three ways to succeed: the same name, a change of case, or a new name through the main
// window. Failures are written to the output window and answered with false. After the unlock
// below, each path has to reach the relock at the end.
void Rename(CXEditor& editor, HWND window, DispCall& call)
{
    const CString name = CXFile::PathFromVariant(Arg(call, 0));
    // Checked before the unlock, so a call without a usable name leaves the file lock alone.
    if (name.IsEmpty()) return call.Return(false);
    // The document lets go of its file while it moves.
    const bool wasLocked = ::SendMessage(window, UM_EDITOR_UNLOCK_FILE, 0, 0) != 0;
    const CString current = editor.GetPathName();
    bool renamed = false;
    auto exists = [&] {
        WriteOutput(u"Error: Cannot rename \"" + current + u"\" to \"" + name + u"\" because it already exists\r\n");
    };
    // An unsaved document has no file to move, so it is refused before the names are compared.
    if (!IsFile(current)) {
        WriteOutput(u"Error: Cannot rename a file that does not exist\r\n");
    } else if (name.CompareNoCase(current) == 0) {
        // A change of case only. Where names differ by case, another file
        // may have the new name: it is never overwritten.
        if (name != current && AnotherFileNamed(name, current)) {
            exists();
        } else {
            // An identical name counts as success without touching the disk. A case change is a
            // plain move, after which the document is told its new path, as nothing else would
            // update it.
            renamed = name == current || ::MoveFile(current, name);
            if (renamed) ::SendMessage(window, UM_EDITOR_SET_PATH, 0, reinterpret_cast<LPARAM>(name.GetString()));
        }
    } else if (!IsFile(name) && ::GetFileAttributes(name) == INVALID_FILE_ATTRIBUTES) {
        renamed = SendToMainFrame(UM_RENAME_DOCUMENT, reinterpret_cast<WPARAM>(name.GetString()),
                                  reinterpret_cast<LPARAM>(editor.View())) != 0;
        // The document lives under the new name now; an old file left behind goes to the trash.
        if (renamed && IsFile(current) && AnotherFileNamed(current, name)) renamed = Trash(current);
    } else {
        exists();
    }
    // The lock is restored whether or not the rename worked, and just when the document held it on
    // entry.
    if (wasLocked) ::SendMessage(window, UM_EDITOR_LOCK_FILE, 0, 0);
    call.Return(renamed);
}


// --- Marks ------------------------------------------------------------------------------------

// The view's document as the main window's mark requests name it; null without one.
LPARAM DocumentOf(HWND window)
{
    // No particular setting is asked for: the request is sent for the document pointer that the
    // editor fills in beside the value. A 0 result makes AddMark free the mark it was given.
    ScriptDocumentValue request;
    return DocumentValue(window, request) ? reinterpret_cast<LPARAM>(request.document) : 0;
}

// Hands a new mark to the document, which takes it over; freed here when
// nobody could take it.
void AddMark(LPARAM document, CBookmark* mark)
{
    // The mark was allocated by the caller and is owned here. It passes to the main window with
    // the message, so callers must not touch it after this call.
    if (!document || !GetMainFrameWindow()) {
        delete mark;
        return;
    }
    SendToMainFrame(UM_ADD_BOOKMARK, static_cast<WPARAM>(document), reinterpret_cast<LPARAM>(mark));
}

void ReturnObject(DispCall& call, DispatchObject* object)
{
    // The counterpart of ReturnRange's ending for objects with plain COM counting: the result
    // holds its own reference, and the creator's is dropped.
    call.Return(static_cast<IDispatch*>(object));
    object->Release();
}

void NewBookmark(CXEditor& editor, HWND window, DispCall& call)
{
    long first = 0, last = 0;
    // A Range gives first and last line, its characters being ignored. Otherwise the second number
    // is optional and defaults to the first.
    if (CXRange* range = RangeArg(call, 0)) {
        first = range->m_nStartLine;
        last = range->m_nEndLine;
    } else {
        first = GetIntParam(Arg(call, 0), u"1", u"Editor.newBookmark()");
        last = OptionalInt(call, 1, first);
    }
    const CString startName = MakeMarkName(false);
    const CString endName = first < last ? MakeMarkName(false) : CString();
    const CString path = editor.GetPathName();
    // A new document that was never saved has no file to keep marks for.
    if (!IsFile(path)) return;
    // The script's object holds no line number. It names its marks by path and mark name, while
    // the marks themselves live in the document.
    auto* bookmark = new CXBookmark(path, startName, endName, true);
    const LPARAM document = DocumentOf(window);
    AddMark(document, new CBookmark(startName, static_cast<int>(first), CBookmark::kOrdinary));
    if (!endName.IsEmpty()) AddMark(document, new CBookmark(endName, static_cast<int>(last), CBookmark::kOrdinary));
    ReturnObject(call, bookmark);
}

void GetBookmarkCount(CXEditor&, HWND window, DispCall& call)
{
    call.Return(static_cast<LONG>(SendToMainFrame(UM_GET_BOOKMARK_COUNT, 0, DocumentOf(window))));
}

void NewBlock(CXEditor& editor, HWND window, DispCall& call)
{
    CXRange* range = RangeArg(call, 0);
    if (!range) return;
    const LPARAM document = DocumentOf(window);
    // The main window checks the range first. If it refuses, no marks or object have been made yet
    // and the result stays unset.
    if (!document || !SendToMainFrame(UM_ADD_BLOCK, static_cast<WPARAM>(document), reinterpret_cast<LPARAM>(range)))
        return;
    TextPosition start{int(range->m_nStartLine), int(range->m_nStartChar)};
    TextPosition end{int(range->m_nEndLine), int(range->m_nEndChar)};
    // A block that ends at a line's start ends at the end of the line before.
    if (end.character == 0 && end.line > 0) {
        --end.line;
        end.character = static_cast<int>(std::max<LRESULT>(0, ::SendMessage(window, UM_EDITOR_GET_LINE_LENGTH, 0, end.line)));
    }
    const CString startName = MakeMarkName(true);
    const CString endName = MakeMarkName(true);
    auto* block = new CXBlock(editor.GetPathName(), startName, endName);
    // Each mark carries its partner's name, start to end and end to start, so either one leads to
    // the other.
    AddMark(document, new CBookmark(startName, endName, start.line, start.character, CBookmark::kBlockStart));
    AddMark(document, new CBookmark(endName, startName, end.line, end.character, CBookmark::kBlockEnd));
    ::InvalidateRect(window, nullptr, FALSE);
    ReturnObject(call, block);
}

void GetBlockCount(CXEditor&, HWND window, DispCall& call)
{
    call.Return(static_cast<LONG>(SendToMainFrame(UM_GET_BLOCK_COUNT, 0, DocumentOf(window))));
}

void GetBlockList(CXEditor&, HWND window, DispCall& call)
{
    // The main window hands over a list it made for this request, together with a reference. That
    // reference is dropped after the result has taken its own.
    auto* list = reinterpret_cast<CXList*>(SendToMainFrame(UM_GET_BLOCK_LIST, 0, DocumentOf(window)));
    if (!list) return;
    call.Return(list->GetIDispatch(FALSE));
    list->ExternalRelease();
}

void RemoveAllBlocks(CXEditor&, HWND window, DispCall&)
{
    SendToMainFrame(UM_REMOVE_ALL_BLOCKS, 0, DocumentOf(window));
    ::InvalidateRect(window, nullptr, FALSE);
}

void SetBreakpoint(CXEditor& editor, HWND window, DispCall& call)
{
    const long line = GetIntParam(Arg(call, 0), u"1", u"Editor.setBreakpoint()");
    const CString name = MakeMarkName(false);
    const CString path = editor.GetPathName();
    // Three things share one mark name: the script's object, the mark that holds the line, and the
    // registration that lets the breakpoint be found by path. BreakpointsOnLine needs the last two
    // to agree.
    auto* breakpoint = new CXBreakpoint(path, name);
    AddMark(DocumentOf(window), new CBookmark(name, static_cast<int>(line), CBookmark::kBreakpoint));
    RegisterScriptBreakpoint(breakpoint->Registered(), std::u16string(path.View()), std::u16string(name.View()));
    ReturnObject(call, breakpoint);
}

// The registered breakpoints of the editor's file whose marks lie on the line.
std::vector<std::pair<std::u16string, IScriptBreakpoint*>> BreakpointsOnLine(CXEditor& editor, long line)
{
    // The line comes from the mark and not from the breakpoint, so the search follows the
    // document's present state. The breakpoints arrive with a reference each; those on other lines
    // are released here, and the rest must be released by the caller.
    const CString path = editor.GetPathName();
    std::vector<std::pair<std::u16string, IScriptBreakpoint*>> found;
    for (auto& [name, breakpoint] : GetScriptBreakpoints(std::u16string(path.View()))) {
        if (CXBookmark::MarkLine(path, CString(std::u16string_view(name))) == line) found.emplace_back(name, breakpoint);
        else breakpoint->Release();
    }
    return found;
}

void GetBreakpoint(CXEditor& editor, HWND, DispCall& call)
{
    const long line = GetIntParam(Arg(call, 0), u"1", u"Editor.getBreakpoint()");
    const auto found = BreakpointsOnLine(editor, line);
    // The last one visited wins.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        if (CXBreakpoint* owner = CXBreakpoint::FromRegistered(it->second)) {
            call.Return(static_cast<IDispatch*>(owner));
            break;
        }
    // The whole list is released, the returned one included, because the call's result has taken
    // its own reference.
    for (const auto& entry : found) entry.second->Release();
}

void ClearBreakpoint(CXEditor& editor, HWND window, DispCall& call)
{
    const long line = GetIntParam(Arg(call, 0), u"1", u"Editor.clearBreakpoint()");
    const CString path = editor.GetPathName();
    const LPARAM document = DocumentOf(window);
    // Unregistering comes first and does not depend on the document, so a breakpoint stops
    // counting even when its mark cannot be removed.
    for (auto& [name, breakpoint] : BreakpointsOnLine(editor, line)) {
        UnregisterScriptBreakpoint(std::u16string(path.View()), name);
        breakpoint->Release();
        if (document)
            SendToMainFrame(UM_DELETE_BOOKMARK, static_cast<WPARAM>(document),
                            reinterpret_cast<LPARAM>(CString(std::u16string_view(name)).GetString()));
    }
    // True also when the line had no breakpoint: the answer says that the line is clear now, not
    // that something was removed.
    call.Return(true);
}

void GetFileEncoding(CXEditor&, HWND window, DispCall& call)
{
    ScriptDocumentValue request;
    request.which = ScriptDocumentValue::CodePage;
    // Without a document the answer is -1, which setFileEncoding also gives when it changed
    // nothing.
    call.Return(static_cast<LONG>(DocumentValue(window, request) ? request.old : -1));
}

void SetFileEncoding(CXEditor& editor, HWND window, DispCall& call)
{
    const long codePage = OptionalInt(call, 0, -1);
    if (codePage < 0) return call.Return(LONG(-1));
    CString name;
    // An unknown code page is an error with number 1001, unlike the 1000 of parameter errors. A
    // missing or negative argument was already answered with -1 above.
    if (!LookupCodePageName(static_cast<int>(codePage), name)) {
        CString text;
        text.Format(u"File encoding %i is not valid on this machine.", static_cast<int>(codePage));
        throw DispatchException(1001, std::u16string(text.View()));
    }
    ScriptDocumentValue request;
    request.which = ScriptDocumentValue::CodePage;
    request.set = true;
    request.value = static_cast<int>(codePage);
    // The document is changed first. If it refuses, the return keeps the stored code page for the
    // file from being altered.
    if (!DocumentValue(window, request)) return call.Return(LONG(-1));
    // The file keeps its code page for the next time it opens.
    if (const CString path = editor.GetPathName(); !path.IsEmpty())
        SetFileCodePage(static_cast<int>(codePage), path.GetString(), false);
    // Answers the code page before the change, so a script can put it back later.
    call.Return(static_cast<LONG>(request.old));
}

void GetCharPosition(CXEditor&, HWND window, DispCall& call)
{
    CXPoint* point = CXPoint::FromVariant(Arg(call, 0));
    if (!point) return;
    // The point is taken in the editor window's client coordinates. The answer is an empty Range,
    // start and end being the same place; a point without a text position leaves the result unset.
    const POINT client{static_cast<LONG>(point->GetX()), static_cast<LONG>(point->GetY())};
    TextPosition position;
    if (::SendMessage(window, UM_EDITOR_POINT_TO_POSITION, reinterpret_cast<WPARAM>(&client),
                      reinterpret_cast<LPARAM>(&position)))
        ReturnRange(call, position, position);
}

void SetIndentLevel(CXEditor&, HWND window, DispCall& call)
{
    ScriptEditRequest request;
    request.kind = ScriptEditRequest::SetIndent;
    request.start.line = GetIntParam(Arg(call, 0), u"1", u"Editor.setIndentLevel()");
    request.level = GetIntParam(Arg(call, 1), u"2", u"Editor.setIndentLevel()");
    // A negative level is refused before anything is asked.
    call.Return(LONG(request.level >= 0 && Edit(window, request) ? 1 : 0));
}

// --- Window and document ----------------------------------------------------------------------

void Print(CXEditor&, HWND window, DispCall&) { ::SendMessage(window, UM_EDITOR_PRINT, 57608, 0); }

void Reload(CXEditor&, HWND window, DispCall& call)
{
    call.Return(::SendMessage(window, UM_RELOAD_DOCUMENT, 0, OptionalBool(call, 0, false) ? 1 : 0) != 0);
}

void BackupTo(CXEditor& editor, HWND, DispCall& call)
{
    const CString folder = OptionalText(call, 0, CString());
    const DWORD attributes = folder.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributes(folder);
    // A missing argument, a path that does not exist and a plain file are treated alike: one
    // message in the output window and no exception, so the script goes on.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        WriteOutput(u"Error: to Folder path \"" + folder + u"\" is not valid in call to Editor.backupTo\r\n");
        return;
    }
    SendToMainFrame(UM_BACKUP_EDITOR, reinterpret_cast<WPARAM>(folder.GetString()), reinterpret_cast<LPARAM>(editor.View()));
}

// First and last line from arguments 0 and 1 (required).
LineSpanRequest LineSpan(const DispCall& call)
{
    LineSpanRequest request;
    // Reading in argument order makes the error name the first bad parameter. The two lines are
    // passed on without being compared.
    request.firstLine = RequiredInt(call, 0);
    request.lastLine = RequiredInt(call, 1);
    return request;
}

void SetMetadata(CXEditor&, HWND window, DispCall& call)
{
    LineSpanRequest request = LineSpan(call);
    const VARIANT& value = Arg(call, 2);
    // A missing or empty value takes the lines' values away.
    if (!NoValue(value)) request.value = reinterpret_cast<LPARAM>(&value);
    ::SendMessage(window, UM_EDITOR_SET_LINE_METADATA, 0, reinterpret_cast<LPARAM>(&request));
}

void SetSyntaxColorFlag(CXEditor&, HWND window, DispCall& call)
{
    LineSpanRequest request = LineSpan(call);
    request.value = OptionalBool(call, 2, false) ? 1 : 0;
    ::SendMessage(window, UM_EDITOR_SET_SYNTAX_COLOR_FLAG, 0, reinterpret_cast<LPARAM>(&request));
}

void ShowAutocompletePopup(CXEditor&, HWND window, DispCall& call)
{
    const CString text = OptionalText(call, 0, CString());
    const CString entries = OptionalText(call, 1, CString());
    ::SendMessage(window, UM_EDITOR_SHOW_COMPLETION_POPUP, reinterpret_cast<WPARAM>(text.GetString()),
                  reinterpret_cast<LPARAM>(entries.GetString()));
}

// The view's frame window; null when it has none.
HWND FrameOf(HWND window)
{
    // Checks the handle as well as the parent, since the frame may be going while the view still
    // exists.
    const HWND frame = window ? ::GetParent(window) : nullptr;
    return frame && ::IsWindow(frame) ? frame : nullptr;
}

void WindowRectMember(CXEditor&, HWND window, DispCall& call)
{
    const HWND frame = FrameOf(window);
    RECT rect{};
    if (!frame || !::GetWindowRect(frame, &rect)) return;
    // In the client coordinates of the window the frame lives in.
    if (const HWND parent = ::GetParent(frame)) ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    auto* result = new CXRect(rect);
    call.Return(result->GetIDispatch(FALSE));
    result->ExternalRelease();
}

void SetWindowRectMember(CXEditor& editor, HWND, DispCall& call)
{
    auto* rect = static_cast<CXRect*>(VariantToObject(Arg(call, 0), RUNTIME_CLASS(CXRect)));
    CSourceEdit* view = editor.View();
    // A missing Rect or an unbound editor is ignored without an error.
    if (!rect || !view) return;
    const RECT r = rect->ToRect();
    SendToMainFrame(UM_SET_WINDOW_RECT, reinterpret_cast<WPARAM>(view->GetParentFrame()), reinterpret_cast<LPARAM>(&r));
}

void GetFile(CXEditor& editor, HWND, DispCall& call)
{
    // The table also calls this with a null window, so it works from the path alone: GetPathName
    // answers the stored path once the window has gone.
    auto* file = new CXFile(editor.GetPathName());
    call.Return(file->GetIDispatch(FALSE));
    file->ExternalRelease();
}

void GetRelativePathMember(CXEditor& editor, HWND, DispCall& call)
{
    const CString path = editor.GetPathName();
    const CString base = OptionalText(call, 0, CString());
    CString relative;
    // Without a base folder, or when no relative path can be formed, the script gets the full
    // path. It therefore has to be ready for an absolute answer.
    if (base.IsEmpty() || !GetRelativePath(base, path, relative)) return call.Return(path.View());
    // One leading separator is taken off, so "\src\a.js" becomes "src\a.js" and does not read as a
    // path from the root.
    if (!relative.IsEmpty() && (relative[0] == u'\\' || relative[0] == u'/')) relative = relative.Mid(1);
    call.Return(relative.View());
}

void SetPropertyMember(CXEditor& editor, HWND, DispCall& call)
{
    CPropertyValue request(OptionalText(call, 0, CString()));
    // Copies the value and resolves references, so the request owns its value and does not depend
    // on the script's variable.
    VariantCopyInd(&request.m_value, &Arg(call, 1));
    SendToMainFrame(UM_SET_PROJECT_PROPERTY, reinterpret_cast<WPARAM>(editor.View()), reinterpret_cast<LPARAM>(&request));
    // The main window's answer is not looked at, and the row's answer without a window is true as
    // well, so this result does not prove that the property was stored.
    call.Return(true);
}

void GetPropertyMember(CXEditor& editor, HWND, DispCall& call)
{
    CPropertyValue request(OptionalText(call, 0, CString()));
    // An empty name skips the lookup and goes straight to the default.
    if (!request.m_name.IsEmpty() &&
        SendToMainFrame(UM_GET_PROJECT_PROPERTY, reinterpret_cast<WPARAM>(editor.View()), reinterpret_cast<LPARAM>(&request)))
        return call.ReturnVariant(request.m_value);
    // The second argument is the script's default for a property that is not set. VT_ERROR marks
    // an omitted argument, which must not be handed back as a value.
    if (V_VT(&Arg(call, 1)) != VT_ERROR) call.ReturnVariant(Arg(call, 1));
}

void RemovePropertyMember(CXEditor& editor, HWND, DispCall& call)
{
    CPropertyValue request(OptionalText(call, 0, CString()));
    // The removed value comes back in the request, so the script can see what it took away. If the
    // removal fails the result stays unset.
    if (SendToMainFrame(UM_REMOVE_PROJECT_PROPERTY, reinterpret_cast<WPARAM>(editor.View()), reinterpret_cast<LPARAM>(&request)))
        call.ReturnVariant(request.m_value);
}

void GetMetadata(CXEditor&, HWND window, DispCall& call)
{
    const long line = OptionalInt(call, 0, -1);
    VARIANT value;
    VariantInit(&value);
    if (line >= 0 && ::SendMessage(window, UM_EDITOR_SCRIPT_LINE_METADATA, static_cast<WPARAM>(line),
                                   reinterpret_cast<LPARAM>(&value)))
        call.ReturnVariant(value);
    // The variant filled by the editor belongs to this function. It is cleared after the result
    // has been set, and clearing it is harmless when nothing was written.
    VariantClear(&value);
}

void GetSyntaxColorStyle(CXEditor&, HWND window, DispCall& call)
{
    ColorStyleRequest request;
    request.line = static_cast<int32_t>(OptionalInt(call, 0, -1));
    request.character = static_cast<int32_t>(OptionalInt(call, 1, -1));
    if (!::SendMessage(window, UM_EDITOR_GET_SYNTAX_COLOR_STYLE, 0, reinterpret_cast<LPARAM>(&request))) return;
    // The third argument is an output: a Range passed there is overwritten with the extent of the
    // style run. The run lies on one line, so both line fields get the same number.
    if (CXRange* range = RangeArg(call, 2)) {
        range->m_nStartLine = range->m_nEndLine = request.line;
        range->m_nStartChar = request.rangeStart;
        range->m_nEndChar = request.rangeEnd;
    }
    call.Return(request.elementName.View());
}

// --- Outline ----------------------------------------------------------------------------------

void GetLines(CXEditor& editor, HWND window, DispCall& call)
{
    auto* lines = new CXLines;
    // The Lines object is bound to the same view and window as this editor at the time of the
    // call. It is a separate object and does not follow a later rebinding.
    lines->SetEditWindow(editor.View(), window);
    call.Return(lines->GetIDispatch(FALSE)); // the result's own reference
    lines->ExternalRelease();
}

void Outline(CXEditor&, HWND window, DispCall& call)
{
    ::SendMessage(window, UM_EDITOR_OUTLINE, static_cast<WPARAM>(OptionalInt(call, 0, 0)), OptionalBool(call, 1, false) ? 1 : 0);
}

// --- Language, tags and export ----------------------------------------------------------------

void AddKeyword(CXEditor&, HWND window, DispCall& call)
{
    // An empty keyword is ignored, and a missing category becomes "Custom".
    const CString keyword = OptionalText(call, 0, CString());
    const CString category = OptionalText(call, 1, u"Custom");
    if (keyword.IsEmpty()) return;
    ::SendMessage(window, UM_EDITOR_ADD_KEYWORD, reinterpret_cast<WPARAM>(keyword.GetString()),
                  reinterpret_cast<LPARAM>(category.GetString()));
}

void GetSmartIndentLevel(CXEditor&, HWND window, DispCall& call)
{
    const long line = OptionalInt(call, 0, -1);
    // Answers -1 for a negative or missing line without asking the editor.
    call.Return(static_cast<LONG>(line < 0 ? -1 : ::SendMessage(window, UM_EDITOR_GET_SMART_INDENT_LEVEL, 0, line)));
}

void GetKeywordList(CXEditor&, HWND window, DispCall& call)
{
    auto* keywords = static_cast<CXMap*>(
        GetObjectParam(Arg(call, 0), u"1", u"Editor.getKeywordList()", RUNTIME_CLASS(CXMap)));
    // The editor fills both objects during the send: the script's own Map by reference and this
    // new list, which becomes the result.
    auto* list = new CXList;
    ::SendMessage(window, UM_EDITOR_GET_KEYWORD_LIST, reinterpret_cast<WPARAM>(&keywords->Map()),
                  reinterpret_cast<LPARAM>(list));
    call.Return(list->GetIDispatch(FALSE)); // the result's own reference
    list->ExternalRelease();
}

void ExportData(CXEditor&, HWND window, DispCall& call)
{
    const CString script = OptionalText(call, 0, CString());
    // The named script does the exporting. The member itself answers empty text whether or not a
    // script was given.
    if (!script.IsEmpty()) ::SendMessage(window, UM_EDITOR_EXPORT_LINES, 0, reinterpret_cast<LPARAM>(script.GetString()));
    call.Return(u"");
}

void FindNextDelimiters(CXEditor&, HWND window, DispCall& call)
{
    const CString open(TextOfArg(call, 0).c_str());
    const CString close(TextOfArg(call, 1).c_str());
    // Both delimiters are needed. With either missing the result stays unset, which differs from
    // an empty list.
    if (open.IsEmpty() || close.IsEmpty()) return;
    DelimiterScanRequest request;
    request.open = open.GetString();
    request.close = close.GetString();
    request.line = static_cast<int32_t>(OptionalInt(call, 2, 0));
    request.character = static_cast<int32_t>(OptionalInt(call, 3, 0));
    // The fifth argument defaults to true, which sends -1; false sends 1.
    request.stopCount = OptionalBool(call, 4, true) ? -1 : 1;
    if (!::SendMessage(window, UM_EDITOR_FIND_NEXT_DELIMITERS, 0, reinterpret_cast<LPARAM>(&request))) return;
    auto* list = new CXList;
    for (size_t i = 0; i < request.lines.size(); ++i) {
        // The four arrays run in step, one entry per opening delimiter. A negative close line
        // means it has no partner, and the Range then has its start as its end: an unclosed one at
        // 3:5 gives 3:5 to 3:5.
        const bool closed = request.closeLines[i] >= 0;
        auto* range = new CXRange(request.lines[i], request.characters[i], closed ? request.closeLines[i] : request.lines[i],
                                  closed ? request.closeCharacters[i] : request.characters[i]);
        // No release follows, because the list takes over the creator's reference. AddAttribute
        // passes its association on in the same way.
        list->AddObject(range->GetIDispatch(FALSE), false);
    }
    call.Return(list->GetIDispatch(FALSE));
    list->ExternalRelease();
}

// A Token of the text at a place.
CXToken* TokenAt(const CString& text, long line, long character)
{
    // The caller owns the new Token's reference and has to drop it.
    auto* token = new CXToken;
    token->Init(text, u"", static_cast<int>(line), static_cast<int>(character), u"");
    return token;
}

// Appends (name, value) as an Association of two Tokens.
void AddAttribute(CXList* list, const CString& name, long nameLine, long nameChar, const CString& value, long valueLine,
                  long valueChar)
{
    CXToken* key = TokenAt(name, nameLine, nameChar);
    CXToken* val = TokenAt(value, valueLine, valueChar);
    auto* association = new CXAssociation;
    association->SetObjects(key, val);
    // The association holds its own references to both Tokens by now, so the creator's are dropped
    // here.
    key->ExternalRelease();
    val->ExternalRelease();
    list->AddObject(association->GetIDispatch(FALSE), false);
}

// Characters below 0x20 are included so that line breaks and other control characters separate
// names just as spaces do.
bool SpaceOrControl(TCHAR ch) { return ch < 0x20 || std::iswspace(static_cast<wint_t>(ch)); }

// Reads the tag that starts at the given place into a list of name and value pairs with their
// positions. For <a href="x"> at 2:4 the first pair is "a" with empty text, both at 2:4, and the
// second is "href" at 2:7 with "x" at 2:13.
void GetHtmlTag(CXEditor&, HWND window, DispCall& call)
{
    const long line = RequiredInt(call, 0);
    const long character = RequiredInt(call, 1);
    FindRequest find;
    // The search starts at the tag itself and gives the place of the next ">". The text copied
    // afterwards runs through that character, which is why the loops below stop on it.
    find.startLine = find.endLine = static_cast<int32_t>(line);
    find.startChar = find.endChar = static_cast<int32_t>(character);
    find.forward = 1;
    find.matchCase = 1;
    find.key = u">";
    if (!::SendMessage(window, UM_EDITOR_FIND, 0, reinterpret_cast<LPARAM>(&find))) return;
    TextRangeRequest copy;
    copy.startLine = static_cast<int32_t>(line);
    copy.startChar = static_cast<int32_t>(character);
    copy.endLine = find.endLine;
    copy.endChar = find.endChar;
    if (!::SendMessage(window, UM_EDITOR_GET_TEXT, 0, reinterpret_cast<LPARAM>(&copy))) return;
    const CString text = copy.text;
    const int length = text.GetLength();
    // The place given must be the "<" itself. Otherwise the result stays unset.
    if (length == 0 || text[0] != u'<') return;
    // Places count from the tag's start: a CR LF pair starts a new line.
    int i = 1;
    // The walk starts behind the "<", so index 1 matches the character after the given one.
    long atLine = line, atChar = character + 1;
    // Moves the index and the document position together. Each advance in this function has to go
    // through it, or the Tokens would get wrong places. A CR LF pair counts as one step, so the
    // following character is at column 0 of the next line.
    auto step = [&] {
        if (text[i] == u'\r' && i + 1 < length && text[i + 1] == u'\n') {
            i += 2;
            ++atLine;
            atChar = 0;
        } else {
            ++i;
            ++atChar;
        }
    };
    CString tagName;
    // The name ends at a space or at ">", so a closing tag keeps its slash: "</div>" gives "/div".
    while (i < length && text[i] != u'>' && !SpaceOrControl(text[i])) {
        tagName += text[i];
        step();
    }
    auto* list = new CXList;
    list->m_strName = tagName;
    // The tag's own name is always entry 0, placed at the "<". Attributes follow from entry 1 in
    // the order they are written.
    AddAttribute(list, tagName, line, character, CString(), line, character);
    auto skipSpace = [&] {
        while (i < length && SpaceOrControl(text[i])) step();
    };
    while (i < length && text[i] != u'>') {
        if (SpaceOrControl(text[i])) {
            step();
            continue;
        }
        // Remembered before reading, because step moves the current position on.
        const long nameLine = atLine, nameChar = atChar;
        CString name;
        while (i < length && text[i] != u'>' && text[i] != u'=' && !SpaceOrControl(text[i])) {
            name += text[i];
            step();
        }
        // Spaces are allowed on both sides of "=", so in a = "1" the value still belongs to a.
        // When no "=" follows, the spaces skipped here just separated two attributes.
        skipSpace();
        CString value;
        // An attribute without a value, such as disabled, gets empty text placed where its name
        // is.
        long valueLine = nameLine, valueChar = nameChar;
        if (i < length && text[i] == u'=') {
            step();
            skipSpace();
            valueLine = atLine;
            valueChar = atChar;
            if (i < length && (text[i] == u'"' || text[i] == u'\'')) {
                const TCHAR quote = text[i];
                step();
                // The place is taken again after the quote, so it points at the first character of
                // the value and not at the quotation mark.
                valueLine = atLine;
                valueChar = atChar;
                while (i < length && text[i] != quote) {
                    // An escaped quote or backslash stays in the value, backslash and all.
                    if (text[i] == u'\\' && i + 1 < length && (text[i + 1] == quote || text[i + 1] == u'\\')) {
                        // Adds the backslash here and the character after it below, so that
                        // character is not tested as the closing quote. The source a\"b between
                        // double quotes stays a\"b in the value.
                        value += text[i];
                        step();
                    }
                    value += text[i];
                    step();
                }
                // Steps over the closing quote. If the text ended inside the value there is none,
                // and the index must stay within the text.
                if (i < length) step();
            } else {
                // An unquoted value runs to the next space or ">", so width=10 gives "10".
                while (i < length && text[i] != u'>' && !SpaceOrControl(text[i])) {
                    value += text[i];
                    step();
                }
            }
        } else if (name.IsEmpty()) {
            // Nothing to read here: go on past the character.
            step();
            continue;
        }
        AddAttribute(list, name, nameLine, nameChar, value, valueLine, valueChar);
    }
    call.Return(list->GetIDispatch(FALSE));
    list->ExternalRelease();
}

// The place of an XML DOM node: its position among its siblings (counting
// from 1) at each level from the document's child down to the node, in
// lower-case hexadecimal joined by ':', and at each level its name and its
// place among the siblings of that name (a document has one element: its
// place there is the first). False for anything but a node.
bool XmlNodeKey(const VARIANT& value, XmlNodeRangeRequest& request)
{
    IDispatch* object = V_VT(&value) == VT_DISPATCH ? value.pdispVal : nullptr;
    IXMLDOMNode* node = nullptr;
    // The query works for any DOM node and fails for other objects. It gives a reference of its
    // own, which the loop below releases as it climbs.
    if (!object || FAILED(object->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&node))) || !node) return false;
    const auto nameOf = [](IXMLDOMNode* n) {
        BSTR name = nullptr;
        CString text;
        if (SUCCEEDED(n->get_nodeName(&name)) && name) text = CString(name);
        // Runs on success and failure alike, because freeing a null string does nothing.
        SysFreeString(name);
        return text;
    };
    std::vector<int> places;
    std::vector<std::pair<CString, int>> names;
    // A parent chain that never ends is cut off.
    for (int level = 0; node && level < 100000; ++level) {
        const CString name = nameOf(node);
        // Leaves the loop with the document node still held, which is why a release follows the
        // loop.
        if (name == u"#document") break;
        int place = 1, named = 1;
        IXMLDOMNode* sibling = nullptr;
        node->get_previousSibling(&sibling);
        for (int count = 0; sibling && count < 10000000; ++count) {
            // Each earlier sibling counts towards the place, text and comments included, but
            // towards the second number just when it has the same name.
            ++place;
            if (nameOf(sibling) == name) ++named;
            IXMLDOMNode* before = nullptr;
            sibling->get_previousSibling(&before);
            sibling->Release();
            sibling = before;
        }
        // Needed when the count limit ended the loop with a sibling still in hand.
        if (sibling) sibling->Release();
        places.push_back(place);
        names.emplace_back(name, named);
        // The parent is fetched before the current node is released, since the node is what leads
        // to it.
        IXMLDOMNode* parent = nullptr;
        node->get_parentNode(&parent);
        node->Release();
        node = parent;
    }
    if (node) node->Release();
    // The last entry is the outermost one, the document's own child. Its place by name is set to 1
    // whatever was counted.
    if (!names.empty()) names.back().second = 1;
    request.key.Empty();
    // The levels were collected from the node upward, so they are read backward to begin at the
    // document. Places are hexadecimal: the tenth sibling gives "a".
    for (auto it = places.rbegin(); it != places.rend(); ++it) {
        CString part;
        part.Format(u"%x", *it);
        if (!request.key.IsEmpty()) request.key += u":";
        request.key += part;
    }
    request.names.assign(names.rbegin(), names.rend());
    // The document node itself has no levels above it, so its key is empty and the answer is
    // false.
    return !request.key.IsEmpty();
}

void GetXmlNodeRange(CXEditor&, HWND window, DispCall& call)
{
    XmlNodeRangeRequest request;
    // The key is built here on the script's side, so the editor receives plain text and numbers
    // and need not touch the script's DOM objects.
    if (!XmlNodeKey(Arg(call, 0), request)) return;
    request.mode = static_cast<int32_t>(OptionalInt(call, 1, 0));
    if (!::SendMessage(window, UM_EDITOR_SCRIPT_XML_NODE_RANGE, 0, reinterpret_cast<LPARAM>(&request))) return;
    ReturnRange(call, request.start, request.end);
}

// --- File and window --------------------------------------------------------------------------

bool DocumentText(HWND window, ScriptDocumentText& request)
{
    // The text counterpart of DocumentValue, again accepting a null window for the members that
    // answer without one.
    return window && ::SendMessage(window, UM_EDITOR_SCRIPT_DOCUMENT_TEXT, 0, reinterpret_cast<LPARAM>(&request)) != 0;
}

void SetPostSaveAction(CXEditor&, HWND window, DispCall& call)
{
    ScriptDocumentText request;
    request.which = ScriptDocumentText::PostSaveAction;
    request.set = true;
    // A missing argument sends empty text, which replaces the action set before.
    request.value = OptionalText(call, 0, CString());
    DocumentText(window, request);
}

void SetWindowSize(CXEditor&, HWND window, DispCall& call)
{
    const long lines = OptionalInt(call, 0, 0);
    const long columns = OptionalInt(call, 1, 0);
    ScriptViewMetrics metrics;
    // The measures come from the view, as they depend on its font and margins. Without a frame
    // window there is nothing to resize.
    if (!::SendMessage(window, UM_EDITOR_SCRIPT_VIEW_METRICS, 0, reinterpret_cast<LPARAM>(&metrics)) || !metrics.frame)
        return;
    // The vertical frame and scroll bar sizes serve for the width too.
    const int frame = ::GetSystemMetrics(SM_CYFRAME);
    const int scroll = ::GetSystemMetrics(SM_CYVSCROLL);
    // Right and bottom carry a width and a height. With a frame of 4, a scroll bar of 17, 80
    // columns of 8 pixels and a left offset of 30, the width is 8 + 17 + 640 + 30 = 695. The
    // height adds the caption.
    const RECT rect{-1, -1, static_cast<LONG>(2 * frame + scroll + columns * metrics.charWidth + metrics.leftOffset),
                    static_cast<LONG>(2 * frame + scroll + ::GetSystemMetrics(SM_CYCAPTION) + lines * metrics.lineHeight +
                                      metrics.topOffset)};
    SendToMainFrame(UM_SET_WINDOW_RECT, reinterpret_cast<WPARAM>(metrics.frame), reinterpret_cast<LPARAM>(&rect));
}

void GetDocumentTemplate(CXEditor& editor, HWND window, DispCall& call)
{
    // The pointer arrives with a reference for this caller, which is dropped once the result holds
    // its own.
    if (IDispatch* type = editor.DocumentTemplate(window)) {
        call.Return(type);
        type->Release();
    }
}

void ReleaseEditorMember(CXEditor& editor, HWND, DispCall& call)
{
    // Just a plain string is taken as the path to remember. Other values leave the stored path
    // empty, and Open then has nothing to reopen.
    const VARIANT& v = Arg(call, 0);
    editor.ReleaseEditor(V_VT(&v) == VT_BSTR && v.bstrVal ? CString(v.bstrVal) : CString());
    call.Return(LONG(0));
}

using enum HostKind;
// Marks a parameter the script may leave out. The handler then supplies the default through the
// Optional helpers.
constexpr HostParam kOptional = Opt(kNone);

// One row per member that needs a live window. The entries of the dispatch table refer to these
// rows for the life of the program, so the array must stay static. Two spellings of
// findMatchingDelimiter lead to one handler, and scripts can use either. A new member needs a
// handler, its parameters and a fitting answer for a closed window.
const EditorMemberRow kRows[] = {
    {u"getLineCount", Method, {}, VT_I4, Detached::MinusOne, GetLineCount},
    {u"getLineLength", Method, {PAny}, VT_VARIANT, Detached::Empty, GetLineLength},
    {u"getSelection", Method, {}, VT_DISPATCH, Detached::ZeroRange, GetSelection},
    {u"select", Method, {PAny, kOptional, kOptional, kOptional}, VT_BOOL, Detached::False, Select},
    {u"copy", Method, {PAny, kOptional, kOptional, kOptional}, VT_VARIANT, Detached::Empty, Copy},
    {u"insert", Method, {PAny, PAny, PAny}, VT_VARIANT, Detached::Empty, Insert},
    {u"replace", Method, {PAny, PAny, kOptional, kOptional, kOptional}, VT_VARIANT, Detached::Empty, Replace},
    {u"remove", Method, {PAny, kOptional, kOptional, kOptional}, VT_BOOL, Detached::False, Remove},
    {u"showSelection", Method, {kOptional}, VT_BOOL, Detached::False, ShowSelection},
    {u"getIndentLevel", Method, {PAny}, VT_I4, Detached::MinusOne, GetIndentLevel},
    {u"getCharIndentIndex", Method, {kOptional}, VT_I4, Detached::Zero, GetCharIndentIndex},
    {u"getScrollPosition", Method, {kOptional}, VT_I4, Detached::Zero, GetScrollPosition},
    {u"lineVisible", Method, {kOptional}, VT_BOOL, Detached::False, LineVisible},
    {u"removeAll", Method, {}, VT_EMPTY, Detached::Empty, RemoveAll},
    {u"append", Method, {PAny}, VT_VARIANT, Detached::Empty, Append},
    {u"update", Method, {kOptional, kOptional}, VT_EMPTY, Detached::Empty, Update},
    {u"getLastCommandName", Method, {}, VT_BSTR, Detached::EmptyText, GetLastCommandName},
    {u"insertKeyDown", Method, {PAny, kOptional, kOptional}, VT_BOOL, Detached::False, InsertKeyDown},
    {u"isModified", Method, {}, VT_BOOL, Detached::False, IsModified},
    {u"save", Method, {}, VT_EMPTY, Detached::Empty, Save},
    {u"setActive", Method, {kOptional}, VT_BOOL, Detached::False, SetActive},
    {u"enableEdit", Method, {kOptional}, VT_VARIANT, Detached::Empty, EnableEdit},
    {u"trim", Method, {PAny, kOptional}, VT_EMPTY, Detached::Empty, Trim},
    {u"getFileEncoding", Method, {}, VT_I4, Detached::MinusOne, GetFileEncoding},
    {u"getCharPosition", Method, {kOptional}, VT_VARIANT, Detached::Empty, GetCharPosition},
    {u"setFileEncoding", Method, {kOptional}, VT_I4, Detached::MinusOne, SetFileEncoding},
    {u"scrollTo", Method, {kOptional}, VT_EMPTY, Detached::Empty, ScrollTo},
    {u"getClientData", Method, {kOptional}, VT_VARIANT, Detached::Empty, GetClientData},
    {u"reformatOnLoad", Method, {}, VT_EMPTY, Detached::Empty, ReformatOnLoad},
    {u"reindentOnLoad", Method, {}, VT_EMPTY, Detached::Empty, ReindentOnLoad},
    {u"showWindow", Method, {kOptional}, VT_BOOL, Detached::False, DoNothing},
    {u"hideWindow", Method, {}, VT_BOOL, Detached::False, DoNothing},
    {u"attachStream", Method, {kOptional}, VT_BOOL, Detached::False, DoNothing},
    {u"unlock", Method, {}, VT_BOOL, Detached::True, Unlock},
    {u"lock", Method, {}, VT_BOOL, Detached::True, Lock},
    {u"newBookmark", Method, {PAny, kOptional}, VT_VARIANT, Detached::Empty, NewBookmark},
    {u"getBookmarkCount", Method, {}, VT_I4, Detached::Zero, GetBookmarkCount},
    {u"newBlock", Method, {kOptional}, VT_VARIANT, Detached::Empty, NewBlock},
    {u"getBlockCount", Method, {}, VT_I4, Detached::Zero, GetBlockCount},
    {u"getBlockList", Method, {}, VT_VARIANT, Detached::Empty, GetBlockList},
    {u"removeAllBlocks", Method, {}, VT_EMPTY, Detached::Empty, RemoveAllBlocks},
    {u"setBreakpoint", Method, {PAny}, VT_VARIANT, Detached::Empty, SetBreakpoint},
    {u"getBreakpoint", Method, {PAny}, VT_VARIANT, Detached::Empty, GetBreakpoint},
    {u"clearBreakpoint", Method, {PAny}, VT_BOOL, Detached::False, ClearBreakpoint},
    {u"rename", Method, {kOptional}, VT_BOOL, Detached::False, Rename},
    {u"findFirst", Method, {PAny, kOptional, kOptional, kOptional, kOptional, kOptional, kOptional}, VT_VARIANT, Detached::Empty,
     FindFirst},
    {u"findFirstEx", Method, {PAny, kOptional, kOptional, kOptional, kOptional, kOptional, kOptional, kOptional}, VT_VARIANT,
     Detached::Empty, FindFirstEx},
    {u"findNext", Method, {kOptional}, VT_BOOL, Detached::False, FindNext},
    {u"getNextWord", Method, {PAny, kOptional, kOptional, kOptional}, VT_VARIANT, Detached::Empty, GetNextWord},
    {u"findMatchingDelimiter", Method, {kOptional}, VT_VARIANT, Detached::Empty, FindMatchingDelimiter},
    {u"findMatchingDelimeter", Method, {kOptional}, VT_VARIANT, Detached::Empty, FindMatchingDelimiter},
    {u"getLines", Method, {}, VT_VARIANT, Detached::Empty, GetLines},
    {u"getMetadata", Method, {kOptional}, VT_VARIANT, Detached::Empty, GetMetadata},
    {u"getSyntaxColorStyle", Method, {kOptional, kOptional, kOptional}, VT_VARIANT, Detached::Empty, GetSyntaxColorStyle},
    {u"setIndentLevel", Method, {PAny, PAny}, VT_I4, Detached::Zero, SetIndentLevel},
    {u"print", Method, {}, VT_EMPTY, Detached::Empty, Print},
    {u"reload", Method, {kOptional}, VT_BOOL, Detached::False, Reload},
    {u"backupTo", Method, {kOptional}, VT_EMPTY, Detached::Empty, BackupTo},
    {u"setMetadata", Method, {PAny, PAny, kOptional}, VT_EMPTY, Detached::Empty, SetMetadata},
    {u"setSyntaxColorFlag", Method, {PAny, PAny, kOptional}, VT_EMPTY, Detached::Empty, SetSyntaxColorFlag},
    {u"showAutocompletePopup", Method, {kOptional, kOptional}, VT_EMPTY, Detached::Empty, ShowAutocompletePopup},
    {u"getWindowRect", Method, {}, VT_VARIANT, Detached::Empty, WindowRectMember},
    {u"setWindowRect", Method, {kOptional}, VT_EMPTY, Detached::Empty, SetWindowRectMember},
    {u"setProperty", Method, {kOptional, kOptional}, VT_BOOL, Detached::True, SetPropertyMember},
    {u"getProperty", Method, {kOptional, kOptional}, VT_VARIANT, Detached::SecondArgument, GetPropertyMember},
    {u"removeProperty", Method, {kOptional}, VT_VARIANT, Detached::Empty, RemovePropertyMember},
    {u"outline", Method, {kOptional, kOptional, kOptional}, VT_EMPTY, Detached::Empty, Outline},
    {u"addKeyword", Method, {kOptional, kOptional}, VT_EMPTY, Detached::Empty, AddKeyword},
    {u"findNextDelimiters", Method, {kOptional, kOptional, kOptional, kOptional, kOptional}, VT_VARIANT, Detached::Empty,
     FindNextDelimiters},
    {u"getSmartIndentLevel", Method, {kOptional}, VT_I4, Detached::MinusOne, GetSmartIndentLevel},
    {u"getKeywordList", Method, {PAny}, VT_VARIANT, Detached::Empty, GetKeywordList},
    {u"exportData", Method, {kOptional}, VT_BSTR, Detached::EmptyText, ExportData},
    {u"getHtmlTag", Method, {PAny, PAny}, VT_VARIANT, Detached::Empty, GetHtmlTag},
    {u"getXMLNodeRange", Method, {kOptional, kOptional}, VT_VARIANT, Detached::Empty, GetXmlNodeRange},
    {u"setPostSaveAction", Method, {kOptional}, VT_EMPTY, Detached::Empty, SetPostSaveAction},
    {u"setWindowSize", Method, {kOptional, kOptional}, VT_EMPTY, Detached::Empty, SetWindowSize},
    {u"getDocumentTemplate", Method, {}, VT_VARIANT, Detached::Empty, GetDocumentTemplate},
};

void AnswerDetached(const EditorMemberRow& row, DispCall& call)
{
    // Empty leaves the result unset. The other cases match the declared result type of the rows
    // that use them, so a script's arithmetic or tests go on working after the window closed.
    switch (row.detached) {
    case Detached::Empty:
        break;
    case Detached::MinusOne:
        call.Return(LONG(-1));
        break;
    case Detached::Zero:
        call.Return(LONG(0));
        break;
    case Detached::False:
        call.Return(false);
        break;
    case Detached::True:
        call.Return(true);
        break;
    case Detached::EmptyText:
        call.Return(u"");
        break;
    case Detached::ZeroRange:
        ReturnRange(call, {}, {});
        break;
    case Detached::SecondArgument:
        // For getProperty: the script's own default is the answer when there is no window to ask.
        if (V_VT(&Arg(call, 1)) != VT_ERROR) call.ReturnVariant(Arg(call, 1));
        break;
    }
}

// The single way into the handlers of kRows. It reads the window once, so the handler and the
// check afterwards mean the same handle even if the editor is bound to another view meanwhile.
void Invoke(const EditorMemberRow& row, DispCall& call)
{
    auto* editor = static_cast<CXEditor*>(vesk::afx::DispOwner(call));
    const HWND window = editor->Window();
    if (!window) return AnswerDetached(row, call);
    // Members can nest on one thread: a handler that sends or pumps messages may let another
    // script call run. The outer row is put back afterwards, so the outer member's errors still
    // carry its own name.
    const EditorMemberRow* outer = t_row;
    t_row = &row;
    // A destructor does the restoring, so it also happens when a handler throws.
    struct Restore {
        const EditorMemberRow* row;
        ~Restore() { t_row = row; }
    } restore{outer};
    // A window that goes while the member waits for it answers as one that
    // had gone before: the member's default, never an error.
    auto gone = [&] {
        if (::IsWindow(window)) return false;
        // The handler may have set a result from sends that failed half-way. It is cleared first,
        // because the Empty answer would otherwise leave it standing.
        VariantClear(&call.Result());
        AnswerDetached(row, call);
        return true;
    };
    try {
        row.handler(*editor, window, call);
    } catch (const DispatchException&) {
        // An error raised because the window vanished is swallowed and answered with the default.
        // With the window still there, the error is genuine and goes on to the script.
        if (!gone()) throw;
        return;
    }
    gone();
}

// Adds two kinds of entries to the base class's table: those written out here, which must cope
// with a missing window themselves, and the rows of kRows, which leave that to Invoke.
DispatchTable MakeEditorDispatchTable()
{
    DispatchTable table = CCmdTarget::GetThisDispatchTable();
    table.Property(u"type", DISPID_UNKNOWN, VT_BSTR, [](DispCall& call) { call.Return(u"Editor"); });
    // Entered directly and not as a row, because it has to work when the window is already gone.
    table.Method(u"ReleaseEditor", DISPID_UNKNOWN, VT_I4, {DispParam{VT_VARIANT, true}}, [](DispCall& call) {
        ReleaseEditorMember(*static_cast<CXEditor*>(vesk::afx::DispOwner(call)), nullptr, call);
    });
    // The file's path and name answer from the stored path once the window has gone.
    table.Property(u"path", DISPID_UNKNOWN, VT_BSTR, [](DispCall& call) {
        call.Return(static_cast<CXEditor*>(vesk::afx::DispOwner(call))->GetPathName().View());
    });
    table.Property(u"name", DISPID_UNKNOWN, VT_BSTR, [](DispCall& call) {
        const CString path = static_cast<CXEditor*>(vesk::afx::DispOwner(call))->GetPathName();
        // Both kinds of slash are looked for and the later one wins. A path without any gives an
        // empty name, as with a document that has no folder yet.
        const int slash = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
        call.Return(slash < 0 ? std::u16string_view() : path.Mid(slash + 1).View());
    });
    table.Property(
        u"OSFileType", DISPID_UNKNOWN, VT_BSTR,
        [](DispCall& call) {
            ScriptDocumentValue request;
            request.which = ScriptDocumentValue::LineEndType;
            const bool known = DocumentValue(static_cast<CXEditor*>(vesk::afx::DispOwner(call))->Window(), request);
            // The stored values are 0 for windows, 1 for unix and others for mac. Without a
            // document the answer is "windows".
            call.Return(!known || request.old == 0 ? u"windows" : request.old == 1 ? u"unix" : u"mac");
        },
        [](DispCall& call) {
            // In a property change the new value is the last argument, hence the index from the
            // count. The other setters here read it the same way.
            const CString type(call.ArgStr(call.ArgCount() - 1).c_str());
            ScriptDocumentValue request;
            request.which = ScriptDocumentValue::LineEndType;
            request.set = true;
            // The names are compared without regard to case: "Unix" gives 1 and "MAC" gives 2.
            // Unknown names count as windows.
            request.value = type.CompareNoCase(u"unix") == 0 ? 1 : type.CompareNoCase(u"mac") == 0 ? 2 : 0;
            DocumentValue(static_cast<CXEditor*>(vesk::afx::DispOwner(call))->Window(), request);
        });
    // The two widths differ just in which setting they name, so one pair of functions serves both.
    // Each copies its setting into the capture, because the loop variables are gone when a script
    // calls.
    for (const auto& [name, which] : {std::pair{u"tabWidth", ScriptDocumentValue::TabWidth},
                                      std::pair{u"indentWidth", ScriptDocumentValue::IndentWidth}}) {
        table.Property(
            name, DISPID_UNKNOWN, VT_I4,
            [which = which](DispCall& call) {
                ScriptDocumentValue request;
                request.which = which;
                const bool known = DocumentValue(static_cast<CXEditor*>(vesk::afx::DispOwner(call))->Window(), request);
                call.Return(static_cast<LONG>(known ? request.old : -1));
            },
            [which = which](DispCall& call) {
                // A value that cannot be read as a number falls back to 4, the same width that the
                // range check gives.
                const long width = call.ArgI4(call.ArgCount() - 1, 4);
                ScriptDocumentValue request;
                request.which = which;
                request.set = true;
                // A width outside 1..36 becomes the usual 4.
                request.value = width >= 1 && width <= 36 ? static_cast<int>(width) : 4;
                DocumentValue(static_cast<CXEditor*>(vesk::afx::DispOwner(call))->Window(), request);
            });
    }
    table.Property(u"oldPath", DISPID_UNKNOWN, VT_BSTR, [](DispCall& call) {
        // The request's text stays as it was constructed when there is no window, and that is what
        // the script then gets.
        ScriptDocumentText request;
        request.which = ScriptDocumentText::PreviousPath;
        DocumentText(static_cast<CXEditor*>(vesk::afx::DispOwner(call))->Window(), request);
        call.Return(request.old.View());
    });
    // A rule for the generic language's custom tags; no window is needed.
    table.Method(u"newCustomMetaTag", DISPID_UNKNOWN, VT_VARIANT,
                 {DispParam{VT_VARIANT, true}, DispParam{VT_VARIANT, true}, DispParam{VT_VARIANT, true}},
                 [](DispCall& call) {
                     auto handler = [&](UINT i) -> IDispatch* {
                         const VARIANT& v = Arg(call, i);
                         return V_VT(&v) == VT_DISPATCH ? v.pdispVal : nullptr;
                     };
                     // The start handler is required: without an object there, no rule is made and
                     // the result stays unset. The second handler may be null.
                     IDispatch* start = handler(0);
                     if (!start) return;
                     auto* rule = new CXCustomMetaTag(start, handler(1), OptionalText(call, 2, CString()));
                     call.Return(static_cast<IDispatch*>(rule));
                     rule->Release();
                 });
    table.Property(u"visible", DISPID_UNKNOWN, VT_BOOL, [](DispCall& call) {
        const HWND window = static_cast<CXEditor*>(vesk::afx::DispOwner(call))->Window();
        call.Return(window && ::IsWindowVisible(window));
    });
    table.Property(u"isReadOnly", DISPID_UNKNOWN, VT_BOOL, [](DispCall& call) {
        const HWND window = static_cast<CXEditor*>(vesk::afx::DispOwner(call))->Window();
        // Asks with a first parameter of 0, which leaves the state alone. Without a window the
        // answer is false, so a closed editor does not count as read-only.
        call.Return(window && ::SendMessage(window, UM_EDITOR_SCRIPT_EDITABLE, 0, 0) == 0);
    });
    table.Property(
        u"modified", DISPID_UNKNOWN, VT_BOOL,
        [](DispCall& call) {
            const HWND window = static_cast<CXEditor*>(vesk::afx::DispOwner(call))->Window();
            call.Return(window && ::SendMessage(window, UM_EDITOR_IS_MODIFIED, 0, 0) != 0);
        },
        [](DispCall& call) {
            const HWND window = static_cast<CXEditor*>(vesk::afx::DispOwner(call))->Window();
            // Setting the flag on a closed editor is ignored without an error.
            if (window) ::SendMessage(window, UM_EDITOR_SET_MODIFIED, 0, call.ArgBool(call.ArgCount() - 1) ? 1 : 0);
        });
    // Screen coordinates, or the window's client coordinates when asked and there is a window.
    table.Method(u"getMousePosition", DISPID_UNKNOWN, VT_VARIANT, {DispParam{VT_VARIANT, true}}, [](DispCall& call) {
        POINT at{};
        // If the cursor position cannot be read, the result stays unset, so a script does not
        // mistake 0, 0 for a real place.
        if (!::GetCursorPos(&at)) return;
        const HWND window = static_cast<CXEditor*>(vesk::afx::DispOwner(call))->Window();
        if (window && OptionalBool(call, 0, false)) ::ScreenToClient(window, &at);
        auto* point = new CXPoint(at.x, at.y);
        call.Return(point->GetIDispatch(FALSE));
        point->ExternalRelease();
    });
    // A Breakpoint object (one whose type says so) gets the main window's
    // properties dialog; anything else is ignored. No window is needed.
    table.Method(u"displayBreakpointProperties", DISPID_UNKNOWN, VT_EMPTY, {DispParam{VT_VARIANT, true}},
                 [](DispCall& call) {
                     const VARIANT& v = Arg(call, 0);
                     IDispatch* object = V_VT(&v) == VT_DISPATCH ? v.pdispVal : nullptr;
                     if (!object) return;
                     LPOLESTR name = const_cast<LPOLESTR>(u"type");
                     DISPID id = DISPID_UNKNOWN;
                     // The object may come from anywhere, so it is asked by name for its type and
                     // not cast. An object without such a member is ignored.
                     if (FAILED(object->GetIDsOfNames(IID_NULL, &name, 1, 0, &id))) return;
                     DISPPARAMS none{nullptr, nullptr, 0, 0};
                     VARIANT type;
                     VariantInit(&type);
                     const bool isBreakpoint =
                         SUCCEEDED(object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &type, nullptr, nullptr)) &&
                         V_VT(&type) == VT_BSTR && type.bstrVal && std::u16string_view(type.bstrVal) == u"Breakpoint";
                     VariantClear(&type);
                     if (isBreakpoint) SendToMainFrame(UM_SHOW_BREAKPOINT_PROPERTIES, 0, reinterpret_cast<LPARAM>(object));
                 });
    // The file answers from the stored path once the window has gone.
    table.Property(u"lastModified", DISPID_UNKNOWN, VT_VARIANT, [](DispCall& call) {
        // As the File object answers: a date, or a number for a missing file.
        auto* file = new CXFile(static_cast<CXEditor*>(vesk::afx::DispOwner(call))->GetPathName());
        // The File object is made for this one question and released before the answer is passed
        // on; the value is this function's own and is cleared at the end.
        VARIANT value = file->GetLastModified();
        file->ExternalRelease();
        call.ReturnVariant(value);
        VariantClear(&value);
    });
    // Passes a null window, which GetFile does not use. Going round Invoke is what lets it answer
    // from the stored path.
    table.Method(u"getFile", DISPID_UNKNOWN, VT_VARIANT, {}, [](DispCall& call) {
        GetFile(*static_cast<CXEditor*>(vesk::afx::DispOwner(call)), nullptr, call);
    });
    table.Method(u"getRelativePath", DISPID_UNKNOWN, VT_BSTR, {DispParam{VT_VARIANT, true}}, [](DispCall& call) {
        GetRelativePathMember(*static_cast<CXEditor*>(vesk::afx::DispOwner(call)), nullptr, call);
    });
    // Open, close and release change the binding itself: they answer
    // without a window too, and a window closed under them is their work.
    table.Method(u"open", DISPID_UNKNOWN, VT_BOOL, {}, [](DispCall& call) {
        call.Return(static_cast<CXEditor*>(vesk::afx::DispOwner(call))->Open());
    });
    for (const auto& [name, closes] : {std::pair{u"close", true}, std::pair{u"release", false}}) {
        table.Method(name, DISPID_UNKNOWN, VT_BOOL, {DispParam{VT_VARIANT, true}, DispParam{VT_VARIANT, true}},
                     [closes = closes](DispCall& call) {
                         auto* editor = static_cast<CXEditor*>(vesk::afx::DispOwner(call));
                         // Both close and release save by default and do not ask. The first
                         // argument turns saving off, the second turns the question on.
                         const bool save = OptionalBool(call, 0, true);
                         const bool ask = OptionalBool(call, 1, false);
                         call.Return(closes ? editor->Close(save, ask) : editor->Release(save, ask));
                     });
    }
    for (const EditorMemberRow& row : kRows) {
        std::vector<DispParam> params;
        // Each parameter is declared as a variant, and the handlers convert for themselves. That
        // is what lets one position take a number, a Range or a FindData.
        for (const HostParam& p : row.params) params.push_back(DispParam{VT_VARIANT, p.def.kind != HostDefault::Required});
        // Captures the row by reference, which holds because kRows lives as long as the table.
        table.Method(row.name, DISPID_UNKNOWN, row.result, std::move(params),
                     [&row](DispCall& call) { Invoke(row, call); });
    }
    return table;
}

// The views make their Editor objects through this factory; the Host finds
// the class by its name.
const bool kRegistered = [] {
    // Runs while the program starts, before a view exists that could ask for its Editor object.
    CSourceEdit::s_makeScriptEditor = &CXEditor::MakeForView;
    // The generic language asks a type's colouring script through this.
    InstallSyntaxColorScriptHook();
    RegisterHostTarget(u"Editor");
    return true;
}();

} // namespace

const DispatchTable* CXEditor::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXEditor::GetThisDispatchTable()
{
    // Built once at the first request and shared by the Editor objects. The language makes the
    // first use by several threads at once wait for a single build.
    static const DispatchTable table = MakeEditorDispatchTable();
    return table;
}

CXEditor::CXEditor()
{
    (void)kRegistered;
    EnableAutomation();
}

CXEditor::~CXEditor()
{
    // Gives up the reference that DocumentTemplate kept. Scripts still holding the object have
    // references of their own.
    if (m_documentTemplate) m_documentTemplate->Release();
}

// The caller gets a reference of its own and must release it. Without a window, an object made
// earlier is still answered.
IDispatch* CXEditor::DocumentTemplate(HWND window)
{
    // Made on the first call and kept: every call answers the same object.
    {
        std::lock_guard lock(m_templateLock);
        if (m_documentTemplate) {
            m_documentTemplate->AddRef();
            return m_documentTemplate;
        }
    }
    // Asked without the lock: a script on the window's thread may want the
    // object while a worker waits for that thread.
    IDispatch* made = nullptr;
    if (window) ::SendMessage(window, UM_EDITOR_SCRIPT_DOCUMENT_TEMPLATE, 0, reinterpret_cast<LPARAM>(&made));
    // Nothing is remembered on failure, so the next call asks again.
    if (!made) return nullptr;
    std::lock_guard lock(m_templateLock);
    // Two first calls at once keep the object made first.
    if (m_documentTemplate) made->Release();
    else m_documentTemplate = made;
    // The member keeps the reference that came with the object, and this one is for the caller.
    // Whoever lost the race gets the winner's object in the same way.
    m_documentTemplate->AddRef();
    return m_documentTemplate;
}

IDispatch* CXEditor::MakeForView(CSourceEdit* view)
{
    auto* editor = new CXEditor;
    // Binding attaches the object to the view's client list before the view receives it as the
    // result.
    editor->SetEditWindow(view);
    return editor->GetIDispatch(FALSE); // the creator's reference passes to the view
}

void CXEditor::SetEditWindow(CSourceEdit* view)
{
    // The old handle is taken out before the old view is told, so a call that arrives meanwhile
    // finds the editor unbound and not tied to a view that is letting go.
    if (HWND old = m_hwnd.exchange(nullptr); old && ::IsWindow(old))
        ::SendMessage(old, UM_EDITOR_DETACH_CLIENT, 0, reinterpret_cast<LPARAM>(GetIDispatch(FALSE)));
    m_view.exchange(view);
    if (!view) return;
    // Remembered for Open, which brings a closed document back visible or hidden as it was at this
    // moment.
    m_visible = ::IsWindowVisible(view->m_hWnd) ? 1 : 0;
    // The handle is stored after the view, because members go by the handle: once it can be seen,
    // the view belonging to it is already in place.
    m_hwnd.store(view->m_hWnd);
    ::SendMessage(view->m_hWnd, UM_EDITOR_ATTACH_CLIENT, 0, reinterpret_cast<LPARAM>(GetIDispatch(FALSE)));
}

// The gate for the members: a handle whose window has been destroyed counts as none, even though
// nobody cleared it.
HWND CXEditor::Window() const
{
    const HWND window = m_hwnd.load();
    return window && ::IsWindow(window) ? window : nullptr;
}

CString CXEditor::GetPathName() const
{
    if (HWND window = Window()) {
        // Room for the longest path the file system takes, not MAX_PATH.
        std::vector<TCHAR> path(32768, 0);
        ::SendMessage(window, UM_EDITOR_GET_PATH, path.size(), reinterpret_cast<LPARAM>(path.data()));
        // The window's own answer comes before the stored path, which may be out of date while a
        // window is bound.
        return CString(path.data());
    }
    std::lock_guard lock(m_pathLock);
    return m_path;
}

// Forgets the window and view and stores the path for later. The view itself is not told: Close
// and Release send the detach message afterwards, so they have to read handle, view and path
// first.
long CXEditor::ReleaseEditor(const CString& path)
{
    m_hwnd.exchange(nullptr);
    m_view.exchange(nullptr);
    std::lock_guard lock(m_pathLock);
    m_path = path;
    return 0;
}

void CXEditor::OnFinalRelease()
{
    // An attached object is held by its view's client list, so the last
    // reference goes only after the view let it go: nothing to detach.
    m_hwnd.store(nullptr);
    // Cleared along with the handle, so nothing run by the base class's final release finds a
    // binding.
    m_view.store(nullptr);
    CCmdTarget::OnFinalRelease();
}

bool CXEditor::Open()
{
    // An editor that still has its window is left as it is, and the answer is true.
    if (!Window()) {
        CString path;
        {
            // The path is copied under the lock, which is let go before the main window is asked.
            // Opening can run scripts that need the same lock.
            std::lock_guard lock(m_pathLock);
            path = m_path;
        }
        // A path that is empty or no longer a file is not an error: nothing opens and the answer
        // is false.
        if (!path.IsEmpty() && IsFile(path)) {
            OpenDocumentOptions options;
            // A document that was hidden when bound is opened hidden and without taking the focus.
            options.makeVisible = options.activate = m_visible;
            const LRESULT document = SendToMainFrame(UM_OPEN_DOCUMENT, reinterpret_cast<WPARAM>(&options),
                                                     reinterpret_cast<LPARAM>(path.GetString()));
            if (!document) throw DispatchException(1001, u"Too many files are open");
            auto* view = reinterpret_cast<CView*>(SendToMainFrame(UM_GET_SOURCE_VIEW, 0, document));
            // The document may open in another kind of view. The editor then stays unbound and the
            // final check answers false.
            if (auto* edit = dynamic_cast<CSourceEdit*>(view)) SetEditWindow(edit);
        }
    }
    SendToMainFrame(UM_RUN_IDLE_UPDATE, 0, 0);
    return Window() != nullptr;
}

bool CXEditor::Close(bool save, bool ask)
{
    // Handle and view are read before ReleaseEditor empties them, since both are needed for the
    // messages below.
    const HWND window = Window();
    CSourceEdit* view = m_view.load();
    if (!window) {
        // Closing an editor that has no window also drops its stored path, so a later Open has
        // nothing to reopen.
        ReleaseEditor(CString());
        return false;
    }
    // Has to be asked while the window is still bound. Stored by ReleaseEditor, it lets Open bring
    // the file back and lets path and name go on answering.
    const CString path = GetPathName();
    const bool visible = ::IsWindowVisible(window) != FALSE;
    // The binding goes before the window closes, so script code run by the closing finds this
    // object already detached.
    ReleaseEditor(path);
    ::SendMessage(window, UM_EDITOR_DETACH_CLIENT, 0, reinterpret_cast<LPARAM>(GetIDispatch(FALSE)));
    // A hidden window never asks.
    SendToMainFrame(UM_CLOSE_VIEW, MAKEWPARAM(save ? 1 : 0, ask && visible ? 1 : 0), reinterpret_cast<LPARAM>(view));
    return true;
}

// Lets go of the window and closes it just when nobody else uses it, whereas Close closes it
// regardless. The answer says whether there was a window to let go of, not whether it was closed.
bool CXEditor::Release(bool save, bool ask)
{
    const HWND window = Window();
    CSourceEdit* view = m_view.load();
    bool released = false;
    if (window) {
        // Path and visibility are read first, because the steps after them end the binding.
        const CString path = GetPathName();
        const bool visible = ::IsWindowVisible(window) != FALSE;
        ReleaseEditor(path);
        // The detach answer is the number of users left and decides about the close below, so it
        // must come before that decision.
        const LRESULT others =
            ::SendMessage(window, UM_EDITOR_DETACH_CLIENT, 0, reinterpret_cast<LPARAM>(GetIDispatch(FALSE)));
        // Nobody else uses the window: a visible one answers 0; a hidden one
        // (which no visible view counts for) -1.
        if (visible ? others == 0 : others < 0)
            SendToMainFrame(UM_CLOSE_VIEW, MAKEWPARAM(save ? 1 : 0, ask && visible ? 1 : 0),
                            reinterpret_cast<LPARAM>(view));
        released = true;
    } else {
        ReleaseEditor(CString());
    }
    // Sent with and without a window, as in Open, so the main window's state catches up before the
    // script goes on.
    SendToMainFrame(UM_RUN_IDLE_UPDATE, 0, 0);
    return released;
}
