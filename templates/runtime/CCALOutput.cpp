/*
 * Collects a template's output as segments and joins them into text on demand. AppendSegment adds
 * the pieces, marks indentation from the level stack and decides at each line end whether the line
 * is dropped; Lines does the joining. With an editor, kept lines are sent as they end, and the
 * destructor sends the rest. Without one, segments stay until GetText or WriteFile reads them.
 * Kind -3 ends a line, -8 carries an indent width, and -16 or below marks a directive.
 */
#include "templates/runtime/CCALOutput.h"

#include "app/shared/PathRoutines.h"
#include "platform/base/utf.h"
#include "platform/com/oaidl.h"
#include "templates/compiler/CContentTemplateParser.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A member of the Editor object, called through its dispatch interface so
// the work runs where the editor lives.
bool CallEditor(IDispatch* editor, const char16_t* name, std::vector<VARIANT> args, VARIANT* result, WORD kind)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id;
    if (FAILED(editor->GetIDsOfNames(IID_NULL, names, 1, 0x400, &id))) return false;
    // IDispatch::Invoke expects the arguments last to first.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    // A property put must pass its value as an argument named DISPID_PROPERTYPUT.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), kind == DISPATCH_PROPERTYPUT ? &named : nullptr,
                      static_cast<UINT>(reversed.size()), kind == DISPATCH_PROPERTYPUT ? 1u : 0u};
    return SUCCEEDED(editor->Invoke(id, IID_NULL, 0x400, kind, &params, result, nullptr, nullptr));
}

// The caller owns the new string and must free it with VariantClear.
VARIANT Text(const std::u16string& text)
{
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return v;
}

} // namespace

CCALOutput::CCALOutput(std::u16string path, int flags, IDispatch* editor) : editor_(editor), path_(std::move(path))
{
    // Without either flag the CR LF default stays; EolLf wins if both are set. Editor text does
    // not use eol_, as GetText has its own line end.
    if (flags & EolLf) eol_ = u"\n";
    else if (flags & EolCr) eol_ = u"\r";
    if (editor_) {
        editor_->AddRef();
        append_ = (flags & Append) != 0;
        VARIANT on, state;
        on.vt = VT_BOOL;
        on.boolVal = VARIANT_TRUE;
        VariantInit(&state);
        // The Boolean that enableEdit returns is kept for the destructor to set again; with any
        // other result nothing is restored.
        if (CallEditor(editor_, u"enableEdit", {on}, &state, DISPATCH_METHOD) && state.vt == VT_BOOL) {
            editStateKept_ = true;
            editState_ = state.boolVal != VARIANT_FALSE;
        }
        VariantClear(&state);
        if (!append_) CallEditor(editor_, u"removeAll", {}, nullptr, DISPATCH_METHOD);
    } else {
        append_ = (flags & Append) != 0;
        toData_ = (flags & ToData) != 0;
    }
}

CCALOutput::~CCALOutput()
{
    if (!editor_) return;
    // Pending text goes out first, as the state restored next may have editing off. The reference
    // is needed until both calls are done.
    FlushToEditor();
    if (editStateKept_) {
        VARIANT state;
        state.vt = VT_BOOL;
        state.boolVal = editState_ ? VARIANT_TRUE : VARIANT_FALSE;
        CallEditor(editor_, u"enableEdit", {state}, nullptr, DISPATCH_METHOD);
    }
    editor_->Release();
}

void CCALOutput::FlushToEditor()
{
    if (!editor_ || segments_.empty()) return;
    const std::u16string text = GetText();
    // Clearing keeps the next flush from sending the same text again, so for an editor output
    // GetText returns just what is still pending.
    segments_.clear();
    if (text.empty()) return;
    VARIANT v = Text(text);
    CallEditor(editor_, u"append", {v}, nullptr, DISPATCH_METHOD);
    VariantClear(&v);
}

void CCALOutput::AppendSegment(const std::u16string& text, int kind)
{
    if (lineBlank_)
        for (const char16_t c : text)
            if (!CContentTemplateParser::IsControlCharacter(c) && !CContentTemplateParser::IsSpace(c)) {
                lineBlank_ = false;
                break;
            }
    if (kind <= -16) lineDirective_ = true;
    // The marker is added with the first segment after a line end, not at the line end itself, so
    // level changes made in between still count. The very first line gets none.
    if (indentMarker_) {
        int width = 0;
        // Widths add up from the innermost level outward, up to and including the first absolute
        // one: absolute 4, then relative 2 and 3, give 9.
        for (auto it = levels_.rbegin(); it != levels_.rend(); ++it) {
            width += it->width;
            if (!it->relative) break;
        }
        segments_.push_back({width, u"", -8});
    }
    indentMarker_ = kind == -3;
    segments_.push_back({0, text, kind});
    if (kind == -3 || kind == -4) {
        // A blank line is dropped only if it also held a directive; an ordinary empty line is
        // kept.
        if (lineBlank_ && lineDirective_) DropBlankLine();
        else if (editor_) FlushToEditor();
        lineBlank_ = true;
        lineDirective_ = false;
    }
}

