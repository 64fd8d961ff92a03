#pragma once
// The top of the SysEx receive tree: the receiver interface and the holder that routes by high address byte.

#include <map>

#include "cma/cma_export.h"

namespace CMA
{

class AssistantAccess;
class GeneralStateManagementTool;

// MIDIBase: the root of every node and receiver of the receive tree.
//
// `address` points at the high address byte of the message; in a request address[3] is its closing F7.
// `data` points at the first data byte of a parameter change and `dataLength` counts the bytes from there to
// the end of the message, its closing F7 included, so a receiver never reads past data[dataLength - 1].
// Results are job results: JOB::Result_Success, JOB::Result_DoNothing when nothing matched or the message
// was refused without effect, JOB::Result_CurrentStateError, JOB::Result_VoiceTypeError,
// JOB::Result_ArgumentError.
// Ownership: a node owns its children. Threads: the tree is read-only once built; the assistant's callers
// serialise the messages that run through it.
class CMA_EXPORT MIDIBase
{
public:
    virtual ~MIDIBase();
    virtual unsigned int parameterChange(AssistantAccess* assistant, const unsigned char* address,
                                         const unsigned char* data, unsigned int dataLength) = 0;
    virtual unsigned int request(AssistantAccess* assistant, const unsigned char* address) = 0;
    // True when the data bytes end where the receiver expects them to; the base accepts any message.
    virtual bool checkEndStatus(const unsigned char* data, unsigned int dataLength);
    // Node operations; a leaf has no children.
    virtual void add(unsigned char key, MIDIBase* child);
    virtual bool isNext(unsigned char key);
    virtual unsigned int nextSize();
    virtual MIDIBase* next(unsigned char key);
};

// SysExLowBase: a leaf receiver. `index` is the parameter's position in the address table it was registered
// from (its leaf index, or a character position); `dataSize` the number of data bytes a change carries.
// A change reaches the receiver only when data[dataSize] is the closing F7 inside the message, so a receiver
// reads data[0] to data[dataSize - 1] and nothing else.
class CMA_EXPORT SysExLowBase : public MIDIBase
{
public:
    SysExLowBase(unsigned short index, unsigned char dataSize) : index_(index), dataSize_(dataSize) {}
    ~SysExLowBase() override;

    bool checkEndStatus(const unsigned char* data, unsigned int dataLength) override;

    unsigned short index() const { return index_; }
    unsigned char dataSize() const { return dataSize_; }

    // The edited part: 0 in the voice state, else the part chosen by the part-set control.
    static unsigned char getPartSetControl(AssistantAccess* assistant);
    static unsigned char getPartIndx(unsigned char a, unsigned char b)
    {
        return static_cast<unsigned char>(a - b);
    }
    static unsigned short convert16From2byte(const unsigned char* p)
    {
        return static_cast<unsigned short>((p[0] << 7) | p[1]);
    }
    static unsigned char convert8From2byte(const unsigned char* p)
    {
        const unsigned int v = (static_cast<unsigned int>(p[0]) << 7) | p[1];
        return v > 255 ? 255 : static_cast<unsigned char>(v);
    }
    static unsigned int convert32From4byte(const unsigned char* p)
    {
        return (static_cast<unsigned int>(p[0]) << 21) | (static_cast<unsigned int>(p[1]) << 14) |
               (static_cast<unsigned int>(p[2]) << 7) | p[3];
    }
    static bool convertSwitch(unsigned char value, unsigned char mask) { return (value & mask) != 0; }
    static unsigned char convertHigh4Bit(unsigned char v) { return static_cast<unsigned char>(v >> 4); }
    static unsigned char convertSub4Bit(unsigned char v) { return static_cast<unsigned char>(v & 0x0F); }

private:
    unsigned short index_;
    unsigned char dataSize_;
};

// SysExMidBase: a block node keyed by low address byte. One child may stand under several keys; it is
// deleted once. Lookups are one array index, so routing allocates nothing.
class CMA_EXPORT SysExMidBase : public MIDIBase
{
public:
    SysExMidBase();
    ~SysExMidBase() override;
    SysExMidBase(const SysExMidBase&) = delete;
    SysExMidBase& operator=(const SysExMidBase&) = delete;

