/*
 * Moves single texts and text lists in and out of an event payload; writers report nothing back,
 * readers return the payload's own verdict.
 */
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
    // An empty text would end the list early on the reader's side.
    std::vector<std::string> texts;
    // Positions are not kept: {"a", "", "b"} is sent as {"a", "b"}.
    texts.reserve(list.size());
    for (const std::string& text : list)
    {
        if (!text.empty())
            texts.push_back(text);
    }
    (void)payload.writeTextList(texts);
}

bool decodeStringList(EvtSrv::MemoryHolder& payload, std::vector<std::string>& list)
{
    return payload.readTextList(list);
}

} // namespace ContSrv
