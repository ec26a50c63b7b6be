// Moving text within a document.
#include "editor/commands/CMoveCommand.h"

#include "editor/view/CSourceEdit.h"

#include <string>

CMoveCommand::CMoveCommand(TextPosition sourceStart, TextPosition sourceEnd, TextPosition target)
    : m_sourceStart(sourceStart), m_sourceEnd(sourceEnd), m_target(target), m_movedEnd(target)
{
}

int CMoveCommand::Execute(CSourceEdit* view)
{
    if (!TextPosIsBefore(m_sourceStart, m_sourceEnd)) return 0;
    // The target as it will stand once the source is deleted.
    if (TextPosIsAtOrAfter(m_target, m_sourceEnd)) {
        if (m_target.line == m_sourceEnd.line)
            m_target.character = m_target.character - m_sourceEnd.character + m_sourceStart.character;
        m_target.line -= m_sourceEnd.line - m_sourceStart.line;
    }
    return Move(view);
}

int CMoveCommand::Move(CSourceEdit* view)
{
    if (!TextPosIsBefore(m_sourceStart, m_sourceEnd)) return 0;
    view->CollapseSelection();
    m_saved.Take(view, m_sourceStart, m_sourceEnd, false);
    // The insertion clamps a target past the text; its undo must remove the
    // text from where it went.
    view->ClampLinePosition(m_target);
    std::u16string text = m_saved.text ? m_saved.text.get() : u"";
    // Whole lines dropped at a line start keep their line ends; anything
    // else is inserted without the trailing ones.
    if (m_sourceEnd.character != 0 || m_target.character != 0) {
        while (!text.empty() && text.back() == u'\n') text.pop_back();
        while (!text.empty() && text.back() == u'\r') text.pop_back();
    }
    m_saved.outline.Rewind();
    m_movedEnd = view->InsertText(text.c_str(), &m_saved.outline, nullptr, false, m_target);
    // Colour and repaint every line between the two places.
    const int span = m_sourceEnd.line - m_sourceStart.line;
    int first = m_sourceStart.line, last = m_sourceStart.line;
    if (m_sourceStart.line < m_target.line) last = m_target.line + span;
    else if (m_target.line < m_sourceStart.line) first = m_target.line, last = m_sourceEnd.line;
    if (CLineData* line = view->GetLineData(first)) view->ColorLinesThrough(line, last);
    for (int l = first; l <= last; ++l) {
        if (CLineData* line = view->GetLineData(l)) view->InvalidateLine(line);
    }
    view->SetSelection(m_target, m_movedEnd);
    return 1;
}

void CMoveCommand::Undo(CSourceEdit* view)
{
    view->CollapseSelection();
    DeleteDroppingLines(view, m_target, m_movedEnd, true);
    m_saved.Restore(view, m_sourceStart, true);
    view->SetSelection(m_sourceStart, m_sourceEnd);
}

void CMoveCommand::Redo(CSourceEdit* view) { Move(view); }