    // Routes by address[2]; a change whose data do not end where the child expects is refused (DoNothing),
    // and so is a request whose address[3] is not F7.
    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char* address,
                                 const unsigned char* data, unsigned int dataLength) override;
    unsigned int request(AssistantAccess* assistant, const unsigned char* address) override;
    // A key already taken keeps its child.
    void add(unsigned char key, MIDIBase* child) override;
    bool isNext(unsigned char key) override { return children_[key] != nullptr; }
    unsigned int nextSize() override { return size_; }
    MIDIBase* next(unsigned char key) override { return children_[key]; }

    static unsigned char getPartSetControl(AssistantAccess* assistant)
    {
        return SysExLowBase::getPartSetControl(assistant);
    }

private:
    MIDIBase* children_[256] = {};
    unsigned int size_ = 0;
};

// SysExHighBase: an area node keyed by mid address byte, open only in the states its checkState allows.
class CMA_EXPORT SysExHighBase : public SysExMidBase
{
public:
    ~SysExHighBase() override;
    // A failing checkState answers JOB::Result_CurrentStateError; a missing mid byte DoNothing. The child
    // sees the message whatever its low byte and length (the favourite receivers stand here directly).
    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char* address,
                                 const unsigned char* data, unsigned int dataLength) override;
    unsigned int request(AssistantAccess* assistant, const unsigned char* address) override;
    virtual unsigned int checkState(AssistantAccess* assistant) = 0;
};

// The areas: system and general operations (always open), remote (always), master (master state),
// performance, multi and voice operations (their own state), normal and drum voice (voice or multi state
// with that voice type on the edited part).
class CMA_EXPORT SysExHigh : public SysExHighBase
{
public:
    unsigned int checkState(AssistantAccess* assistant) override;
};
class CMA_EXPORT SysExHighRemote : public SysExHighBase
{
public:
    unsigned int checkState(AssistantAccess* assistant) override;
};
class CMA_EXPORT SysExHighMaster : public SysExHighBase
{
public:
    unsigned int checkState(AssistantAccess* assistant) override;
};
class CMA_EXPORT SysExHighPerformance : public SysExHighBase
{
public:
    unsigned int checkState(AssistantAccess* assistant) override;
};
class CMA_EXPORT SysExHighMulti : public SysExHighBase
{
public:
    unsigned int checkState(AssistantAccess* assistant) override;
};
class CMA_EXPORT SysExHighVoice : public SysExHighBase
{
public:
    unsigned int checkState(AssistantAccess* assistant) override;
};
class CMA_EXPORT SysExHighNormalVoice : public SysExHighBase
{
public:
    unsigned int checkState(AssistantAccess* assistant) override;
};
class CMA_EXPORT SysExHighDrumVoice : public SysExHighBase
{
public:
    unsigned int checkState(AssistantAccess* assistant) override;
};

struct SysExAddrTable;

// SystemExclusiveHolder: the receive tree, keyed by high address byte. Each child is a distinct object owned
// by the holder and deleted once, in key order, with the holder.
class CMA_EXPORT SystemExclusiveHolder : public std::map<unsigned char, MIDIBase*>
{
public:
    explicit SystemExclusiveHolder(GeneralStateManagementTool* generalState);
    virtual ~SystemExclusiveHolder();
    SystemExclusiveHolder(const SystemExclusiveHolder&) = delete;
    SystemExclusiveHolder& operator=(const SystemExclusiveHolder&) = delete;

    // Routes by address[0]: the child's answer, or JOB::Result_DoNothing when no child stands there.
    unsigned int receivedParameterChange(AssistantAccess* assistant, const unsigned char* address,
                                         const unsigned char* data, unsigned int dataLength);
    unsigned int receivedRequest(AssistantAccess* assistant, const unsigned char* address);

    // True when entry `index` of the table exists, lies under (high, mid) and its low byte is still free in
    // the node: the first registration of a low byte wins.
    static bool checkSysExTable(MIDIBase* node, unsigned char high, unsigned char mid,
                                const SysExAddrTable& table, unsigned short index);

private:
    void build();
    void buildEditorCommunication();

    GeneralStateManagementTool* generalState_;
};

} // namespace CMA
