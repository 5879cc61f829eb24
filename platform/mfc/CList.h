// A doubly linked list of values; a POSITION names one node and stays valid until that node is
// removed. A null position throws CInvalidArgException where a node is needed.
#pragma once
#include "CInvalidArgException.h"
#include "CObject.h"

// Keeps heap nodes linked both ways from m_pHead to m_pTail, with m_nCount in step. Public calls
// turn a POSITION into a node through Node, and changes go through Link and Unlink, which alone
// touch the end pointers and the count. An empty list has both ends null and a count of 0.
template <class TYPE, class ARG_TYPE = const TYPE&> class CList : public CObject
{
    // Derives from __POSITION, so a node pointer converts to POSITION by itself and Node can cast
    // it back.
    struct CNode : __POSITION
    {
        CNode* pNext = nullptr;
        CNode* pPrev = nullptr;
        TYPE data{};
    };

  public:
    // The block size is ignored, as nodes are allocated one at a time.
    explicit CList(INT_PTR nBlockSize = 10) { (void)nBlockSize; }
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    TYPE& GetHead() { return Node(m_pHead)->data; }
    const TYPE& GetHead() const { return Node(m_pHead)->data; }
    TYPE& GetTail() { return Node(m_pTail)->data; }
    const TYPE& GetTail() const { return Node(m_pTail)->data; }

    // The value is copied out before Unlink frees the node; an empty list throws through Node.
    TYPE RemoveHead()
    {
        CNode* n = Node(m_pHead);
        TYPE value = n->data;
        Unlink(n);
        return value;
    }
    TYPE RemoveTail()
    {
        CNode* n = Node(m_pTail);
        TYPE value = n->data;
        Unlink(n);
        return value;
    }
    // On an empty list the null head passes with 'ends' set, and Link makes the node both head and
    // tail.
    POSITION AddHead(ARG_TYPE newElement)
    {
        return InsertBefore(m_pHead ? m_pHead : nullptr, newElement, true);
    }
    POSITION AddTail(ARG_TYPE newElement)
    {
        return InsertAfter(m_pTail ? m_pTail : nullptr, newElement, true);
    }
    // Copies the values in order; the other list keeps its own nodes, and null adds nothing.
    void AddTail(CList* pNewList)
    {
        if (pNewList)
            for (CNode* n = pNewList->m_pHead; n; n = n->pNext)
                AddTail(n->data);
    }
    void RemoveAll()
    {
        // Unlink moves m_pHead on each time, so the loop ends when the last node is gone.
        while (m_pHead)
            Unlink(m_pHead);
    }

    POSITION GetHeadPosition() const { return m_pHead; }
    POSITION GetTailPosition() const { return m_pTail; }
    // Answers the element at the position and moves the position on, to null after the tail. Loops
    // must test the position before calling, since null throws.
    TYPE& GetNext(POSITION& rPosition)
    {
        CNode* n = Node(rPosition);
        rPosition = n->pNext;
        return n->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const
    {
        CNode* n = Node(rPosition);
        rPosition = n->pNext;
        return n->data;
    }
    TYPE& GetPrev(POSITION& rPosition)
    {
        CNode* n = Node(rPosition);
        rPosition = n->pPrev;
        return n->data;
    }
    TYPE& GetAt(POSITION position) { return Node(position)->data; }
    const TYPE& GetAt(POSITION position) const { return Node(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { Node(pos)->data = newElement; }
    void RemoveAt(POSITION position) { Unlink(Node(position)); }
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement)
    {
        return InsertBefore(position, newElement, false);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement)
    {
        return InsertAfter(position, newElement, false);
    }

    // The search begins behind startAfter, so passing the last match finds the next one; TYPE
    // needs an operator==.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const
    {
        CNode* n = startAfter ? Node(startAfter)->pNext : m_pHead;
        for (; n; n = n->pNext)
            if (n->data == searchValue)
                return n;
        return nullptr;
    }
    // Walks from the head, so index 2 takes two steps. An index out of range answers null instead
    // of throwing.
    POSITION FindIndex(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nCount)
            return nullptr;
        CNode* n = m_pHead;
        while (nIndex-- > 0)
            n = n->pNext;
        return n;
    }

  private:
    // Catches null and BEFORE_START_POSITION only; the caller must pass a position of a node still
    // in this list.
    CNode* Node(POSITION p) const
    {
        if (!p || p == BEFORE_START_POSITION)
            AfxThrowInvalidArgException();
        return static_cast<CNode*>(p);
    }
    // A null position with 'ends' set means the list is empty (or the end is wanted).
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement, bool ends)
    {
        CNode* at = (ends && !position) ? nullptr : Node(position);
        CNode* n = new CNode;
        n->data = newElement;
        // In a list 3, 5, inserting 4 before 5 sets pNext to 5 and pPrev to 3; Link then points
        // both neighbours at the new node.
        n->pNext = at;
        n->pPrev = at ? at->pPrev : nullptr;
        Link(n);
        return n;
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement, bool ends)
    {
        CNode* at = (ends && !position) ? nullptr : Node(position);
        CNode* n = new CNode;
        n->data = newElement;
        n->pPrev = at;
        n->pNext = at ? at->pNext : nullptr;
        Link(n);
        return n;
    }
    // Expects n's own two links to be set already; a missing neighbour means n is the new end on
    // that side.
    void Link(CNode* n)
    {
        if (n->pPrev)
            n->pPrev->pNext = n;
        else
            m_pHead = n;
        if (n->pNext)
            n->pNext->pPrev = n;
        else
            m_pTail = n;
        ++m_nCount;
    }
    // Joins the neighbours to each other, or moves the end pointer, before the node is freed.
    void Unlink(CNode* n)
    {
        if (n->pPrev)
            n->pPrev->pNext = n->pNext;
        else
            m_pHead = n->pNext;
        if (n->pNext)
            n->pNext->pPrev = n->pPrev;
        else
            m_pTail = n->pPrev;
        --m_nCount;
        delete n;
    }

    CNode* m_pHead = nullptr;
    CNode* m_pTail = nullptr;
    INT_PTR m_nCount = 0;
};
