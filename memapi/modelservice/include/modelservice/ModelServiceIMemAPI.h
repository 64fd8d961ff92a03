#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "memapi/ParamInfo.h"
#include "memapi/StdIMemAPI.h"
#include "modelservice/modelservice_export.h"

namespace ModelSrv
{
class ModelPart;
}
class ModelServiceAssistant;
class ModelServiceQObject;
class SharedAddressTable;

// One model leaf: the node that holds it and its index within that node. No node: no leaf.
struct TMemLeaf
{
    ModelSrv::ModelPart* node = nullptr;
    std::int32_t index = 0;

    bool operator==(const TMemLeaf& other) const { return node == other.node && index == other.index; }
    bool operator!=(const TMemLeaf& other) const { return !(*this == other); }
};

// The name of an inside value's value, as 8-bit text.
using TInsideValueName = std::string (*)(int value);

// The memory API over model trees. Every parameter it serves is either a leaf of a model tree, reached
// through the model-service assistant by the leaf its address is mapped to, or an inside value the memory API
// holds itself (editor state, edit flags, meters). The product fills the maps once while it initialises (or
// binds a table of its leaves that the memory APIs of one model shape share, SharedAddressTable, and
// registers the rest beside it); widgets then reach the parameters by named addresses
// ("00kEditorState/kMode"), which MAPI_parse turns into numeric ones and the binding operations resolve for
// the channel a page is bound to.
//
// Changes travel from the model to the widgets through the assistant's updaters into updateLeaf (and from
// inside values into updateInside): on the GUI thread with updates enabled and nothing queued they reach the
// observers before the write returns; otherwise they are queued (each leaf once, in the order of its last
// change) and one commit request crosses to the GUI thread, where updateCommit delivers the batch.
//
// Locks: the API mutex (recursive, of StdIMemAPI) guards every map and node slot, both caches, the pending
// queue and the update flags; value operations, lookups and binding passes hold it for their whole run. A
// commit takes its batch under it and reaches the observers after letting it go. Registrations take no lock:
// the product makes them before any other thread uses the memory API. updatesEnabled is an atomic because
// MAPI_isUpdatesEnabled reads it without the lock.
//
// The product derives from this class; QueryInterface, AddRef, Release and MAPI_incDecMode stay pure.
class MODELSERVICE_EXPORT ModelServiceIMemAPI : public StdIMemAPI
{
public:
    // The passes of assignServerChannel.
    enum EActionMode
    {
        eBlockSignals = 0,
        eUnblockAndRefresh = 1,
        eAssignChannel = 2,
        eRefresh = 3
    };

    ModelServiceIMemAPI();
    ~ModelServiceIMemAPI() override;

    // Operations of IMemAPI, in its order.
    int MAPI_totalRecall(void* parent, bool send, unsigned int features, IMPClientProgressHandler* progress,
                         int* error) override;
    int MAPI_pairCopy(short element, int source, int destination, bool flag) override;
    int MAPI_pairBreak(short element, int source, int destination) override;
    int MAPI_getNumElements(int* error) const override;
    int MAPI_getNumParams(short element, int* error) const override;
    int MAPI_getNumChannels(short element, int* error) const override;
    int MAPI_getLibData(bool flag, int library, short a, short b, unsigned char* data, int length,
                        int* error) const override;
    int MAPI_setLibData(int library, short a, short b, const unsigned char* data, int length,
                        bool flag) override;
    int MAPI_getLibInfo(int library, short a, QObject** object, TLibData* data, bool flag,
                        unsigned char b) const override;
    int MAPI_getIndParamDefault(short element, short param, short channel, bool alternative,
                                int* error) const override;
    int MAPI_getIndParamMin(short element, short param, short channel, int* error) const override;
    int MAPI_getIndParamMax(short element, short param, short channel, int* error) const override;
    int MAPI_getIndParam(short element, short param, short channel, bool defaultValue,
                         int* error) const override;
    int MAPI_setIndParam(short element, short param, short channel, int value, unsigned int flags,
                         EPostAction action) override;
    unsigned int MAPI_dirtyAllFlags(int* error) const override;
    unsigned int MAPI_lcdFlags(int* error) const override;
    unsigned int MAPI_smFlags(int* error) const override;
    int MAPI_parse(TCompleteAddress& address, const QString* text) const override;
    int MAPI_assignServerChannel(TMemProxy* proxy, int channel) const override;
    int MAPI_assignServer(QObject* root, int channel) const override;
    int MAPI_setIncomingMidiMsgParamChangeHandle(TResponseHandler* handler) const override;
    MemAPITask* MAPI_memApiTaskObject(int* error) const override;
    int MAPI_writeMIDI(const void* data, int length) const override;
    int MAPI_readMIDI(const void* data, int length, bool addF0, bool channelMessage) override;
    int MAPI_getIndParamDirectMemAPI(int& value, short element, short param, short channel) const override;
    int MAPI_getElementDirty(short element, unsigned int flags) override;
    int MAPI_getIndParamDirty(short element, short param, short channel, unsigned int flags,
                              bool clear) override;
    int MAPI_getIndFloatParam(int table, float value, int flag) override;
    // The channel comes first, element and param last; the second and sixth numbers are not read.
    int MAPI_getDisplayStringForValue(short channel, int table, QString* text, QPixmap* pixmap, int value,
                                      int unused, short element, short param) const override;
    int MAPI_frequency(int* error) const override;
    int MAPI_faderConvertLinearToNonLinear(int& value, short element, short param, int channel) override;
    int MAPI_faderConvertNonLinearToLinear(int& value, short element, short param, int channel) override;
    void* MAPI_xtndInterface(int* error) override;
    int MAPI_translateSymbolicNames(TSymbolQuery* query) const override;
    int MAPI_maxAllChannels(int* error) const override;
    int MAPI_postParamChangeMIDImsg(short element, short param, short channel, int value) const override;
    bool MAPI_identicalElements(short element, short param, short otherParam, int* error) const override;
    int MAPI_showInformation(TMemProxy* proxy) override;
    int MAPI_hideInformation(TMemProxy* proxy) override;
    int initialize() override;
    // Stops the background task (waiting at most kTaskStopWaitMs), removes the updaters, deletes the
    // assistant and terminates the base. A task that does not stop in time leaves everything as it is
    // (reported): kFailure, and the memory API must then stay.
    int terminate() override;
    static constexpr int kTaskStopWaitMs = 10000;
    // A shorter wait for the task at terminate (tests).
    void setTaskStopWait(int ms) { m_taskStopWaitMs = ms; }

