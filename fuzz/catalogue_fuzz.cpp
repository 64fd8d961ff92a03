// Catalogue files ("PChd", "Entr") as the content server reads them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "contsrv/Configuration.h"
#include "contsrv/File.h"

using namespace ContSrv;

namespace
{

// Each input is stored as fuzz.cfg and parsed twice, through Configuration into a content list
// that is encoded again, and through ConfigurationEntrySum for a count. No result is compared, so
// a run fails only by crashing. The seeds are encoded from zero, one and two entries built by
// content.
_ContentInfo content(unsigned int number, const char* name, const char* file,
                     std::vector<std::string> related)
{
    _ContentInfo info;
    info.contentNumber = number;
    info.contentName = name;
    info.fileName = file;
    // The flag is the number's lowest bit: 5 and 0x3F0801 get 1 while 0x3F0800 gets 0, so the
    // seeds hold both values.
    info.favoriteFlag = static_cast<_ContFavoriteFlag>(number & 1);
    info.relatedFiles = std::move(related);
    return info;
}

TarnlowFuzz::Seeds seeds()
{
    return {{"empty", Configuration::encode({})},
            {"one", Configuration::encode({content(5, "A", "005.vce", {})})},
            {"related", Configuration::encode({content(0x3F0800, "Piano", "3F0800-Piano.vce", {"0001-W.wfm"}),
                                               content(0x3F0801, "Pad", "3F0801-Pad.vce", {"a", "b"})})}};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TarnlowFuzz::quietServices();
    TarnlowFuzz::writeSeedsIfAsked(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    File::remove("fuzz.cfg");
    File::setFile("fuzz.cfg", reinterpret_cast<const char*>(data), size);
    {
        Configuration catalogue("fuzz.cfg", OpenMode_Read, nullptr);
        std::vector<_ContentInfo>* list = nullptr;
        catalogue.getContentInfo(list);
        // What was read can be written again.
        std::vector<_ContentInfo> copy = *list;
        (void)Configuration::encode(copy);
    }
    // The scope above has destroyed catalogue by now, so this second reader opens the file alone.
    unsigned short count = 0;
    ConfigurationEntrySum sum("fuzz.cfg", count);
    return 0;
}
