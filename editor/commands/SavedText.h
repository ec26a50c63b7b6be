// The text a command took out of a view: the characters, the outline shape
// of their lines and the records of the lines whose children the removal
// promoted. The command owns all three and hands them back to the view when
// it puts the text back, so the lines return with their outline shape and
// their former children are linked under them again.
#pragma once

#include "editor/lines/LineOutlineInfo.h"
#include "editor/lines/TextPosition.h"

#include <memory>

class CLinesPromotedList;
class CSourceEdit;

struct SavedText {
    SavedText() = default;
    SavedText(const SavedText&) = delete;
    SavedText& operator=(const SavedText&) = delete;
    ~SavedText();

    // Saves the document range [start, end) and deletes it from the view;
    // the removed lines are kept (replacing any kept before).
    void Take(CSourceEdit* view, TextPosition start, TextPosition end, bool repaint);
    // Re-inserts the saved text at start with its exact shape and removed
    // lines; answers the end of the inserted text (start when none is saved).
    TextPosition Restore(CSourceEdit* view, TextPosition start, bool repaint);
    bool HasText() const { return text && text[0]; }

    std::unique_ptr<TCHAR[]> text;
    // The shape in its clipboard form (what a copy of the range gives).
    LineOutlineInfo outline;
    // The exact shape the undo puts back: the depth and fold state of every
    // line whose record the removal took, the first and the last included.
    LineOutlineInfo shape;
    CLinesPromotedList* removed = nullptr;
};

// Deletes a document range whose removed lines nobody keeps.
void DeleteDroppingLines(CSourceEdit* view, TextPosition start, TextPosition end, bool repaint);
// Collapses the selection at a document position after an insertion: on the
// row of the end line, or at the end of the shown line whose fold holds it.
void CaretAfterInsertion(CSourceEdit* view, TextPosition end);
