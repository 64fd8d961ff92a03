#pragma once
// The top of the SysEx receive tree: the receiver interface and the holder that routes by high address byte.

#include <map>

#include "cma/cma_export.h"

namespace CMA
{

class Assistant;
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
    virtual unsigned int parameterChange(Assistant* assistant, const unsigned char* address,
                                         const unsigned char* data, unsigned int dataLength) = 0;
    virtual unsigned int request(Assistant* assistant, const unsigned char* address) = 0;
    // True when the data bytes end where the receiver expects them to; the base accepts any message.
    virtual bool checkEndStatus(const unsigned char* data, unsigned int dataLength);
    // Node operations; a leaf has no children.
    virtual void add(unsigned char key, MIDIBase* child);
    virtual bool isNext(unsigned char key);
    virtual unsigned int nextSize();
    virtual MIDIBase* next(unsigned char key);
};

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
    unsigned int receivedParameterChange(Assistant* assistant, const unsigned char* address,
                                         const unsigned char* data, unsigned int dataLength);
    unsigned int receivedRequest(Assistant* assistant, const unsigned char* address);

private:
    GeneralStateManagementTool* generalState_;
};

} // namespace CMA
