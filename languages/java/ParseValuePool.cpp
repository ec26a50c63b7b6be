#include "languages/java/ParseValuePool.h"

#include <new>

void ParseValuePool::Reset(JavaParseValue* records, int count)
{
    m_records = records;
    m_count = count;
    m_head = nullptr;
    m_used = 0;
    m_free = count;
}

void ParseValuePool::Append(JavaParseValue& chain, const JavaParseValue& value, int reserve)
{
    // More records than the pool holds on a chain can only be a loop.
    const int longest = m_count + 1;
    if (m_free <= reserve) return;
    JavaParseValue* last = &chain;
    for (int steps = 0; last->Next; last = last->Next)
        if (++steps > longest) return;
    JavaParseValue* record;
    if (m_head) {
        record = m_head;
        m_head = record->Next;
    } else if (m_used < m_count) {
        record = &m_records[m_used++];
    } else {
        return;
    }
    --m_free;
    // value may be chain itself (a list starting with its first entry).
    new (record) JavaParseValue(value);
    // A value copied after error recovery may share records with the chain
    // it joins; cut what it brings rather than close a loop.
    int steps = 0;
    for (const JavaParseValue* r = record->Next; r; r = r->Next) {
        if (r == last || r == &chain || r == record || ++steps > longest) {
            record->Next = nullptr;
            break;
        }
    }
    last->Next = record;
}

void ParseValuePool::Release(const JavaParseValue& value)
{
    JavaParseValue* r = value.Next;
    for (int steps = 0; r && steps <= m_count; ++steps) {
        JavaParseValue* next = r->Next;
        r->Next = m_head;
        m_head = r;
        ++m_free;
        r = next;
    }
}
