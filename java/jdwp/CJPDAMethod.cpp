#include "java/jdwp/CJPDAMethod.h"

#include "java/jdwp/CJPDAGetLineTableFor.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/JDWPNestedWait.h"

void CJPDAMethod::EnsureLineTable()
{
    if (m_lineTableLoaded || !HasCode()) return;
    CJPDASession* session = CJPDASession::Active();
    if (!session) return;
    JDWPNestedWait wait;
    session->QueueUrgentCommand(new CJPDAGetLineTableFor(m_class, this));
    wait.Until([this] { return m_lineTableLoaded; });
}

bool CJPDAMethod::HasLine(int line, std::int64_t* codeIndex) const
{
    for (const CJPDALineEntry& entry : m_lines) {
        if (entry.line == line) {
            if (codeIndex) *codeIndex = entry.codeIndex;
            return true;
        }
    }
    return false;
}

std::int64_t CJPDAMethod::CodeIndexForLine(int line)
{
    EnsureLineTable();
    std::int64_t index = 0;
    HasLine(line, &index);
    return index;
}

int CJPDAMethod::LineInTable(std::int64_t codeIndex) const
{
    if (m_lines.empty() || codeIndex > m_end) return -1;
    const CJPDALineEntry* best = nullptr;
    for (const CJPDALineEntry& entry : m_lines)
        if (entry.codeIndex <= codeIndex && (!best || entry.codeIndex > best->codeIndex)) best = &entry;
    return best ? best->line : m_lines.front().line;
}

int CJPDAMethod::LineForCodeIndex(std::int64_t codeIndex)
{
    EnsureLineTable();
    return LineInTable(codeIndex);
}
