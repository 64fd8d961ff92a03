#pragma once
// The ordered pointer lists in which the framework keeps its panes, controls, meters and bitmaps.
//
// A collection refers to its objects: it destroys one only when a removal asks for it, and its own
// destruction drops every entry without destroying any. Entries are unique and never null; both are refused
// on insertion. GUI thread only; no locking.

#include <algorithm>
#include <vector>

template <class T> class JTemplateObjectCollection
{
public:
    JTemplateObjectCollection() = default;
    JTemplateObjectCollection(const JTemplateObjectCollection&) = delete;
    JTemplateObjectCollection& operator=(const JTemplateObjectCollection&) = delete;
    virtual ~JTemplateObjectCollection() { RemoveAllObjects(false); }

    // The entry at i without a bounds test: callers stay below GetNumObjects.
    virtual T* operator[](unsigned long i) { return objects[i]; }
    virtual const T* operator[](unsigned long i) const { return objects[i]; }

    // Appends p; false for null or for an object already held.
    virtual bool AddObject(T* p)
    {
        if (p == nullptr || HasObject(p))
            return false;
        objects.push_back(p);
        return true;
    }

    // Removes p keeping the order of the rest, and destroys it when destroy is set; false when p is not held.
    virtual bool RemoveObject(T* p, bool destroy)
    {
        if (p == nullptr)
            return false;
        const auto it = std::find(objects.begin(), objects.end(), p);
        if (it == objects.end())
            return false;
        objects.erase(it);
        if (destroy)
            delete p;
        return true;
    }

    // Removes the entries last first, destroying them when destroy is set.
    virtual void RemoveAllObjects(bool destroy)
    {
        while (!objects.empty())
        {
            T* last = objects.back();
            if (!RemoveObject(last, destroy))
                objects.pop_back();
        }
    }

    virtual bool HasObject(const T* p) const { return GetObjectIndex(p) >= 0; }
    virtual long GetNumObjects() const { return static_cast<long>(objects.size()); }

    // The index of p, -1 when p is null or not held.
    virtual long GetObjectIndex(const T* p) const
    {
        if (p == nullptr)
            return -1;
        const auto it = std::find(objects.begin(), objects.end(), p);
        return it == objects.end() ? -1 : static_cast<long>(it - objects.begin());
    }

    // The entry at i, null outside 0 .. GetNumObjects - 1.
    virtual T* GetObjectByIndex(long i) const
    {
        if (i < 0 || i >= GetNumObjects())
            return nullptr;
        return objects[static_cast<unsigned long>(i)];
    }

private:
    std::vector<T*> objects;
};

// Panes (T is JPane or a subclass), searchable by tag.
template <class T> class JTemplatePaneCollection : public JTemplateObjectCollection<T>
{
public:
    // The first entry at or after start whose tag equals tag; null when there is none or start is out of
    // range.
    virtual T* GetObjectByTag(long tag, long start) const
    {
        const long count = this->GetNumObjects();
        if (start < 0 || start >= count)
            return nullptr;
        for (long i = start; i < count; ++i)
        {
            T* p = this->GetObjectByIndex(i);
            if (p->GetTag() == tag)
                return p;
        }
        return nullptr;
    }
};

// Bitmaps (T is JBitmap), searchable by resource identifier.
template <class T> class JTemplateBitmapCollection : public JTemplateObjectCollection<T>
{
public:
    // The first entry whose resource identifier equals id, or null.
    virtual T* GetObjectByID(long id) const
    {
        const long count = this->GetNumObjects();
        for (long i = 0; i < count; ++i)
        {
            T* p = this->GetObjectByIndex(i);
            if (p->GetResourceID() == id)
                return p;
        }
        return nullptr;
    }
};
