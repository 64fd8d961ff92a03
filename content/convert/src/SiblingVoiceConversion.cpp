// Voices of the sibling family (Ferrule) and its rack model.
#include "contsrv/Data.h"
#include "convert/ContentConverter.h"

namespace ContSrv
{

// Not converted yet: the station server answers that nothing was done.
unsigned int ContentConverter::convertVoiceForFerrule(Data&, Data&)
{
    return ContRes_DoNothing;
}

unsigned int ContentConverter::convertVoiceForFerruleModule(Data&, Data&)
{
    return ContRes_DoNothing;
}

} // namespace ContSrv
