#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "krvsyssrv_export.h"
#include "modelsrv/ModelCodec.h"
#include "modelsrv/ModelNode.h"
#include "modelsrv/ModelPart.h"

namespace ModelSrv
{

// Answers whether the root counts the last unsubscribe as complete (false without a root).
KRVSYSSRV_EXPORT bool isRootCompletedUnsubscribe(const ModelRoot* root);

inline constexpr unsigned int ModelEvent_Initialize = 17; // the root's EvtTyp_Model_Initialize

// LeafSet: a set of element indexes of a leaf array (the leaves an updater reacts to).
class LeafSet
{
public:
    LeafSet() = default;
    LeafSet(std::initializer_list<unsigned short> indexes)
    {
        for (unsigned short index : indexes)
            add(index);
    }
    void add(unsigned short index)
    {
        const std::size_t word = index >> 6;
        if (word >= words.size())
            words.resize(word + 1, 0);
        words[word] |= std::uint64_t{1} << (index & 63u);
    }
    bool has(unsigned short index) const
    {
        const std::size_t word = index >> 6;
        return word < words.size() && ((words[word] >> (index & 63u)) & 1u) != 0;
    }
    // The set as bit words: bit b of word w stands for index 64 w + b; no word past wordCount has a bit.
    std::size_t wordCount() const { return words.size(); }
    std::uint64_t word(std::size_t w) const { return w < words.size() ? words[w] : 0; }

private:
    std::vector<std::uint64_t> words;
};

// ModelUpdater<T>: a callback object that hears about changes of one model part.
//
// update receives every stored change (value and element index) on the thread that stored it;
// the text form serves text leaves; initialize runs when the part's block is reset to its initial
// values; postIncrease / preDecrease tell the updaters of a node vector about children coming and
// going. Every default does nothing. An updater subscribed to a part is owned by the part's
// update manager.
//
// reactsTo names the leaves of an array the updater wants to hear of (null, the default: every
// leaf). The update manager asks once, when the updater subscribes, so the set must be ready then,
// stay as it is and live as long as the updater; an array then skips the updater for every other leaf. A
// single leaf and a node vector hear every updater as before.
template <class T> class ModelUpdater
{
public:
    virtual ~ModelUpdater() = default;
    virtual const LeafSet* reactsTo() const { return nullptr; }
    virtual void update(ModelPart* part, const T& value, unsigned short index)
    {
        (void)part, (void)value, (void)index;
    }
    virtual void update(ModelPart* part, const char* text, unsigned short index)
    {
        (void)part, (void)text, (void)index;
    }
    virtual void initialize(ModelPart* part) { (void)part; }
    virtual void postIncrease(ModelPart* child, unsigned short id) { (void)child, (void)id; }
    virtual void preDecrease(ModelPart* child, unsigned short id) { (void)child, (void)id; }
};

// ModelUpdateManager<Base, T>: the part-side list of updaters of a leaf, an array or a node
// vector (Base is ModelPart or ModelNode).
//
// The first subscribe subscribes the part at its root (on a server root: the in-process
// subscriber id; on a client: a subscribe event to the server), a subscribe with deliverNow hands
// the current value to the new updater at once, and the last unsubscribe unsubscribes the part.
// connect / disconnect re-subscribe after the root (re)connects as a client. The manager owns its
// updaters: unsubscribe with deleteUpdater and the destructor delete them.
// Threads: none of its own; updaters run on the storing thread.
template <class Base, class T> class ModelUpdateManager : public Base
{
public:
    using Updater = ModelUpdater<T>;

    ModelUpdateManager(ModelPart* parent, const char* name) : Base(parent, name) {}
    ~ModelUpdateManager() override
    {
        if (updaters)
        {
            for (Updater* u : *updaters)
                delete u;
        }
    }

    void connect(ModelRoot* root) override
    {
        Base::connect(root);
        if (getUpdaterSum() == 0)
            return;
        const unsigned char behave = resubscribeBehave(root);
        (void)this->subscribeToServer(root, behave, nullptr, ModelPartIndex_All);
    }

    void disconnect(ModelRoot* root) override
    {
        Base::disconnect(root);
        if (getUpdaterSum() == 0)
            return;
        this->setInProcessUnsubscribe(root);
        (void)this->unsubscribeToServer(root);
    }

    unsigned int getUpdaterSum() override
    {
        return updaters ? static_cast<unsigned int>(updaters->size()) : 0u;
    }

    unsigned int handleEvent(unsigned int event) override
    {
        if (event != ModelEvent_Initialize)
            return ModelRes_DoNothing;
        if (updaters && !(this->status & ModelPartStatus_InProcessUnsubscribe))
        {
            for (Updater* u : *updaters)
                u->initialize(this);
        }
        return ModelRes_Success;
    }

    unsigned int update(void* image, unsigned short index) override
    {
        (void)image, (void)index;
        return ModelRes_DoNothing;
    }
    // Delivers one value to one updater.
    virtual unsigned int update(Updater* updater, void* image, unsigned short index)
    {
        (void)updater, (void)image, (void)index;
        return ModelRes_DoNothing;
    }

    // Adds an updater (owned from now on). With deliverNow it hears the current value at once.
    unsigned int subscribe(Updater* updater, bool deliverNow, unsigned short index = ModelPartIndex_All)
    {
        if (!updaters)
            updaters = std::make_unique<std::vector<Updater*>>();
        ModelRoot* root = this->getRoot();
        updaters->push_back(updater);
        leafSets.push_back(updater->reactsTo());
        ++updaterListVersion;
        if (updaters->size() == 1)
            this->setStatus(ModelPartStatus_InProcessSubscribe);

        const unsigned char behave = resubscribeBehave(root);

        if (!deliverNow)
        {
            unsigned int r = ModelRes_Success;
            if (this->status & ModelPartStatus_InProcessSubscribe)
            {
                r = this->subscribeToServer(root, behave, nullptr, index);
                this->clearStatus(ModelPartStatus_InProcessSubscribe);
            }
            return r;
        }

        ScratchImage scratch(this->getMemorySize(index));
        unsigned int r = this->getFromServer(scratch.data(), index, root, false);
        if (r == ModelRes_Success)
            update(updater, scratch.data(), index);
        if (this->status & ModelPartStatus_InProcessSubscribe)
        {
            r = this->subscribeToServer(root,
                                        static_cast<unsigned char>(behave | SubscribeBehave_CheckUpdate),
                                        scratch.data(), index);
            this->clearStatus(ModelPartStatus_InProcessSubscribe);
            this->setStatus(ModelPartStatus_SentCheckUpdate);
        }
        else if (!(this->status & ModelPartStatus_SentCheckUpdate))
        {
            (void)this->requestUpdateToServer(root, index, false, scratch.data());
            this->setStatus(ModelPartStatus_SentCheckUpdate);
        }
        return r;
    }

    // Removes one updater (null: every updater); the last one gone unsubscribes the part.
    unsigned int unsubscribe(Updater* updater, bool deleteUpdater)
    {
        if (!updaters)
            return ModelRes_Success;
        if (updater)
        {
            auto it = std::find(updaters->begin(), updaters->end(), updater);
            if (it != updaters->end())
            {
                leafSets.erase(leafSets.begin() + (it - updaters->begin()));
                if (deleteUpdater)
                    delete *it;
                updaters->erase(it);
                ++updaterListVersion;
            }
        }
        else
        {
            if (deleteUpdater)
            {
                for (Updater* u : *updaters)
                    delete u;
            }
            updaters->clear();
            leafSets.clear();
            ++updaterListVersion;
        }
        if (!updaters->empty())
            return ModelRes_Success;

        if (this->status & ModelPartStatus_InProcessSubscribe)
        {
            this->clearStatus(ModelPartStatus_InProcessSubscribe | ModelPartStatus_SentCheckUpdate);
            return ModelRes_Success;
        }
        ModelRoot* root = this->getRoot();
        this->setInProcessUnsubscribe(root);
        unsigned int r = this->unsubscribeToServer(root);
        this->clearStatus(ModelPartStatus_SentCheckUpdate);
        return r;
    }

    // The updaters in subscription order (null before the first subscribe).
    const std::vector<Updater*>* getUpdaters() const { return updaters.get(); }

protected:
    // Whether the updater at position k of the list hears of leaf `index` (see ModelUpdater::reactsTo).
    bool hears(std::size_t k, unsigned short index) const
    {
        const LeafSet* leaves = leafSets[k];
        return leaves == nullptr || leaves->has(index);
    }

    // Per leaf of `count`, one bit for each position of the list whose updater hears that leaf; worked out
    // again from the leaf sets after the list changed. Null for a list longer than 64.
    const std::uint64_t* hearingOf(unsigned short count)
    {
        const std::size_t n = updaters ? updaters->size() : 0;
        if (n > 64)
            return nullptr;
        if (hearingVersion == updaterListVersion && hearing.size() == count)
            return hearing.data();
        hearing.assign(count, 0);
        for (std::size_t k = 0; k < n; ++k)
        {
            for (unsigned short i = 0; i < count; ++i)
            {
                if (hears(k, i))
                    hearing[i] |= std::uint64_t{1} << k;
            }
        }
        hearingVersion = updaterListVersion;
        return hearing.data();
    }

    std::unique_ptr<std::vector<Updater*>> updaters;
    // The declared leaves of each updater, in the list's order (null: every leaf).
    std::vector<const LeafSet*> leafSets;
    // What hearingOf worked out, and the list version it was worked out for.
    std::vector<std::uint64_t> hearing;
    unsigned int hearingVersion = ~0u;
    // Changes with every subscribe and unsubscribe, so that what an array works out from the list once (who
    // hears which leaf) can be checked for being current before each leaf.
    unsigned int updaterListVersion = 0;

private:
    // The behaviour of a subscribe that follows an unsubscribe: once the root counts that
    // unsubscribe as complete the part subscribes afresh; before that it asks the server to
    // confirm (SubscribeBehave_NotifyComplete).
    unsigned char resubscribeBehave(ModelRoot* root)
    {
        if (!(this->status & ModelPartStatus_InProcessUnsubscribe))
            return SubscribeBehave_Void;
        if (!isRootCompletedUnsubscribe(root))
            return SubscribeBehave_NotifyComplete;
        this->clearStatus(ModelPartStatus_InProcessUnsubscribe);
        return SubscribeBehave_Void;
    }
};

} // namespace ModelSrv
