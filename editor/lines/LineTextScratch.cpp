#include "editor/lines/LineTextScratch.h"

#include "editor/lines/CLineData.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

struct Loan {
    CLineData* line;
    unsigned char* narrow;
    TCHAR* wide;
};

struct Scratch {
    int alive = 0;
    std::vector<Loan> loans;
    // One buffer per place in the loan stack, reused by the next loan in
    // that place; a deque, so that adding one never moves a lent copy.
    std::deque<std::u16string> buffers;
};

thread_local Scratch t_scratch;

// A buffer grown past this for one line is let go when its loan ends.
constexpr size_t kKeptCapacity = 4096;

Loan* LoanOf(const CLineData* line)
{
    for (auto it = t_scratch.loans.rbegin(); it != t_scratch.loans.rend(); ++it)
        if (it->line == line) return &*it;
    return nullptr;
}

} // namespace

LineTextScratch::LineTextScratch() : m_firstLoan(t_scratch.loans.size()) { ++t_scratch.alive; }

LineTextScratch::~LineTextScratch()
{
    Scratch& s = t_scratch;
    for (size_t i = s.loans.size(); i-- > m_firstLoan;) {
        const Loan& loan = s.loans[i];
        // A line given other text meanwhile keeps it.
        if (loan.line && !loan.line->m_pText.IsNarrow() && loan.line->m_pText.Wide() == loan.wide)
            loan.line->m_pText.SetNarrow(loan.narrow);
        std::u16string& buffer = s.buffers[i];
        if (buffer.capacity() > kKeptCapacity) std::u16string().swap(buffer);
    }
    s.loans.resize(m_firstLoan);
    --s.alive;
}

TCHAR* LineTextScratch::Lend(CLineData* line)
{
    Scratch& s = t_scratch;
    if (s.alive == 0 || !line->m_pText.IsNarrow() || line->m_nLength > kLentUpTo) return nullptr;
    const size_t place = s.loans.size();
    if (s.buffers.size() <= place) s.buffers.resize(place + 1);
    std::u16string& buffer = s.buffers[place];
    buffer.resize(size_t(line->m_nLength));
    line->m_pText.CopyTo(buffer.data(), 0, buffer.size());
    unsigned char* narrow = const_cast<unsigned char*>(line->m_pText.Narrow());
    s.loans.push_back(Loan {line, narrow, buffer.data()});
    line->m_pText = buffer.data();
    return buffer.data();
}

void LineTextScratch::Keep(CLineData* line)
{
    if (t_scratch.alive == 0 || line->m_nReallocCount != 0) return;
    Loan* loan = LoanOf(line);
    if (!loan || line->m_pText.IsNarrow() || line->m_pText.Wide() != loan->wide) return;
    auto* own = new TCHAR[size_t(line->m_nLength) + 1];
    std::memcpy(own, loan->wide, size_t(line->m_nLength) * sizeof(TCHAR));
    own[line->m_nLength] = 0;
    line->m_pText = own;
    line->m_nReallocCount = 1;
    loan->line = nullptr;
}

void LineTextScratch::Forget(CLineData* line)
{
    if (t_scratch.alive == 0) return;
    if (Loan* loan = LoanOf(line)) loan->line = nullptr;
}
