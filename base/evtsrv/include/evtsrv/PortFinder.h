#pragma once

#include "evtsrv/EvtTypes.h"
#include "krvsyssrv_export.h"

namespace EvtSrv
{

// PortFinder: resolves port names to host addresses for network carriers. Made by a library that
// the launcher loads at run time; the port manager only keeps a pointer to the installed one.
class KRVSYSSRV_EXPORT PortFinder
{
public:
    virtual ~PortFinder();
    virtual _CarrierKind getCarrierKind() = 0;
    virtual bool canConnect(const char* portName) = 0;
    // address: at most 46 characters plus the terminating zero.
    virtual bool getAddress(const char* portName, char* address, unsigned short& port) = 0;
    virtual void makeLink(const char* portName, unsigned short port) = 0;
    virtual void destroyLink(const char* portName, unsigned short port) = 0;
};

} // namespace EvtSrv
