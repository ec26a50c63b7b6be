/*
 * Turns a file into indented text and inserts it with a single InsertText call. The constructor
 * fixes the indentation level from the line of the position, BuildText reads and converts the
 * file, and Execute keeps the end of the insertion in m_end, the only record of how much Undo has
 * to remove. Redo is a fresh Execute, so m_end is set again to fit a file that has changed in the
 * meantime.
 */
#include "editor/commands/CInsertFileCommand.h"

#include "app/shared/CodePages.h"
#include "app/shared/PathRoutines.h"
#include "editor/commands/SavedText.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/lines/TabText.h"
#include "editor/view/CSourceEdit.h"

#include "platform/base/stdiofile.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

CLineData* LineAt(CSourceEdit* view, int line)
{
    CSourceDoc* doc = view ? view->GetSourceDocument() : nullptr;
    return doc ? doc->m_lines.GetLine(line) : nullptr;
}

} // namespace

CInsertFileCommand::CInsertFileCommand(LPCTSTR path, int line, int character, CSourceEdit* view)
    : m_position{line, character}, m_end{line, character}, m_path(path ? path : u"")
{
    // LineAt accepts a null view, so the level just stays 0 when there is no view, document or
    // line.
    if (CLineData* record = LineAt(view, line)) {
        const std::u16string text(record->m_pText, record->m_nLength);
        const bool spaces = view->IsIndentSpaceOption() || view->IsTabsAsSpaces();
        bool onStop = false;
        m_nIndentLevel = ::GetIndentLevel(text.c_str(), view->GetIndentSize(), spaces, &onStop);
    }
}

bool CInsertFileCommand::CanRepeat(CSourceEdit* view) { return !view->HasSelection(); }

CSourceEditCommand* CInsertFileCommand::CreateRepeat(CSourceEdit* view)
{
    const TextPosition caret = view->GetCaretLinePosition();
    // The constructor measures the caret's line, so a repeat takes its own indentation level and
    // not this command's.
    return new CInsertFileCommand(m_path.c_str(), caret.line, caret.character, view);
}

std::u16string CInsertFileCommand::BuildText(CSourceEdit* view) const
{
    std::u16string text;
    FILE* file = _wfopen(m_path.c_str(), u"rb");
    if (!file) return text;
    const int n = std::max(0, static_cast<int>(m_nIndentLevel));
    const std::u16string indent(n, u'\t');
    bool firstTrimmed = false;
    // At character 0 the file's text starts at once. Further right it needs either a new line of
    // its own or, on a blank line, a shortened first indentation.
    if (m_position.character != 0) {
        CLineData* line = LineAt(view, m_position.line);
        bool blank = true;
        // A missing or empty line counts as blank, since the loop then finds nothing.
        for (int i = 0; line && i < line->m_nLength; ++i)
            if (!IsLineWhitespace(line->m_pText[i])) blank = false;
        // In the leading blanks of a line the first line of the file only
        // completes the indentation already there.
        if (blank) firstTrimmed = true;
        else text += u'\n';
    }
    // A line longer than the buffer comes in pieces: they are joined before
    // the line is converted and indented, so that neither the indentation
    // nor a character split between two pieces lands inside the line.
    std::vector<char> buffer(std::max(2, 1024 - n));
    std::string line;
    bool first = true;
    auto addLine = [&] {
        const CString wide = MultiByteToNewWide(line.c_str(), static_cast<int>(line.size()));
        // With level 3 and character 1 the first line gets two tabs, which complete the one
        // already there. With character 5 the minimum is 3 and nothing is added; substr would
        // throw for a start beyond the string's end.
        if (first && firstTrimmed) text += indent.substr(std::min<size_t>(m_position.character, n));
        else text += indent;
        text.append(static_cast<LPCTSTR>(wide), wide.GetLength());
        first = false;
        line.clear();
    };
    // A piece without a line feed at its end is part of a longer line and stays in `line` until
    // the rest has been read.
    while (ReadTextLine(buffer.data(), static_cast<int>(buffer.size()), file)) {
        line += buffer.data();
        if (!line.empty() && line.back() == '\n') addLine();
    }
    // The last line of a file that does not end in a line feed is still waiting here.
    if (!line.empty()) addLine();
    fclose(file);
    return text;
}

int CInsertFileCommand::Execute(CSourceEdit* view)
{
    if (view->HasSelection()) view->CollapseSelection();
    const std::u16string text = BuildText(view);
    LineOutlineInfo outline;
    outline.Rewind();
    m_end = view->InsertText(text.c_str(), &outline, nullptr, true, m_position);
    CaretAfterInsertion(view, m_end);
    return 1;
}

void CInsertFileCommand::Undo(CSourceEdit* view)
{
    if (view->HasSelection()) view->CollapseSelection();
    DeleteDroppingLines(view, m_position, m_end, true);
    view->GoToPosition(m_position.line, m_position.character, true);
}