    // Operations this memory API adds, in this order.
    virtual int MAPI_hideInformation();
    virtual int MAPI_setUpdatesEnabled(bool on);
    virtual bool MAPI_isUpdatesEnabled() const;
    virtual int MAPI_getParamName(short element, short param, short channel, QString& name, bool* flag) const;
    virtual int MAPI_getParamPath(short element, short param, short channel, QString& path) const;
    virtual bool MAPI_isStringParam(short element, short param, short channel) const;
    virtual int MAPI_getStringParam(short element, short param, short channel, QString& text) const;
    virtual int MAPI_setStringParam(short element, short param, short channel, const QString& text);
    virtual int MAPI_getRawStringForValue(short element, short param, short channel, int value,
                                          std::string* out) const;
    virtual void updateLeaf(void* node, std::int32_t index);
    virtual void updateInside(short element, short param, short channel);
    virtual void initializeLeaves(void* node);
    virtual void getParamInfo(TParamInfo& info);
    virtual void setParamInfo(const TParamInfo& info);
    virtual TMemLeaf leafFromAddress(short element, short param, short channel) const;
    virtual TSingleBaseAddress addressFromLeaf(const TMemLeaf& leaf) const;

    // Registration (the product's tables, while it initialises; no lock).
    void addAssistantMap(const QString& block, const QString& name, short element, short param, short channel,
                         void* node, std::int32_t index);
    void addNamedAddressMap(const QString& block, const QString& name, short element, short param);
    void addInsideValMap(const QString& block, const QString& name, short element, short param, short channel,
                         std::int32_t minimum, std::int32_t maximum, std::int32_t defaultValue);
    void addInsideValNameMap(short element, short param, TInsideValueName function);
    void addIndexUsedMap(short element, short param, short channel);
    void addForceUpdateMap(short element, short param, short channel);
    // The text is kept, not copied: it must outlive the memory API.
    void addParamNameMap(short element, short param, const char* name);

    // Binds a shared table to this memory API's own nodes, in slot order (a node per slot of the table), and
    // puts the assistant's updater on each. Registrations made afterwards are kept beside the table and are
    // consulted with it as if the table's registrations had been made first. False (nothing bound) when
    // the node count is not the table's slot count, when a node is null, or once anything was registered.
    bool bindAddressTable(std::shared_ptr<const SharedAddressTable> table,
                          std::vector<ModelSrv::ModelPart*> nodes);
    // Whether any leaf or named address was registered or a table bound.
    bool hasAddressRegistrations() const;

    // Takes the assistant's updater off a node that is about to be destroyed and forgets every mapping and
    // queued change of it. GUI thread, or while no other thread uses the memory API.
    void forgetNode(void* node);

    // Lookup and binding.
    bool searchNamedAddress(const QString& block, const QString& name, short unused, short& element,
                            short& param) const;
    void assignServerChannel(EActionMode mode, QObject* object, int channel) const;
    void assignServerInit(TMemProxy* proxy) const;

    // Delivery.
    void update(short element, short param, short channel) const;
    void updateCommit();
    void updateRequest();
    void triggerMemAPITask(short element, short param, short channel) const;

    // The assistant (owned from here on; deleted by terminate).
    ModelServiceAssistant* assistant() const { return m_assistant; }
    void setAssistant(ModelServiceAssistant* assistant) { m_assistant = assistant; }
    // The changes waiting for the next commit, and whether a commit request is on its way.
    int pendingUpdateCount() const;
    bool updateRequested() const;

protected:
    // The companion when it is a ModelServiceQObject.
    ModelServiceQObject* companion() const;

private:
    using Key = quint64;
    static Key key(short element, short param, short channel);

