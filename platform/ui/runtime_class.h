// Run-time class declarations for classes derived from CObject, the typed
// pointer list and the resource exception: what the window classes of the
// widget library add to cobject.h.
//
//   class CMine : public CBase {
//       DECLARE_DYNCREATE(CMine)   // or DECLARE_DYNAMIC / DECLARE_SERIAL
//       ...
//   };
//   IMPLEMENT_DYNCREATE(CMine, CBase)   // once, in a source file
//
// RUNTIME_CLASS(CMine) and CMine::GetThisClass() give the record;
// CreateObject (dynamic creation) returns a new default-constructed object
// that the caller owns.
#pragma once

#include <stdexcept>

#include "platform/ui/cobject.h"

#define DECLARE_DYNAMIC(className)                          \
public:                                                     \
    static const CRuntimeClass class##className;            \
    static const CRuntimeClass* GetThisClass();             \
    const CRuntimeClass* GetRuntimeClass() const override;  \
                                                            \
protected:                                                  \
    static const CRuntimeClass* _GetBaseClass();            \
                                                            \
public:

#define DECLARE_DYNCREATE(className) \
    DECLARE_DYNAMIC(className)       \
    static CObject* CreateObject();

#define DECLARE_SERIAL(className) DECLARE_DYNCREATE(className)

#define IMPLEMENT_DYNAMIC(className, baseClassName)                                                  \
    const CRuntimeClass className::class##className = {#className, RUNTIME_CLASS(baseClassName)};    \
    const CRuntimeClass* className::GetThisClass() { return &className::class##className; }          \
    const CRuntimeClass* className::GetRuntimeClass() const { return &className::class##className; } \
    const CRuntimeClass* className::_GetBaseClass() { return RUNTIME_CLASS(baseClassName); }

#define IMPLEMENT_DYNCREATE(className, baseClassName)            \
    CObject* className::CreateObject() { return new className; } \
    IMPLEMENT_DYNAMIC(className, baseClassName)

// The schema number is not kept: nothing here stores objects.
#define IMPLEMENT_SERIAL(className, baseClassName, schema) IMPLEMENT_DYNCREATE(className, baseClassName)

// Thrown where a drawing object (pen, brush, bitmap) cannot be made.
class CResourceException : public std::runtime_error {
public:
    CResourceException() : std::runtime_error("resource could not be made") {}
};
[[noreturn]] inline void AfxThrowResourceException() { throw CResourceException(); }

// A CObList whose elements are all of one pointer type.
template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
public:
    explicit CTypedPtrList(INT_PTR blockSize = 10) : BASE_CLASS(blockSize) {}

    TYPE GetHead() const { return static_cast<TYPE>(BASE_CLASS::GetHead()); }
    TYPE GetTail() const { return static_cast<TYPE>(BASE_CLASS::GetTail()); }
    TYPE RemoveHead() { return static_cast<TYPE>(BASE_CLASS::RemoveHead()); }
    TYPE RemoveTail() { return static_cast<TYPE>(BASE_CLASS::RemoveTail()); }
    TYPE GetNext(POSITION& position) { return static_cast<TYPE>(BASE_CLASS::GetNext(position)); }
    TYPE GetPrev(POSITION& position) { return static_cast<TYPE>(BASE_CLASS::GetPrev(position)); }
    TYPE GetAt(POSITION position) { return static_cast<TYPE>(BASE_CLASS::GetAt(position)); }
    POSITION AddHead(TYPE element) { return BASE_CLASS::AddHead(element); }
    POSITION AddTail(TYPE element) { return BASE_CLASS::AddTail(element); }
    POSITION Find(TYPE element, POSITION after = nullptr) const { return BASE_CLASS::Find(element, after); }
};
