/*
 * Runs a Boost regular expression over a document's text, forwards or backwards, by document line
 * or by display row. The public searches pick an iterator type and hand over to FindInRange or
 * FindBefore, which clamp the positions, match under a time budget and note whether the match is
 * valid and which iterator type made it. Format and GetSubMatch read those stored results, so they
 * answer only after a successful search and until the next one starts. The results hold iterators
 * into the document, not copied text, so they must be used before the document changes.
 */
#include "editor/search/CBoostRegexInfo.h"

#include "app/shared/AppServices.h"
#include "app/shared/OutputLines.h"
#include "editor/document/CSourceDoc.h"
#include "editor/search/DocumentCharIterators.h"
#include "editor/search/RegexStatusTexts.h"
#include "editor/search/WholeWordMatch.h"
#include "editor/view/CSourceEdit.h"
#include "platform/mfc/CException.h"

#include <boost/regex/icu.hpp>

#include <exception>
#include <string>
#include <type_traits>
#include <vector>

// The budget lives beside the results because the iterators stored in them keep pointing to it
// after a search has returned.
struct CBoostRegexInfo::Compiled {
    boost::u32regex expression;
    std::unique_ptr<boost::match_results<DocLineIterator>> lineResults;
    std::unique_ptr<boost::match_results<DocRowIterator>> rowResults;
    // Which results the last match went to.
    bool lastByRow = false;
    // Shared by the iterators of the current search and of the results.
    RegexSearchBudget budget;

    // The branch must be decided at compile time, as the two members have different types.
    template <class It>
    std::unique_ptr<boost::match_results<It>>& Results()
    {
        if constexpr (std::is_same_v<It, DocRowIterator>)
            return rowResults;
        else
            return lineResults;
    }
    template <class It>
    boost::match_results<It>& MakeResults()
    {
        auto& results = Results<It>();
        if (!results) results = std::make_unique<boost::match_results<It>>();
        return *results;
    }
};

namespace {

template <class It>
constexpr bool kByRow = std::is_same_v<It, DocRowIterator>;

// The position at the end of the last line (row); line -1 without lines.
TextPosition DocumentEnd(const CSourceDoc* doc, bool byRow)
{
    const int last = LastDocIndex(doc, byRow);
    if (last < 0) return {-1, 0};
    const CLineData* record = FetchDocRecord(doc, last, byRow);
    return {last, record ? record->m_nLength : 0};
}

// `pos` moved onto the document: before the start it is the start, past the
// end of its line the line end, past the document's end that end. A search
// between two such positions always reaches its end.
TextPosition ClampToDocument(const CSourceDoc* doc, bool byRow, TextPosition pos, TextPosition docEnd)
{
    // If the last line is 4 with length 10, {4, 25} and {9, 0} both become {4, 10}, {2, 99} on a
    // line of 8 becomes {2, 8}, and {-1, 5} becomes {0, 0}.
    if (pos.line < 0) return {0, 0};
    if (TextPosIsAfter(pos, docEnd)) return docEnd;
    const CLineData* record = FetchDocRecord(doc, pos.line, byRow);
    const int length = record ? record->m_nLength : 0;
    if (pos.character < 0) pos.character = 0;
    if (pos.character > length) pos.character = length;
    return pos;
}

boost::match_flag_type SearchFlags(TextPosition first)
{
    // Empty matches are refused, so a pattern such as 'x*' cannot succeed without taking a
    // character. FindInRange relies on this to move forward on each pass.
    boost::match_flag_type flags = boost::match_not_null;
    // A search from inside the document sees the character before its start:
    // '^', '\b' and '\A' hold there only as they would in the whole text.
    if (first.line != 0 || first.character != 0) flags |= boost::match_prev_avail | boost::match_not_bob;
    return flags;
}

// Looks at the first character only: '^ab' counts, '(^ab)' does not. The answer decides the step
// size of FindBefore.
bool IsAnchoredPattern(const CString& pattern) { return !pattern.IsEmpty() && pattern[0] == u'^'; }

} // namespace

CBoostRegexInfo::CBoostRegexInfo(std::unique_ptr<Compiled> compiled, bool matchCase, bool wholeWord,
                                 const CString& pattern)
    : m_pCompiled(std::move(compiled)), m_bWholeWord(wholeWord ? 1 : 0), m_bMatchCase(matchCase ? 1 : 0),
      m_strPattern(pattern)
{
}

// Defined here because deleting the Compiled object needs its complete type.
CBoostRegexInfo::~CBoostRegexInfo() = default;

