/*
 * Turns a line of text into coloured spans by repeatedly taking the leftmost non-empty match among
 * the expressions and going on from its end. Each expression's element is looked up once before
 * the scan, and the two lists share their indexes.
 */
#include "editor/view/ExpressionColoring.h"

#include "app/templates/CTemplatePattern.h"
#include "app/templates/CColorExpressionList.h"
#include "editor/lines/SyntaxColors.h"

std::vector<ExpressionColorSpan> ColorByExpressions(const CColorExpressionList& expressions, LPCTSTR text,
                                                    int length)
{
    std::vector<ExpressionColorSpan> spans;
    if (!text || length <= 0 || expressions.GetCount() == 0) return spans;
    std::vector<CSyntaxColorItem*> elements;
    for (int i = 0; i < expressions.GetCount(); ++i)
        elements.push_back(FindSyntaxColor(expressions.GetAt(i).m_strName));

    int from = 0;
    while (from < length) {
        int bestStart = length, bestEnd = length, best = -1;
        for (int i = 0; i < expressions.GetCount(); ++i) {
            const CTemplatePattern& pattern = expressions.GetAt(i);
            if (!elements[static_cast<size_t>(i)] || !pattern.IsValid()) continue;
            // An empty match colours nothing: look for the next non-empty one.
            for (int at = from; at < bestStart || (at == bestStart && best < 0);) {
                int start = 0, end = 0;
                if (!pattern.Find(text, length, at, start, end) || start > bestStart) break;
                if (end > start) {
                    // A later expression must start strictly earlier to win, so a tie stays with
                    // the lower index. With matches 4 to 6 and then 2 to 9, the second is taken
                    // and the scan resumes at 9.
                    if (start < bestStart || best < 0) {
                        bestStart = start;
                        bestEnd = end;
                        best = i;
                    }
                    break;
                }
                // Moves past an empty match, which would otherwise be found again at the same
                // place.
                at = start + 1;
            }
        }
        if (best < 0) break;
        spans.push_back({bestStart, bestEnd, elements[static_cast<size_t>(best)]});
        from = bestEnd;
    }
    return spans;
}