    std::atomic<int> m_taskStopWaitMs{kTaskStopWaitMs};

    struct InsideValue
    {
        std::int32_t minimum = 0;
        std::int32_t maximum = 0;
        std::int32_t defaultValue = 0;
        std::int32_t current = 0;
    };
    struct LeafKeyHash
    {
        std::size_t operator()(const TMemLeaf& leaf) const
        {
            return std::hash<const void*>()(leaf.node) ^
                   (static_cast<std::size_t>(leaf.index) * 0x9E3779B97F4A7C15u);
        }
    };
    using PendingList = std::list<TMemLeaf>;
    using PendingPositions = std::unordered_map<TMemLeaf, PendingList::iterator, LeafKeyHash>;

    bool queueing() const;
    void requestCommit();
    // The address at which a pending entry is delivered; false for a leaf that has no address (any more).
    bool deliveryAddress(const TMemLeaf& entry, TSingleBaseAddress& address) const;
    const InsideValue* insideValue(short element, short param, short channel) const;
    // The leaf at an address (own registrations first, then the shared table); false when there is none.
    bool findLeaf(short element, short param, short channel, TMemLeaf& out) const;
    // The address a leaf was first registered at (the shared table first); false when it has none.
    bool findAddress(const TMemLeaf& leaf, TSingleBaseAddress& out) const;
    bool indexUsed(short element, short param, short channel) const;

    ModelServiceAssistant* m_assistant = nullptr;
    bool m_updateRequested = false;
    std::atomic<bool> m_updatesEnabled{true};
    // True while updateCommit walks its batch: changes made meanwhile join the next commit.
    bool m_committing = false;

    // The shared table, the node of each of its slots (null once forgotten) and the slot of each node. The
    // maps below hold the registrations made beside it.
    std::shared_ptr<const SharedAddressTable> m_table;
    std::vector<ModelSrv::ModelPart*> m_slotNodes;
    QHash<ModelSrv::ModelPart*, std::int32_t> m_nodeSlots;
    // The table's addresses that a forgotten own registration had replaced: no leaf any more.
    QSet<Key> m_hiddenTableLeaves;
    bool m_slotForgotten = false;

    QHash<QString, short> m_blockMap;
    QHash<short, QHash<QString, short>> m_paramNameIndex;
    QHash<short, QHash<short, QHash<short, TMemLeaf>>> m_assistantMap;
    QHash<ModelSrv::ModelPart*, QHash<std::int32_t, TSingleBaseAddress>> m_leafAddressMap;
    std::vector<void*> m_updaterLeaves;
    QSet<void*> m_updaterLeafSet;
    QSet<Key> m_indexUsedMap;
    QSet<Key> m_forceUpdateMap;
    QHash<quint32, const char*> m_paramNameMap;
    QHash<Key, InsideValue> m_insideValues;
    QHash<quint32, TInsideValueName> m_insideValNameMap;
    mutable QHash<short, short> m_channelCountCache;
    mutable TSingleBaseAddress m_cacheAddress;
    mutable TMemLeaf m_cacheLeaf;

    // The queue of changes: in order of each leaf's last change, with the position of each leaf's entry so
    // that a repeated change moves it to the end in constant time. Inside values are not merged and have no
    // position.
    PendingList m_pending;
    PendingPositions m_pendingPositions;
};

// The entry points of the updaters and of the product's tables.
MODELSERVICE_EXPORT void updateLeaf(ModelServiceIMemAPI* api, void* node, int index);
MODELSERVICE_EXPORT void initializeLeaves(ModelServiceIMemAPI* api, void* node);
MODELSERVICE_EXPORT void addAssistantMap(ModelServiceIMemAPI* api, const char* block, const char* name,
                                         int element, int param, int channel, void* node, int index);
MODELSERVICE_EXPORT void addInsideValMap(ModelServiceIMemAPI* api, const char* block, const char* name,
                                         int element, int param, int channel, int minimum, int maximum,
                                         int defaultValue);
MODELSERVICE_EXPORT void addInsideValNameMap(ModelServiceIMemAPI* api, int element, int param,
                                             TInsideValueName function);
MODELSERVICE_EXPORT void addIndexUsedMap(ModelServiceIMemAPI* api, int element, int param, int channel);
MODELSERVICE_EXPORT void addForceUpdateMap(ModelServiceIMemAPI* api, int element, int param, int channel);
MODELSERVICE_EXPORT void addParamNameMap(ModelServiceIMemAPI* api, int element, int param, const char* name);
// Runs on the GUI thread from a posted marshal event: hands the change to the companion's memory API's task.
MODELSERVICE_EXPORT void triggerMemAPITask_bridge(QObject* object, int element, int param, int channel);

// The factory the component host gets the memory API from. The product implements
// createModelServiceIMemAPI.
class MODELSERVICE_EXPORT ModelServiceFactory : public IUnknown
{
public:
    ModelServiceFactory();
    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    virtual ~ModelServiceFactory();
    virtual IMemAPI* createModelServiceIMemAPI() = 0;

private:
    std::atomic<std::int32_t> m_refCount{1};
};
