#pragma once

#include <string>
#include <unordered_set>

#include "modelservice/modelservice_export.h"
#include "modelsrv/ModelUpdater.h"

class ModelServiceIMemAPI;
struct TMemLeaf;

namespace ModelSrv
{
class ModelPart;
}

// The updaters the assistant subscribes to the mapped model nodes, one per kind of node. Each forwards a
// change to the memory API's updateLeaf (on the thread that changed the model) and a re-initialised node to
// initializeLeaves. They hold the memory API, not owned.
class MODELSERVICE_EXPORT ModelServiceAssistantUpdaterLeafUINT8 : public ModelSrv::ModelUpdater<unsigned char>
{
public:
    explicit ModelServiceAssistantUpdaterLeafUINT8(ModelServiceIMemAPI* api) : m_api(api) {}
    using ModelSrv::ModelUpdater<unsigned char>::update;
    void update(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    void initialize(ModelSrv::ModelPart* part) override;

private:
    ModelServiceIMemAPI* m_api;
};

class MODELSERVICE_EXPORT ModelServiceAssistantUpdaterLeavesUINT8
    : public ModelSrv::ModelUpdater<unsigned char>
{
public:
    explicit ModelServiceAssistantUpdaterLeavesUINT8(ModelServiceIMemAPI* api) : m_api(api) {}
    using ModelSrv::ModelUpdater<unsigned char>::update;
    void update(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    void initialize(ModelSrv::ModelPart* part) override;

private:
    ModelServiceIMemAPI* m_api;
};

class MODELSERVICE_EXPORT ModelServiceAssistantUpdaterLeafUINT16
    : public ModelSrv::ModelUpdater<unsigned short>
{
public:
    explicit ModelServiceAssistantUpdaterLeafUINT16(ModelServiceIMemAPI* api) : m_api(api) {}
    using ModelSrv::ModelUpdater<unsigned short>::update;
    void update(ModelSrv::ModelPart* part, const unsigned short& value, unsigned short index) override;
    void initialize(ModelSrv::ModelPart* part) override;

private:
    ModelServiceIMemAPI* m_api;
};

class MODELSERVICE_EXPORT ModelServiceAssistantUpdaterLeavesUINT16
    : public ModelSrv::ModelUpdater<unsigned short>
{
public:
    explicit ModelServiceAssistantUpdaterLeavesUINT16(ModelServiceIMemAPI* api) : m_api(api) {}
    using ModelSrv::ModelUpdater<unsigned short>::update;
    void update(ModelSrv::ModelPart* part, const unsigned short& value, unsigned short index) override;
    void initialize(ModelSrv::ModelPart* part) override;

private:
    ModelServiceIMemAPI* m_api;
};

class MODELSERVICE_EXPORT ModelServiceAssistantUpdaterLeafString : public ModelSrv::ModelUpdater<char*>
{
public:
    explicit ModelServiceAssistantUpdaterLeafString(ModelServiceIMemAPI* api) : m_api(api) {}
    using ModelSrv::ModelUpdater<char*>::update;
    void update(ModelSrv::ModelPart* part, const char* text, unsigned short index) override;
    void initialize(ModelSrv::ModelPart* part) override;

private:
    ModelServiceIMemAPI* m_api;
};

// The value-access layer over the model tree's leaves. Given a TMemLeaf (a node and a leaf index) it reads
// and writes values, defaults and ranges, converts between values and list positions, names values,
// parameters and nodes, and reads and writes string leaves. It tells the kinds of node apart in this order:
// 8-bit array (among them the parameter blocks, which have a table), 16-bit array, 8-bit leaf, 16-bit leaf,
// string leaf; before every question about an array element it sets the array's current element.
//
// It owns the five updaters, which every mapped node shares: addUpdater subscribes the matching one to a node
// and deleteUpdater takes it off again. A model node deletes the updaters still subscribed to it when it is
// destroyed, so a node must be passed to deleteUpdater before it goes (the memory API does this in terminate
// and in forgetNode); the destructor takes the updaters off every node still holding one, which must still
// exist then. Values are answered as long; -1 stands for no such leaf. No lock of its own:
// the memory API calls it under the API mutex. The product's assistant derives from it.
class MODELSERVICE_EXPORT ModelServiceAssistant
{
public:
    explicit ModelServiceAssistant(ModelServiceIMemAPI* api);
    virtual ~ModelServiceAssistant();
    ModelServiceAssistant(const ModelServiceAssistant&) = delete;
    ModelServiceAssistant& operator=(const ModelServiceAssistant&) = delete;

    virtual void initialize() = 0;
    virtual void addUpdater(void* node);
    virtual void deleteUpdater(void* node);
    virtual long getDefault(const TMemLeaf& leaf) const;
    virtual long getMinimum(const TMemLeaf& leaf) const;
    virtual long getMaximum(const TMemLeaf& leaf) const;
    virtual long getCurrent(const TMemLeaf& leaf) const;
    virtual void setCurrent(const TMemLeaf& leaf, unsigned long value, bool flag);
    virtual long getIndexCount(const TMemLeaf& leaf) const;
    virtual long getValueFromIndex(const TMemLeaf& leaf, unsigned long index) const;
    virtual long getIndexFromValue(const TMemLeaf& leaf, unsigned long value) const;
    virtual bool getNameFromValue(const TMemLeaf& leaf, unsigned long value, std::string& text) const;
    virtual bool getNameFromIndex(const TMemLeaf& leaf, unsigned long index, std::string& text) const;
    virtual void getParamName(const TMemLeaf& leaf, std::string& text, bool* found) const;
    virtual void getParamPath(void* node, std::string& text) const;
    virtual bool isString(const TMemLeaf& leaf) const;
    virtual void getString(const TMemLeaf& leaf, std::string& text) const;
    virtual void setString(const TMemLeaf& leaf, std::string& text);
    virtual void getParamNodeName(void* node, std::string& text) const;

protected:
    ModelServiceIMemAPI* memAPI() const { return m_api; }

private:
    ModelServiceIMemAPI* m_api;
    ModelServiceAssistantUpdaterLeafUINT8* m_leafUpdater8;
    ModelServiceAssistantUpdaterLeavesUINT8* m_leavesUpdater8;
    ModelServiceAssistantUpdaterLeafUINT16* m_leafUpdater16;
    ModelServiceAssistantUpdaterLeavesUINT16* m_leavesUpdater16;
    ModelServiceAssistantUpdaterLeafString* m_stringUpdater;
    // The nodes holding one of the updaters.
    std::unordered_set<void*> m_subscribed;
};
