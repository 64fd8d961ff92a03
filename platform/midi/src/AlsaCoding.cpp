#include "AlsaCoding.h"

namespace Platform::Midi
{

namespace
{

bool endsSysEx(std::uint8_t byte)
{
    return byte >= 0x80 && byte < 0xF8 && byte != 0xF7;
}

} // namespace

std::vector<SendRun> splitForSending(const std::uint8_t* data, std::size_t size, bool& inSysEx)
{
    std::vector<SendRun> runs;
    std::size_t i = 0;
    while (i < size)
    {
        const std::size_t begin = i;
        if (inSysEx || data[i] == 0xF0)
        {
            if (data[i] == 0xF0)
            {
                inSysEx = true;
                ++i;
            }
            while (i < size)
            {
                const std::uint8_t byte = data[i];
                if (byte == 0xF7)
                {
                    ++i;
                    inSysEx = false;
                    break;
                }
                if (endsSysEx(byte))
                {
                    inSysEx = false;
                    break;
                }
                ++i;
            }
            if (i > begin)
                runs.push_back(SendRun{true, begin, i});
        }
        else
        {
            while (i < size && data[i] != 0xF0)
                ++i;
            runs.push_back(SendRun{false, begin, i});
        }
    }
    return runs;
}

} // namespace Platform::Midi
