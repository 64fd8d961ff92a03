// What the benchmarks of the editor memory API core share: a product memory API made as the component host
// makes it (the exported factory asked for the memory-API interface), inside the editor's process settings
// and the application server, and ended in the order the editor ends them.
#pragma once

#include <QByteArray>
#include <QCoreApplication>

#include "BenchSupport.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "r7q/R7QIMemAPI.h"

namespace ConsoleBench
{

// A memory API from the exported factory; null when the factory gives none.
inline R7QIMemAPI* makeMemoryApi()
{
    R7QFactory* factory = MemAPI_Factory();
    void* out = nullptr;
    (void)factory->QueryInterface(IID_IMemAPI, &out);
    factory->Release();
    return dynamic_cast<R7QIMemAPI*>(static_cast<IMemAPI*>(out));
}

// Four full user banks: part 1's voice stored as voice 1 of normal user bank 1, then written to every voice
// of the four normal user banks. How many of the 512 took it; -1 when no voice was stored.
inline int fillNormalUserBanks(R7QIMemAPI* api)
{
    QByteArray voice;
    if (api->MAPI_storeVoice(VoiceBank::kNormalUser1, 0) != 0 ||
        api->MAPI_getBankVoiceParam(voice, VoiceBank::kNormalUser1, 0) != 0 || voice.isEmpty())
        return -1;
    int filled = 0;
    for (VoiceBank::Bank bank :
         {VoiceBank::kNormalUser1, VoiceBank::kNormalUser2, VoiceBank::kNormalUser3, VoiceBank::kNormalUser4})
        for (int number = 0; number < 128; ++number)
            filled += api->MAPI_setBankVoiceParam("Bench", voice, bank, number) == 0 ? 1 : 0;
    return filled;
}

// The editor's process for one benchmark: the event-server settings, the application server and, unless asked
// for none, one memory API. At its end the memory API goes first, then the calls it posted run, then the
// application server goes. One thread (the benchmark's).
class EditorProcess
{
public:
    explicit EditorProcess(bool withMemoryApi = true)
    {
        editorEnvironment();
        m_server = CAppServer::Instance();
        if (withMemoryApi)
            m_api = makeMemoryApi();
    }
    ~EditorProcess()
    {
        releaseApi();
        if (m_server)
            m_server->release();
    }
    EditorProcess(const EditorProcess&) = delete;
    EditorProcess& operator=(const EditorProcess&) = delete;

    R7QIMemAPI* api() const { return m_api; }
    // Ends the memory API now (before objects it writes to go), and runs the calls it posted.
    void releaseApi()
    {
        if (m_api)
            m_api->Release();
        m_api = nullptr;
        QCoreApplication::processEvents();
    }

private:
    CAppServer* m_server = nullptr;
    R7QIMemAPI* m_api = nullptr;
};

} // namespace ConsoleBench
