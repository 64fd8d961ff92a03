/*
 * Maps the drum, mixing, pattern sample and song sample voice types to the plain voice type.
 */
#include "station/StationTypes.h"

namespace ContSrv
{

_ContType dataFileType(_ContType type)
{
    switch (type)
    {
    case ContType_DrumVoice:
    case ContType_MixingVoice:
    case ContType_PatternSampleVoice:
    case ContType_SongSampleVoice:
        return ContType_Voice;
    default:
        return type;
    }
}

} // namespace ContSrv
