/*
 * Checks script arguments and queries an editor's window by messages. SendMessage returns only
 * after the window has handled the request, so the request and its outline can live on the stack.
 */
#include "scriptobjects/data/EditorSourceText.h"

#include "app/shared/ScriptParams.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/view/EditorMessages.h"
#include "platform/win/winuser.h"
#include "scriptobjects/data/CXEditor.h"

CXEditor* LiveEditorArgument(const VARIANT& value)
{
    auto* editor = dynamic_cast<CXEditor*>(VariantToObject(value, RUNTIME_CLASS(CXEditor)));
    return editor && editor->Window() ? editor : nullptr;
}

bool ReadEditorText(const CXEditor& editor, int endLine, int endChar, std::u16string& text)
{
    text.clear();
    const HWND window = editor.Window();
    if (!window) return false;
    const LRESULT count = ::SendMessage(window, UM_EDITOR_GET_LINE_COUNT, 0, 0);
    if (count <= 0) return false;
    TextRangeRequest request;
    request.startLine = 0;
    request.startChar = 0;
    // Lines count from 0, so in a text of 10 lines both -1 and 12 become 9. The end character is
    // passed on unchanged.
    request.endLine = endLine < 0 || endLine >= count ? static_cast<int32_t>(count - 1) : endLine;
    request.endChar = endChar;
    LineOutlineInfo outline;
    request.outline = &outline;
    if (!::SendMessage(window, UM_EDITOR_GET_TEXT, 0, reinterpret_cast<LPARAM>(&request))) return false;
    text = std::u16string(request.text.View());
    return true;
}

std::u16string EditorPath(const CXEditor& editor) { return std::u16string(editor.GetPathName().View()); }

std::u16string NameArgument(const VARIANT& value)
{
    // Objects are turned away first, before StringFromVariant could ask one for its default value.
    if (VariantToDispatch(value)) return {};
    return StringFromVariant(value, u"");
}
