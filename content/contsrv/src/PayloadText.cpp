#include "contsrv/PayloadText.h"

namespace ContSrv
{

void encodeText(EvtSrv::MemoryHolder& payload, const std::string& text)
{
    payload.writeText(text);
}

bool decodeText(EvtSrv::MemoryHolder& payload, std::string& text)
{
    return payload.readText(text);
}

void encodeStringList(EvtSrv::MemoryHolder& payload, const std::vector<std::string>& list)
{
    for (const std::string& text : list)
    {
        // An empty text would end the list early on the reader's side.
        if (!text.empty())
            payload.writeText(text);
    }
    payload.writeText(std::string());
}

bool decodeStringList(EvtSrv::MemoryHolder& payload, std::vector<std::string>& list)
{
    for (;;)
    {
        std::string text;
        if (!payload.readText(text))
            return false;
        if (text.empty())
            return true;
        list.push_back(std::move(text));
    }
}

} // namespace ContSrv