// The caller owns the returned object. Null means that the pattern did not compile and that the
// user has already seen the message.
CBoostRegexInfo* CreateBoostRegexInfo(const CString& pattern, bool matchCase, bool wholeWord)
{
    auto compiled = std::make_unique<CBoostRegexInfo::Compiled>();
    int status = -1;
    try {
        // With no_except, Boost reports a malformed pattern through status() instead of throwing.
        // The handler below covers what is still thrown, such as a failed allocation, and leaves a
        // nonzero status.
        boost::regex_constants::syntax_option_type options = boost::regex_constants::perl | boost::regex_constants::no_except;
        if (!matchCase) options |= boost::regex_constants::icase;
        const char16_t* text = pattern.GetString();
        // The 16-bit units are read as UTF-16, so a surrogate pair in the pattern becomes one code
        // point.
        compiled->expression = boost::make_u32regex(text, text + pattern.GetLength(), options);
        status = compiled->expression.status();
    } catch (const std::exception&) {
        status = -1;
    }
    if (status == 0) return new CBoostRegexInfo(std::move(compiled), matchCase, wholeWord, pattern);
    CString message;
    message.Format(u"Error: %s in regular expression: '%s'\r\n", RegexStatusText(status), pattern.GetString());
    AppServices::MessageBox(message, MB_OK);
    return nullptr;
}

// Does not return: it reports the reason and then throws the MFC user exception. Both searches
// call it after their try blocks, so what follows the call runs only for a search that was
// completed.
void CBoostRegexInfo::AbandonSearch(const char16_t* why)
{
    m_bLastMatchValid = 0;
    CString line;
    line.Format(u"Regular expression %s - expression may be badly formed or too complex.\r\n", why);
    WriteOutput(line, -3, nullptr, 1, 1);
    AfxThrowUserException();
}

// A null `end` means the document's end. With `once`, only the first match is considered, and if
// the whole-word test refuses it the search fails.
template <class It>
bool CBoostRegexInfo::FindInRange(CSourceEdit* view, TextPosition start, const TextPosition* end, bool once,
                                  TextPosition* matchStart, TextPosition* matchEnd)
{
    // Cleared before the early returns, so that a failed search never leaves the previous match
    // usable.
    m_bLastMatchValid = 0;
    auto& results = m_pCompiled->MakeResults<It>();
    const CSourceDoc* doc = view ? view->GetSourceDocument() : nullptr;
    const TextPosition docEnd = DocumentEnd(doc, kByRow<It>);
    if (docEnd.line < 0) return false;
    start = ClampToDocument(doc, kByRow<It>, start, docEnd);
    const TextPosition stop = end ? ClampToDocument(doc, kByRow<It>, *end, docEnd) : docEnd;
    if (!TextPosIsBefore(start, stop)) return false;

    // Restarted once for the whole loop: all passes after refused matches share the same
    // allowance.
    m_pCompiled->budget.Restart();
    It first(doc, start, &m_pCompiled->budget);
    const It last(doc, stop, &m_pCompiled->budget);
    boost::match_flag_type flags = SearchFlags(start);
    bool outcome = false;
    bool abandoned = false;
    const char16_t* why = nullptr;
    try {
        for (;;) {
            if (!boost::u32regex_search(first, last, results, m_pCompiled->expression, flags)) break;
            const TextPosition from = results[0].first.Position();
            const TextPosition to = results[0].second.Position();
            bool counts = !m_bWholeWord;
            // In whole-word mode a match that spans lines is refused untested, since the test
            // takes one line record and two columns.
            if (!counts && from.line == to.line)
                counts = IsWholeWordMatch(view, FetchDocRecord(doc, from.line, kByRow<It>), from.character,
                                          to.character);
            // The output positions are written only on success. For whole word 'cat' in 'concat
            // cat', the match at 3 to 6 is refused, the search resumes at 6 and takes 7 to 10.
            if (counts) {
                *matchStart = from;
                *matchEnd = to;
                outcome = true;
                break;
            }
            if (once) break;
            // On after the refused match, its last character still seen.
            first = results[0].second;
            // Needed when the search began at {0, 0}, where SearchFlags leaves both flags out.
            flags |= boost::match_prev_avail | boost::match_not_bob;
        }
    } catch (const RegexSearchTimeout& timeout) {
        abandoned = true;
        why = timeout.text;
    } catch (const std::exception&) {
        // The library gave up: too complex for its own limits.
        abandoned = true;
        why = u"resource limit";
    }
    if (abandoned) AbandonSearch(why);
    if (outcome) {
        m_bLastMatchValid = 1;
        // Tells the readers which of the two result sets is current; the other may still hold an
        // older match.
        m_pCompiled->lastByRow = kByRow<It>;
    }
    return outcome;
}

