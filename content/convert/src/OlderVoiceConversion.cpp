// Voices of the older family (Brindle) and its single model (Wendle).
#include "contsrv/Data.h"
#include "convert/ContentConverter.h"

namespace ContSrv
{

// Not converted yet: the station server answers that nothing was done.
unsigned int ContentConverter::convertNormalVoiceForBrindle(Data&, Data&)
{
    return ContRes_DoNothing;
}

unsigned int ContentConverter::convertNormalVoiceForWendle(Data&, Data&)
{
    return ContRes_DoNothing;
}

unsigned int ContentConverter::convertDrumVoiceForBrindle(Data&, Data&)
{
    return ContRes_DoNothing;
}

unsigned int ContentConverter::convertSampleVoiceForBrindle(Data&, Data&)
{
    return ContRes_DoNothing;
}

} // namespace ContSrv
