/*
 * Builds display names for sample voices, derives content numbers from file names and looks for
 * project entries that have no place. These parts work on their arguments alone. The exchange,
 * keybank and wave memory methods leave their arguments untouched and answer ContRes_DoNothing.
 */
#include "contsrv/ContainerServer.h"

#include <cctype>
#include <cstdio>

#include "contsrv/Data.h"
#include "contsrv/WaveformData.h"

namespace ContSrv
{

ContainerServer::~ContainerServer() = default;

bool ContainerServer::placesEntry(_ContType, const ProjectFile::EntryElement&)
{
    return true;
}

// Returns the index of the first entry that placesEntry refuses, or entries.size() when none is
// refused. An empty list therefore gives 0, which equals its size and means success.
std::size_t ContainerServer::firstUnplacedEntry(_ContType type,
                                                const std::vector<ProjectFile::EntryElement>& entries, bool)
{
    for (std::size_t index = 0; index < entries.size(); ++index)
        if (!placesEntry(type, entries[index]))
            return index;
    return entries.size();
}

void ContainerServer::getSampleVoiceName(std::string& name, unsigned int waveformNumber)
{
    char text[32];
    // The number is padded to at least four digits, so 5 gives "272:Waveform 0005". A ten-digit
    // number still fits the 32 bytes.
    std::snprintf(text, sizeof text, "272:Waveform %04u", waveformNumber);
    name = text;
}

unsigned int ContainerServer::getContentNumberFromFilename(_ContType type, const char* name)
{
    if (type > ContType_WaveImage || !name)
        return ContentNumber_Void;
    // A name that does not begin with its number carries none.
    const bool hex = type == ContType_Voice;
    // A voice name must open with six hex digits, other types with one decimal digit. The
    // terminator is no digit, so a short name ends the loop before it is read past its end.
    for (int i = 0; i < (hex ? 6 : 1); ++i)
    {
        if (hex ? !std::isxdigit(static_cast<unsigned char>(name[i]))
                : !std::isdigit(static_cast<unsigned char>(name[i])))
            return ContentNumber_Void;
    }
    const std::int32_t number = contentNumberFromFilename(type, name);
    return number < 0 ? ContentNumber_Void : static_cast<unsigned int>(number);
}

unsigned int ContainerServer::exchangeWaveformNumber(Data&, const std::map<unsigned int, unsigned int>&)
{
    return ContRes_DoNothing;
}

unsigned int ContainerServer::exchangeVoiceName(Data&, const std::string&)
{
    return ContRes_DoNothing;
}

bool ContainerServer::isUserVoiceInPerformance(Data&)
{
    return false;
}

unsigned int ContainerServer::setWaveInfoToKeybank(WaveformData&, const std::vector<ProjectFile::_WaveInfo>&)
{
    return ContRes_DoNothing;
}

unsigned int ContainerServer::getWaveInfoFromKeybank(WaveformData&, std::vector<ProjectFile::_WaveInfo>&)
{
    return ContRes_DoNothing;
}

unsigned int ContainerServer::sendWaveImageToMemory(const unsigned char*, unsigned int, unsigned int,
                                                    unsigned int)
{
    return ContRes_DoNothing;
}

unsigned int ContainerServer::receiveWaveImageFromMemory(unsigned char*, unsigned int, unsigned int,
                                                         unsigned int)
{
    return ContRes_DoNothing;
}

} // namespace ContSrv
