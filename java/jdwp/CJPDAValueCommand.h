// The source of a value row's children: kept by the row, and copied into a
// request that runs on the socket thread when the row is first expanded or
// shown again after a new stop. The copy that runs holds a reference on the
// row; the one the row keeps does not.
#pragma once

#include "java/jdwp/CJPDACommand.h"
#include "java/jdwp/CJPDAIdentifier.h"

#include "scriptobjects/ui/TreeNodeValueSource.h"

class CXTreeNode;

class CJPDAValueCommand : public CJPDACommand, public TreeNodeValueSource {
public:
    CJPDAValueCommand(CXTreeNode& row, const CJPDAIdentifier& objectId);
    ~CJPDAValueCommand() override;

    void AddSourceRef() override { AddRef(); }
    void ReleaseSource() override { Release(); }

    // A copy to queue, holding the row.
    virtual CJPDAValueCommand* Clone() const = 0;
    // Makes or updates the row's children and their values (socket thread;
    // it waits for the VM's answers while serving the connection).
    virtual void Fill(CJDWChannel& channel) = 0;

    // No packet of its own: the work is done, with the requests it needs.
    int Send(CJDWChannel& channel) override;

    // Queues a copy of the row's source on the running connection; false
    // when none runs or the row has none. The tree table's definer.
    static bool QueueFor(CXTreeNode* row);

    CXTreeNode& m_row;
    CJPDAIdentifier m_objectId;

protected:
    // The copy that runs holds its row.
    void HoldRow();

private:
    bool m_holdsRow = false;
};
