/*
 * Queues the work that fills a value row's children. QueueFor, installed as the tree's definer
 * during static initialization, clones the source kept by the row onto the active session, and the
 * clone's Send calls Fill.
 */
#include "java/jdwp/CJPDAValueCommand.h"

#include "java/jdwp/CJPDASession.h"

#include "scriptobjects/ui/CXTreeNode.h"

namespace {

// Expanding a value row asks the running connection for its children.
const bool g_definerInstalled = (SetTreeNodeDefiner(&CJPDAValueCommand::QueueFor), true);

} // namespace

CJPDAValueCommand::CJPDAValueCommand(CXTreeNode& row, const CJPDAIdentifier& objectId)
    : m_row(row), m_objectId(objectId)
{
}

CJPDAValueCommand::~CJPDAValueCommand()
{
    if (m_holdsRow) m_row.ExternalRelease();
}

void CJPDAValueCommand::HoldRow()
{
    // At most one reference is taken, matching the single release in the destructor.
    if (m_holdsRow) return;
    m_row.ExternalAddRef();
    m_holdsRow = true;
}

int CJPDAValueCommand::Send(CJDWChannel& channel)
{
    Fill(channel);
    return 6;
}

bool CJPDAValueCommand::QueueFor(CXTreeNode* row)
{
    (void)g_definerInstalled;
    CJPDASession* session = CJPDASession::Active();
    auto* source = row ? dynamic_cast<CJPDAValueCommand*>(row->ValueSource()) : nullptr;
    if (!session || !source || session->m_connectionEnded) return false;
    session->QueueUrgentCommand(source->Clone());
    return true;
}