// Walks the start of the search back from `start` while its end stays fixed. The first acceptable
// match fixes where the result ends; the walk then goes on while the match found still ends there,
// to get the longest reach to the left. For 'a+' in 'aaa' from column 3, the starts 2, 1 and 0
// give 2 to 3, 1 to 3 and 0 to 3, and the last is returned.
template <class It>
bool CBoostRegexInfo::FindBefore(CSourceEdit* view, TextPosition start, TextPosition* matchStart,
                                 TextPosition* matchEnd)
{
    m_bLastMatchValid = 0;
    auto& results = m_pCompiled->MakeResults<It>();
    const CSourceDoc* doc = view ? view->GetSourceDocument() : nullptr;
    const TextPosition docEnd = DocumentEnd(doc, kByRow<It>);
    if (docEnd.line < 0) return false;
    start = ClampToDocument(doc, kByRow<It>, start, docEnd);

    const bool anchored = IsAnchoredPattern(m_strPattern);
    m_pCompiled->budget.Restart();
    It a(doc, start, &m_pCompiled->budget);
    // This end never moves, so no match can reach past the position the caller gave.
    const It b(doc, start, &m_pCompiled->budget);
    const TextPosition origin{0, 0};
    // Every search of the walk counts against the time this operation began.
    auto stepBack = [&] {
        if (!anchored) {
            --a;
            return;
        }
        // A pattern beginning with '^' is tried at line starts only: {5, 3} goes to {5, 0}, then
        // to {4, 0}. From {0, 0} the step gives {-1, 0}, which lies before the origin.
        const TextPosition at = a.Position();
        a.MoveTo(doc, {at.character == 0 ? at.line - 1 : at.line, 0});
    };
    auto search = [&](const It& from) {
        // The flags are worked out anew for each start, because only {0, 0} has no character
        // before it.
        return boost::u32regex_search(from, b, results, m_pCompiled->expression, SearchFlags(from.Position()));
    };

    bool found = false;
    TextPosition foundStart{}, foundEnd = start;
    // Where the search began that found the match taken, so that the results
    // can be made to describe it again.
    It foundFrom = a;
    bool resultsCurrent = false;
    const char16_t* why = nullptr;
    try {
        // The origin itself is searched too; the walk ends once it has stepped before it.
        while (!TextPosIsBefore(a.Position(), origin)) {
            const bool hit = search(a);
            // Each search overwrites the results, even when its match is not taken.
            resultsCurrent = false;
            // Until something is found any hit may be taken; afterwards only one with the same
            // end.
            if (hit && (!found || TextPosIsEqual(results[0].second.Position(), foundEnd))) {
                const TextPosition from = results[0].first.Position();
                const TextPosition to = results[0].second.Position();
                bool counts = !m_bWholeWord;
                if (!counts && from.line == to.line)
                    counts = IsWholeWordMatch(view, FetchDocRecord(doc, from.line, kByRow<It>), from.character,
                                              to.character);
                if (counts) {
                    foundStart = from;
                    foundEnd = to;
                    found = true;
                    foundFrom = a;
                    resultsCurrent = true;
                }
                stepBack();
                continue;
            }
            if (!found) {
                stepBack();
                continue;
            }
            // Found already, and from here the search no longer reaches it:
            // the start one step on is the leftmost that does.
            break;
        }
        // The last search of the walk may have replaced the groups of the match taken. Repeating
        // the search from the same start, with the same flags, restores them for Format and
        // GetSubMatch.
        if (found && !resultsCurrent) search(foundFrom);
    } catch (const RegexSearchTimeout& timeout) {
        why = timeout.text;
    } catch (const std::exception&) {
        why = u"resource limit";
    }
    // This applies even if a match had been found, since its leftmost start was not settled yet.
    if (why) AbandonSearch(why);
    if (found) {
        *matchStart = foundStart;
        *matchEnd = foundEnd;
        m_bLastMatchValid = 1;
        m_pCompiled->lastByRow = kByRow<It>;
    }
    return found;
}

// Expands group references in `format` from the stored match. It fails unless the last search
// succeeded with the same iterator type, so a search by line cannot be formatted by row.
template <class It>
bool CBoostRegexInfo::Format(const CString& format, CString* out)
{
    const auto& results = m_pCompiled->Results<It>();
    if (!results || !m_bLastMatchValid || m_pCompiled->lastByRow != kByRow<It> || format.IsEmpty() || !out)
        return false;
    std::vector<UChar32> units;
    units.reserve(size_t(format.GetLength()));
    const char16_t* f = format.GetString();
    for (int i = 0, n = format.GetLength(); i < n; ++i) {
        const char16_t c = f[i];
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. An unpaired surrogate is passed on as it is.
        if ((c & 0xFC00) == 0xD800 && i + 1 < n && (f[i + 1] & 0xFC00) == 0xDC00) {
            units.push_back(0x10000 + ((UChar32(c) - 0xD800) << 10) + (f[i + 1] - 0xDC00));
            ++i;
        } else {
            units.push_back(c);
        }
    }
    std::u16string text;
    // Copying the groups reads the document again: not part of a search.
    m_pCompiled->budget.Restart();
    try {
        // Turns the code points back into UTF-16, writing a pair where one is needed.
        boost::utf16_output_iterator<std::back_insert_iterator<std::u16string>> sink(std::back_inserter(text));
        boost::BOOST_REGEX_DETAIL_NS::regex_format_imp(sink, *results, units.data(), units.data() + units.size(),
                                                      boost::format_default, m_pCompiled->expression.get_traits());
    } catch (const RegexSearchTimeout&) {
        // Unlike in a search, running out of time here is a plain failure, with no message or
        // exception, and *out keeps its old value.
        return false;
    } catch (const std::exception&) {
        return false;
    }
    *out = CString(std::u16string_view(text));
    // An empty expansion also returns false, although *out has then been set to it.
    return !out->IsEmpty();
}

