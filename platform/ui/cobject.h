// The framework's root object, its run-time class record, the list of object
// pointers and the invalid-argument exception: what the widget library's
// image classes are built on. Only the operations those classes call exist.
//
// CObList does not own what it points to; it allocates and frees only its own
// nodes. A POSITION is the address of a node of the list that handed it out.
#pragma once

#include <cstddef>
#include <stdexcept>

#include "platform/ui/win_types.h"

struct CRuntimeClass {
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
public:
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    virtual void AssertValid() const {}
    BOOL IsKindOf(const CRuntimeClass* cls) const;
    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(name) (&name::class##name)

// Thrown where the framework is handed an argument it cannot work with (a
// NULL list position).
class CInvalidArgException : public std::invalid_argument {
public:
    CInvalidArgException() : std::invalid_argument("invalid argument") {}
};
[[noreturn]] void AfxThrowInvalidArgException();

class CObList {
public:
    explicit CObList(INT_PTR blockSize = 10);
    ~CObList();
    CObList(const CObList&) = delete;
    CObList& operator=(const CObList&) = delete;

    INT_PTR GetCount() const { return count_; }
    INT_PTR GetSize() const { return count_; }
    BOOL IsEmpty() const { return count_ == 0; }

    CObject*& GetHead();
    CObject* GetHead() const;
    CObject*& GetTail();
    CObject* GetTail() const;
    POSITION GetHeadPosition() const;
    POSITION GetTailPosition() const;
    CObject*& GetNext(POSITION& position);
    CObject*& GetPrev(POSITION& position);
    CObject*& GetAt(POSITION position);

    POSITION AddHead(CObject* object);
    POSITION AddTail(CObject* object);
    POSITION InsertAfter(POSITION position, CObject* object);
    CObject* RemoveHead();
    CObject* RemoveTail();
    void RemoveAt(POSITION position);
    void RemoveAll();  // frees the nodes; the objects stay alive

    POSITION Find(CObject* object, POSITION after = nullptr) const;
    POSITION FindIndex(INT_PTR index) const;

private:
    struct Node;
    static Node* NodeOf(POSITION position);
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    INT_PTR count_ = 0;
};
