/*
 * Supplies the fallback behaviour of the carrier base classes: unless a method is overridden, it
 * does nothing or reports an empty result such as zero, false or EvtRes_DoNothing. The one method
 * with real work is readEvent, which calls readData twice, first for the fixed-size header and
 * then for as many payload bytes as that header announces.
 */
#include "evtsrv/Carrier.h"

#include "evtsrv/MemoryHolder.h"
#include "evtsrv/PortFinder.h"

namespace EvtSrv
{

CarrierManager::~CarrierManager() = default;

_CarrierKind CarrierManager::getCarrierKind()
{
    return CarrierKind_Void;
}
bool CarrierManager::addAddress(const char*, char*, unsigned short)
{
    return false;
}
int CarrierManager::preSelect(fd_set&)
{
    return 0;
}
int CarrierManager::postSelect(fd_set&)
{
    return Fd_Void;
}
unsigned int CarrierManager::readData(int, void*, long)
{
    return EvtRes_DoNothing;
}

unsigned int CarrierManager::readEvent(int fd, MemoryHolder& holder)
{
    // The header goes to the start of the buffer, which always holds at least the header.
    if (!holder.getBuffer() || holder.getCapacity() < MemoryHolder::HeaderSize)
        return EvtRes_UnknownError;
    unsigned int result = readData(fd, holder.getBuffer(), MemoryHolder::HeaderSize);
    // A result other than success is passed on unchanged, so with the default readData above this
    // method ends here with EvtRes_DoNothing.
    if (result != EvtRes_Success)
        return result;
    const unsigned int length = holder.getHeaderU32(MemoryHolder::Header_Length);
    // The length counts payload only; an event with length 0 is complete after its header.
    if (length != 0)
    {
        const unsigned int at = holder.getCurrentOffset(length);
        if (at == MemoryHolder::InvalidOffset)
            return EvtRes_UnknownError;
        result = readData(fd, holder.getBuffer() + at, length);
        // Puts the offset on the first payload byte, even when the second read failed.
        holder.seek(MemoryHolder::HeaderSize, 0);
    }
    return result;
}

bool CarrierManager::canReadMultipleEvent()
{
    return true;
}
unsigned int CarrierManager::execEvent(MemoryHolder&)
{
    return EvtRes_DoNothing;
}
unsigned int CarrierManager::execEventInSync(unsigned short, MemoryHolder&)
{
    return EvtRes_DoNothing;
}
void CarrierManager::flush(int) {}

Carrier::~Carrier() = default;

unsigned int Carrier::getDebugCarriersSum()
{
    return 0;
}
unsigned int Carrier::sendRegisteredCarrierReturn(unsigned int, unsigned int, MemoryHolder*)
{
    return EvtRes_DoNothing;
}
unsigned int Carrier::sendDebugCarrier(unsigned int, MemoryHolder*)
{
    return EvtRes_DoNothing;
}
void Carrier::flush(int) {}

PortFinder::~PortFinder() = default;

} // namespace EvtSrv
