/*
 * Fills an object's row in two stages. First it queries the VM for the class, its fields, its
 * superclass and the values, waiting for each answer; then it changes the tree in one piece of
 * tree work. The first fill builds the child rows, and later ones keep them and only show new
 * values. Values are matched to rows by order alone, so the order of requests, rows and replies
 * must stay the same.
 */
#include "java/jdwp/CJPDAObjectValueCommand.h"

#include "java/jdwp/CJPDABytesCommandData.h"
#include "java/jdwp/CJPDAClass.h"
#include "java/jdwp/CJPDAFrame.h"
#include "java/jdwp/CJPDAQuery.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/CJPDAValue.h"
#include "java/jdwp/JDWPClassRegistry.h"
#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPPacketReader.h"
#include "java/jdwp/JDWPValueRows.h"

#include "controlpack/tree/COXTreeItem.h"
#include "platform/base/utf.h"
#include "scriptobjects/ui/CXTreeNode.h"

namespace {

CString Wide(const std::string& text) { return CString(vesk::Utf8ToUtf16(text).c_str()); }

// The values of the fields, read with one request; false when refused.
bool ReadValues(std::uint8_t set, std::uint8_t command, const CJPDAIdentifier& owner,
                const std::vector<const CJPDAField*>& fields, std::vector<CJPDAValue>& values)
{
    // No fields means nothing to ask, which counts as success; otherwise an object without static
    // fields could not be filled.
    if (fields.empty()) return true;
    CJPDABytesCommandData packet(set, command);
    packet.Add(owner).AddI32(std::int32_t(fields.size()));
    // The reply holds values without field identifiers, so this order is the only link between a
    // value and its field.
    for (const CJPDAField* field : fields) packet.Add(field->id);
    return CJPDAQuery::Ask(packet, [&](JDWPPacketReader& reader) {
        const int count = reader.ReadI32();
        for (int i = 0; i < count && !reader.Failed(); ++i) {
            CJPDAValue value;
            if (value.ReadTagged(reader)) values.push_back(value);
        }
        return !reader.Failed();
    });
}

} // namespace

CJPDAObjectValueCommand::CJPDAObjectValueCommand(CXTreeNode& row, const CJPDAIdentifier& objectId,
                                                 CJPDAClass* fixedClass)
    : CJPDAValueCommand(row, objectId), m_fixedClass(fixedClass)
{
}

// The copy works on the same row, object and fixed class. HoldRow is called on the copy here, as
// the constructor does not do it.
CJPDAValueCommand* CJPDAObjectValueCommand::Clone() const
{
    auto* copy = new CJPDAObjectValueCommand(m_row, m_objectId, m_fixedClass);
    copy->HoldRow();
    return copy;
}