// The view and the position are not used; the text comes from the stored match alone.
bool CBoostRegexInfo::FormatReplacement(CSourceEdit*, TextPosition, const CString& format, CString* out)
{
    return Format<DocLineIterator>(format, out);
}

bool CBoostRegexInfo::FormatReplacementByRow(CSourceEdit*, TextPosition, const CString& format, CString* out)
{
    return Format<DocRowIterator>(format, out);
}

// Index 0 is the whole match. Either output pointer may be null, and nothing is written on
// failure.
bool CBoostRegexInfo::GetSubMatch(int index, TextPosition* start, TextPosition* end)
{
    if (!m_bLastMatchValid || index < 0) return false;
    auto take = [&](const auto& results) {
        if (!results || index >= int(results->size())) return false;
        const auto& sub = (*results)[index];
        // A group can exist without taking part: after '(a)|(b)' matched 'b', group 1 gives false.
        if (!sub.matched) return false;
        if (start) *start = sub.first.Position();
        if (end) *end = sub.second.Position();
        return true;
    };
    return m_pCompiled->lastByRow ? take(m_pCompiled->rowResults) : take(m_pCompiled->lineResults);
}

// Searches on to the document's end but gives up if the first match is not a whole word, where
// FindNext would go on.
bool CBoostRegexInfo::SearchOnce(CSourceEdit* view, TextPosition start, TextPosition* matchStart,
                                 TextPosition* matchEnd)
{
    return FindInRange<DocLineIterator>(view, start, nullptr, true, matchStart, matchEnd);
}

// The start and the positions returned count display rows, not document lines.
bool CBoostRegexInfo::SearchOnceByRow(CSourceEdit* view, TextPosition start, TextPosition* matchStart,
                                      TextPosition* matchEnd)
{
    return FindInRange<DocRowIterator>(view, start, nullptr, true, matchStart, matchEnd);
}

// Passes over matches that fail the whole-word test until one counts or the document ends.
bool CBoostRegexInfo::FindNext(CSourceEdit* view, TextPosition start, TextPosition* matchStart, TextPosition* matchEnd)
{
    return FindInRange<DocLineIterator>(view, start, nullptr, false, matchStart, matchEnd);
}

bool CBoostRegexInfo::FindNextByRow(CSourceEdit* view, TextPosition start, TextPosition* matchStart,
                                    TextPosition* matchEnd)
{
    return FindInRange<DocRowIterator>(view, start, nullptr, false, matchStart, matchEnd);
}

// A match must lie wholly before `end`, which is clamped to the document like the start.
bool CBoostRegexInfo::FindNextInRange(CSourceEdit* view, TextPosition start, TextPosition end,
                                      TextPosition* matchStart, TextPosition* matchEnd)
{
    return FindInRange<DocLineIterator>(view, start, &end, false, matchStart, matchEnd);
}

bool CBoostRegexInfo::FindNextInRangeByRow(CSourceEdit* view, TextPosition start, TextPosition end,
                                           TextPosition* matchStart, TextPosition* matchEnd)
{
    return FindInRange<DocRowIterator>(view, start, &end, false, matchStart, matchEnd);
}

// The match returned ends at or before `start`.
bool CBoostRegexInfo::FindPrevious(CSourceEdit* view, TextPosition start, TextPosition* matchStart,
                                   TextPosition* matchEnd)
{
    return FindBefore<DocLineIterator>(view, start, matchStart, matchEnd);
}

// As FindPrevious, but the walk and the positions go by display row, and the match must then be
// formatted with FormatReplacementByRow.
bool CBoostRegexInfo::FindPreviousByRow(CSourceEdit* view, TextPosition start, TextPosition* matchStart,
                                        TextPosition* matchEnd)
{
    return FindBefore<DocRowIterator>(view, start, matchStart, matchEnd);
}
