/*
 * Answers run-time class questions by walking a chain of class records, and keeps object pointers
 * in a doubly linked list. A POSITION is a node's address in disguise, so it works without a
 * lookup but dies with its node. Each insertion and removal keeps head_, tail_, the neighbours'
 * links and count_ in step. An empty list has both ends null and a count of 0.
 */
#include "platform/ui/cobject.h"


// The null base ends the chain that IsDerivedFrom walks.
const CRuntimeClass CObject::classCObject = {"CObject", nullptr};

// Compares record addresses, not names, so each class needs exactly one record. A class counts as
// derived from itself.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass) {
        if (c == base) return TRUE;
    }
    return FALSE;
}

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

// GetRuntimeClass is virtual, so the walk starts at the object's actual class.
BOOL CObject::IsKindOf(const CRuntimeClass* cls) const {
    return cls != nullptr && GetRuntimeClass()->IsDerivedFrom(cls);
}

void AfxThrowInvalidArgException() { throw CInvalidArgException(); }

struct CObList::Node {
    Node* next;
    Node* prev;
    CObject* data;
};

CObList::CObList(INT_PTR /*blockSize: nodes are allocated one by one*/) {}

CObList::~CObList() { RemoveAll(); }

// Only null is caught. A position whose node was removed, or one from another list, cannot be told
// apart here.
CObList::Node* CObList::NodeOf(POSITION position) {
    if (position == nullptr) AfxThrowInvalidArgException();
    return reinterpret_cast<Node*>(position);
}

// GetHead/GetTail on an empty list are faults of the caller; they throw
// instead of reading through a null node.
CObject*& CObList::GetHead() {
    if (head_ == nullptr) AfxThrowInvalidArgException();
    return head_->data;
}
// The const forms return the pointer by value and so can answer null for an empty list, where the
// reference forms throw.
CObject* CObList::GetHead() const { return head_ ? head_->data : nullptr; }
CObject*& CObList::GetTail() {
    if (tail_ == nullptr) AfxThrowInvalidArgException();
    return tail_->data;
}
CObject* CObList::GetTail() const { return tail_ ? tail_->data : nullptr; }

POSITION CObList::GetHeadPosition() const { return reinterpret_cast<POSITION>(head_); }
POSITION CObList::GetTailPosition() const { return reinterpret_cast<POSITION>(tail_); }

// Steps position on before returning, so it is null after the last element and the loop ends
// there. The result is a reference into the node just passed, and assigning to it replaces the
// stored pointer.
CObject*& CObList::GetNext(POSITION& position) {
    Node* node = NodeOf(position);
    position = reinterpret_cast<POSITION>(node->next);
    return node->data;
}

CObject*& CObList::GetPrev(POSITION& position) {
    Node* node = NodeOf(position);
    position = reinterpret_cast<POSITION>(node->prev);
    return node->data;
}

CObject*& CObList::GetAt(POSITION position) { return NodeOf(position)->data; }

POSITION CObList::AddHead(CObject* object) {
    // The initialiser order is next, prev, data.
    Node* node = new Node{head_, nullptr, object};
    // With no old head the list was empty, so the new node is the tail as well.
    if (head_) head_->prev = node; else tail_ = node;
    head_ = node;
    ++count_;
    return reinterpret_cast<POSITION>(node);
}

POSITION CObList::AddTail(CObject* object) {
    Node* node = new Node{nullptr, tail_, object};
    if (tail_) tail_->next = node; else head_ = node;
    tail_ = node;
    ++count_;
    return reinterpret_cast<POSITION>(node);
}

// A null position throws; it does not mean the front of the list.
POSITION CObList::InsertAfter(POSITION position, CObject* object) {
    Node* at = NodeOf(position);
    Node* node = new Node{at->next, at, object};
    if (at->next) at->next->prev = node; else tail_ = node;
    at->next = node;
    ++count_;
    return reinterpret_cast<POSITION>(node);
}

CObject* CObList::RemoveHead() {
    if (head_ == nullptr) return nullptr;
    CObject* data = head_->data;
    RemoveAt(reinterpret_cast<POSITION>(head_));
    return data;
}

CObject* CObList::RemoveTail() {
    if (tail_ == nullptr) return nullptr;
    CObject* data = tail_->data;
    RemoveAt(reinterpret_cast<POSITION>(tail_));
    return data;
}

// A missing neighbour means the node was at that end, so head_ or tail_ moves instead. Removing
// the sole node sets both to null. The position is invalid afterwards, but the object itself is
// not deleted.
void CObList::RemoveAt(POSITION position) {
    Node* node = NodeOf(position);
    if (node->prev) node->prev->next = node->next; else head_ = node->next;
    if (node->next) node->next->prev = node->prev; else tail_ = node->prev;
    delete node;
    --count_;
}

void CObList::RemoveAll() {
    Node* node = head_;
    while (node) {
        // Read before the delete, which destroys the link.
        Node* next = node->next;
        delete node;
        node = next;
    }
    head_ = tail_ = nullptr;
    count_ = 0;
}

// The search starts behind after, so passing the last hit finds the next occurrence of the same
// pointer.
POSITION CObList::Find(CObject* object, POSITION after) const {
    Node* node = after ? reinterpret_cast<Node*>(after)->next : head_;
    for (; node; node = node->next) {
        if (node->data == object) return reinterpret_cast<POSITION>(node);
    }
    return nullptr;
}

// Walks from the head, so the cost grows with the index. An index out of range gives null rather
// than an exception.
POSITION CObList::FindIndex(INT_PTR index) const {
    if (index < 0 || index >= count_) return nullptr;
    Node* node = head_;
    while (index-- > 0) node = node->next;
    return reinterpret_cast<POSITION>(node);
}
