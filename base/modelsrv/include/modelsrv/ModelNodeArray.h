#pragma once

#include <new>

#include "modelsrv/ModelNode.h"

namespace ModelSrv
{

// ModelNodeArray<T, n>: a node holding count child nodes of type T, built with it (element i is
// child i, nameless). T is built as T(parent, name). The second template argument only tells
// instances apart. The array owns its elements and destroys them last to first.
template <class T, int n> class ModelNodeArray : public ModelNode
{
public:
    ModelNodeArray(ModelPart* parent, const char* name, unsigned short count)
        : ModelNode(parent, name), elementCount(count)
    {
        elements =
            static_cast<T*>(::operator new(sizeof(T) * (count ? count : 1), std::align_val_t(alignof(T))));
        for (unsigned short i = 0; i < count; ++i)
            new (elements + i) T(this, nullptr);
    }
    ~ModelNodeArray() override
    {
        for (unsigned short i = elementCount; i > 0; --i)
            elements[i - 1].~T();
        ::operator delete(elements, std::align_val_t(alignof(T)));
    }

    unsigned short getElementCount() const { return elementCount; }
    T* getElement(unsigned short i) { return i < elementCount ? elements + i : nullptr; }
    T& operator[](unsigned short i) { return elements[i]; }

protected:
    T* elements = nullptr;
    unsigned short elementCount;
};

} // namespace ModelSrv