void CCALOutput::DropBlankLine()
{
    // Removes the line end, then goes back to the previous -3 segment, which stays because it ends
    // the line before. The -8 marker has no text and goes too; left behind, its width would be
    // added to the next line's.
    segments_.pop_back();
    while (!segments_.empty() && segments_.back().kind != -3) {
        bool visible = false;
        for (const char16_t c : segments_.back().text)
            if (!CContentTemplateParser::IsSpace(c)) visible = true;
        if (visible) break;
        segments_.pop_back();
    }
}

void CCALOutput::SetIndent(const std::u16string& text)
{
    // Changes the innermost level only, and does nothing without one. On a width of 3, "+2" gives
    // a relative 5 and "-5" a relative -2, while "4" gives an absolute 4 that hides the outer
    // levels.
    if (levels_.empty()) return;
    Level& level = levels_.back();
    const std::string narrow = vesk::Utf16ToUtf8(text);
    const int number = std::atoi(narrow.c_str() + ((!narrow.empty() && (narrow[0] == '+' || narrow[0] == '-')) ? 1 : 0));
    if (!narrow.empty() && narrow[0] == '+') {
        level.width += number;
        level.relative = true;
    } else if (!narrow.empty() && narrow[0] == '-') {
        level.width -= number;
        level.relative = true;
    } else {
        level.width = number;
        level.relative = false;
    }
}

void CCALOutput::TrimEnd(const std::u16string& text)
{
    if (segments_.empty()) return;
    std::u16string& last = segments_.back().text;
    // Looks at the last segment only. A given text is removed once if the segment ends with it; an
    // empty one removes a single space or tab.
    if (!text.empty()) {
        if (last.size() >= text.size() && last.compare(last.size() - text.size(), text.size(), text) == 0)
            last.resize(last.size() - text.size());
    } else if (!last.empty() && (last.back() == u' ' || last.back() == u'\t')) {
        last.pop_back();
    }
}

void CCALOutput::IndentText(std::u16string& line, int n)
{
    if (n > 0) {
        line.insert(0, static_cast<size_t>(n), u' ');
    } else if (n < 0) {
        // Removes at most -n leading blanks and stops at other characters: -4 on two blanks and
        // "x" leaves "x".
        size_t k = 0;
        while (k < line.size() && static_cast<int>(k) < -n && CContentTemplateParser::IsSpace(line[k])) ++k;
        line.erase(0, k);
    }
}

std::u16string CCALOutput::Lines(const std::u16string& eol) const
{
    std::u16string result, line;
    int indent = 0;
    for (const Segment& s : segments_) {
        if (s.kind == -8) {
            indent += s.width;
        } else if (s.kind == -3) {
            // One character is taken off for the line end that the segment brings, then eol is
            // added: "ab\n" becomes "ab\r\n" with CR LF.
            line += s.text;
            if (!line.empty()) line.pop_back();
            IndentText(line, indent);
            result += line;
            result += eol;
            line.clear();
            indent = 0;
        } else {
            line += s.text;
        }
    }
    // A last line without a line end is still indented, but gets no eol.
    IndentText(line, indent);
    return result + line;
}

bool CCALOutput::WriteFile(std::u16string& error)
{
    // An output without a path or with an editor has no file to write, which counts as success.
    if (path_.empty() || editor_) return true;
    const std::string narrow = vesk::Utf16ToUtf8(path_);
    // Binary mode keeps the line ends chosen in eol_ from being translated.
    FILE* file = std::fopen(narrow.c_str(), append_ ? "ab" : "wb");
    if (!file) {
        // A generator writing into a fresh tree makes the folders first.
        CString folder;
        if (GetFolderPart(path_.c_str(), folder) && CreateDirectoryPath(folder))
            file = std::fopen(narrow.c_str(), append_ ? "ab" : "wb");
    }
    if (!file) {
        error = u"Error: File " + path_ + u" cannot be opened for writing\n";
        return false;
    }
    // Output files are in the process code page (UTF-8 here), no mark.
    const std::string bytes = vesk::Utf16ToUtf8(Lines(eol_));
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing writes out buffered bytes, so it can fail after a good fwrite. It is done before the
    // test so that the file is closed either way.
    const bool closed = std::fclose(file) == 0;
    if (!ok || !closed) {
        error = u"Error: File " + path_ + u" cannot be opened for writing\n";
        return false;
    }
    return true;
}