void CJPDAObjectValueCommand::Fill(CJDWChannel&)
{
    // A null reference has no class or fields to ask for.
    if (m_objectId.IsNull()) return;
    CJPDAClass* cls = m_fixedClass;
    // A "Superclass" row brings its class along; asking the VM would give the object's actual
    // class and so the wrong fields.
    if (!cls) {
        CJPDABytesCommandData packet(jdwp::SET_OBJECT_REFERENCE, jdwp::CMD_REFERENCE_TYPE);
        packet.Add(m_objectId);
        CJPDAIdentifier classId(JDWPIDKind::ReferenceType);
        if (!CJPDAQuery::Ask(packet, [&](JDWPPacketReader& reader) {
                // The type tag comes before the class identifier and is not needed.
                reader.ReadU8();
                return classId.Read(reader);
            }))
            return;
        cls = JDWPClassRegistry::EnsureClassByID(classId);
    }
    if (!cls || !cls->EnsureFields()) return;
    CJPDAClass* superclass = cls->EnsureSuperclass();
    const bool superclassHasFields = superclass && superclass->HasFields();
    std::vector<const CJPDAField*> instance, statics;
    // The pointers lead into cls->m_fields, so that list must not change until the fill is done.
    // Both groups keep the order of the list.
    for (const CJPDAField& field : cls->m_fields) (field.IsStatic() ? statics : instance).push_back(&field);
    std::vector<CJPDAValue> instanceValues, staticValues;
    // If either request fails, the fill ends before the tree is touched, and the row keeps what it
    // showed.
    if (!ReadValues(jdwp::SET_OBJECT_REFERENCE, jdwp::CMD_OBJECT_VALUES, m_objectId, instance, instanceValues) ||
        !ReadValues(jdwp::SET_REFERENCE_TYPE, jdwp::CMD_STATIC_VALUES, cls->m_classId, statics, staticValues))
        return;

    std::vector<CJPDACommand*> requests;
    CJPDASession* session = CJPDASession::Active();
    // Stored in the row below as the mark of the stop its values belong to; 0 without a session.
    const int stop = session ? session->SuspendCount() : 0;
    RunTreeWork([&] {
        // The row may have lost its tree item while the queries were waiting.
        if (!m_row.LiveItem(true)) return;
        m_row.m_nRefreshMark = stop;
        // Fields of the superclass alone are enough to go on, since they appear under the
        // "Superclass" row.
        if (cls->m_fields.empty() && !superclassHasFields) {
            m_row.SetColumnText(u"{...} - no fields", 1);
            if (CXTreeNode* only = JDWPValueRows::NextRow(m_row, nullptr, u"This object has no fields"))
                JDWPValueRows::RemoveRowsAfter(m_row, only);
            m_row.m_bPopulated = true;
            return;
        }
        // Rows that exist already are kept, so a refresh does not rebuild them.
        const bool build = !m_row.m_bPopulated;
        CXTreeNode* previous = nullptr;
        if (superclass && build) {
            previous = JDWPValueRows::NextRow(m_row, nullptr, u"Superclass");
            if (!previous) return;
            // The kinds steer the value loop below: 0 for the superclass row, 4 for an instance
            // field, 2 for a static one.
            previous->m_nKind = 0;
            previous->SetColumnText(superclass->WideName(), 2);
            if (superclassHasFields) {
                previous->SetColumnText(u"{...}", 1);
                // The same object, seen as its superclass.
                previous->SetValueSource(new CJPDAObjectValueCommand(*previous, m_objectId, superclass));
                JDWPValueRows::AddPlaceholder(*previous);
            } else {
                previous->SetColumnText(u"{...} - no fields", 1);
                previous->m_bExpandable = false;
            }
        }
        if (build) {
            for (auto* group : {&instance, &statics}) {
                for (const CJPDAField* field : *group) {
                    CXTreeNode* row = JDWPValueRows::NextRow(m_row, previous, Wide(field->name));
                    if (!row) return;
                    row->m_nKind = group == &statics ? 2 : 4;
                    // The first character of the signature tells the type: 'I' for "I", '[' for
                    // "[I", and 'L' for a class or when the signature is empty.
                    row->m_chTag = field->signature.empty() ? u'L' : char16_t(field->signature[0]);
                    row->m_bExpandable = false;
                    row->SetColumnText(Wide(FormatTypeSignature(field->signature)), 2);
                    previous = row;
                }
            }
            m_row.m_bPopulated = true;
        }
        // Values to rows in field order: instance fields, then statics.
        std::size_t nextInstance = 0, nextStatic = 0;
        // Each group has its own counter. With instance fields a and b and a static field s, the
        // rows are a, b, s: a and b take instance values 0 and 1, and s takes static value 0. If
        // fewer values than rows arrived, the remaining rows are left as they are.
        COXTreeItem* item = m_row.LiveItem(false);
        for (COXTreeItem* c = item ? item->firstChild : nullptr; c; c = c->next) {
            CXTreeNode* child = CXTreeNode::FromItem(c);
            if (!child) continue;
            if (child->m_nKind == 4 && nextInstance < instanceValues.size())
                JDWPValueRows::ShowValue(*child, instanceValues[nextInstance++], requests);
            else if (child->m_nKind == 2 && nextStatic < staticValues.size())
                JDWPValueRows::ShowValue(*child, staticValues[nextStatic++], requests);
            else if (child->m_nKind == 0 && child->GetText(0) == u"Superclass") {
                // The superclass part follows the object the row now shows.
                CJPDAValue self;
                self.m_tag = 'L';
                self.m_objectId = m_objectId;
                // A superclass without fields was given no value source when its row was built, so
                // it is passed over.
                if (child->ValueSource()) JDWPValueRows::ShowValue(*child, self, requests);
            }
        }
    });
    // The requests collected by the ShowValue calls are served after the tree work, when the rows
    // are in place.
    JDWPValueRows::ServeRequests(requests);
}
