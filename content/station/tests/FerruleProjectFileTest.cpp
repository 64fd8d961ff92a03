/*
 * Pins down how FerruleProjectFile rewrites the category number at the front of a voice or
 * arpeggio name, and which numbers popSequencerVoice takes out of a list. Both conversions change
 * the string in place, so each case works on a fresh copy.
 */
#include "station/FerruleProjectFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrule_project_file_test
{

using ContSrv::FerruleProjectFile;
using Entry = ContSrv::ProjectFile::EntryElement;

TEST(FerruleProjectFile, VoiceAndArpeggioNamesGetThisProductsCategoryNumbers)
{
    const std::pair<const char*, const char*> voices[] = {
        {"300:35:Pad", "35:Pad"},
        {"300:Pad", "0:Pad"},
        {"300", "316:300"},
        {"Pad", "0:Pad"},
        {"12:Pad", "12:Pad"},
        {"255:Pad", "255:Pad"},
        {"256", "272:256"},
        {"", "0:"},
        // A number too long for 32 bits does not wrap into a small category.
        {"99999999999999999999:Pad", "0:Pad"},
    };
    for (const auto& [before, after] : voices)
    {
        std::string name = before;
        FerruleProjectFile::convertVoiceCategory(name);
        EXPECT_EQ(name, after) << before;
    }
    // The pair 271 and 272 marks the limit: 271 stays, while 272 and the larger 280 move up by 16.
    // In "280:a:b" the middle part is dropped.
    const std::pair<const char*, const char*> arpeggios[] = {
        {"280:Seq", "296:Seq"}, {"271:Seq", "271:Seq"}, {"272:Seq", "288:Seq"},
        {"Seq", "0:Seq"},       {"280:a:b", "296:b"},
    };
    for (const auto& [before, after] : arpeggios)
    {
        std::string name = before;
        FerruleProjectFile::convertArpeggioCategory(name);
        EXPECT_EQ(name, after) << before;
    }
}

TEST(FerruleProjectFile, SequencerVoicesLeaveTheVoiceList)
{
    std::vector<Entry> list(5);
    // Only 0x3F8080 and 0x3FC080 are to go; the other three must stay in their order.
    const unsigned int numbers[] = {0x3F0800, 0x3F8080, 0x3FC080, 0x3F7FFF, 0x400000};
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i].number = numbers[i];
    EXPECT_EQ(FerruleProjectFile::popSequencerVoice(list), ContSrv::ContRes_Success);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].number, 0x3F0800u);
    EXPECT_EQ(list[1].number, 0x3F7FFFu);
    EXPECT_EQ(list[2].number, 0x400000u);
}

} // namespace ferrule_project_file_test
