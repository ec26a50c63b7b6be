/*
 * Loads a method's line and variable tables when they are first needed and answers lookups between
 * lines and code indexes. Each Ensure method queues a command on the active session and waits
 * until the loaded flag is set; without a session it returns with the table still missing. For a
 * method without variable information, the slots are worked out from its signature instead.
 */
#include "java/jdwp/CJPDAMethod.h"

#include "java/jdwp/CJPDAClass.h"
#include "java/jdwp/CJPDAGetLineTableFor.h"
#include "java/jdwp/CJPDAGetVariableTableFor.h"
#include "java/jdwp/JDWPValueRows.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/JDWPNestedWait.h"

void CJPDAMethod::EnsureLineTable()
{
    if (m_lineTableLoaded || !HasCode()) return;
    CJPDASession* session = CJPDASession::Active();
    if (!session) return;
    // The wait object is made before the command is queued, and the loaded flag is what ends the
    // wait.
    JDWPNestedWait wait;
    session->QueueUrgentCommand(new CJPDAGetLineTableFor(m_class, this));
    wait.Until([this] { return m_lineTableLoaded; });
}

CJPDAMethod::~CJPDAMethod() { JDWPValueRows::ReleaseTree(m_localsRoot); }

void CJPDAMethod::EnsureVariableTable()
{
    if (m_variableTableLoaded) return;
    CJPDASession* session = CJPDASession::Active();
    if (!session) return;
    JDWPNestedWait wait;
    session->QueueUrgentCommand(new CJPDAGetVariableTableFor(m_class, this));
    wait.Until([this] { return m_variableTableLoaded; });
}

namespace {

// A length that keeps a slot in scope at every code index.
constexpr std::int32_t kWholeMethod = 0x7FFFFFFF;

// One parameter type of a signature from `at`, which is moved past it; its
// frame width in `width`; empty at ')' or the end.
std::string NextParameterSignature(const std::string& signature, std::size_t& at, int& width)
{
    const std::size_t start = at;
    while (at < signature.size() && signature[at] == '[') ++at;
    // Moving to the end here also stops the caller before it could take the return type for a
    // parameter.
    if (at >= signature.size() || signature[at] == ')') {
        at = signature.size();
        return {};
    }
    const bool array = at > start;
    const char c = signature[at];
    if (c == 'L') {
        const std::size_t end = signature.find(';', at);
        at = end == std::string::npos ? signature.size() : end + 1;
    } else {
        ++at;
    }
    // An array is a reference and takes one slot even when its elements are long or double, so
    // "[J" has width 1 and "J" width 2.
    width = !array && (c == 'J' || c == 'D') ? 2 : 1;
    return signature.substr(start, at - start);
}

} // namespace

// For an instance method with "(IJ[DLjava/lang/String;)V", "this" gets slot 0, "param 1" slot 1,
// "param 2" slot 2, "param 3" slot 4 because the long takes two, and "param 4" slot 5;
// m_argumentCount becomes 5. In a static method the names start at "param 0" and the slots at 0.
void CJPDAMethod::MakeDefaultVariableSlots()
{
    m_variableTableLoaded = true;
    m_variables.clear();
    int slot = 0;
    int number = 0;
    if (!IsStatic()) {
        CJPDAVariableSlot self;
        self.name = "this";
        self.signature = m_class ? m_class->m_signature : std::string();
        self.length = kWholeMethod;
        self.slot = slot++;
        m_variables.push_back(std::move(self));
        number = 1;
    }
    std::size_t at = m_signature.find('(');
    at = at == std::string::npos ? m_signature.size() : at + 1;
    int width = 1;
    for (std::string type = NextParameterSignature(m_signature, at, width); !type.empty();
         type = NextParameterSignature(m_signature, at, width)) {
        CJPDAVariableSlot parameter;
        parameter.name = "param " + std::to_string(number++);
        parameter.signature = std::move(type);
        parameter.length = kWholeMethod;
        parameter.slot = slot;
        slot += width;
        m_variables.push_back(std::move(parameter));
    }
    m_argumentCount = int(m_variables.size());
}

// The index is written only when the line is found, which lets CodeIndexForLine preset its 0. A
// null pointer asks just whether the line exists.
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
    // An index before all entries falls back to the line of the first one in the table.
    return best ? best->line : m_lines.front().line;
}

int CJPDAMethod::LineForCodeIndex(std::int64_t codeIndex)
{
    EnsureLineTable();
    return LineInTable(codeIndex);
}
