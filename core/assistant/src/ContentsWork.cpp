#include "assistant/ContentsWork.h"

#include "contsrv/ContentTypes.h"

namespace CMA
{

ContentsWork::ContentsWork(EvtSrv::EventPortManager* manager) : ContSrv::Work(manager, ContSrv::cmsName) {}

ContentsWork::~ContentsWork() = default;

} // namespace CMA
