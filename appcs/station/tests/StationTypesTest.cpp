/*
 * Checks that content kinds 25 to 28 are all turned into voices, and that other kinds come back
 * unchanged; the neighbours 24 and 29 would reveal a range that reaches one too far on either
 * side.
 */
#include "station/StationTypes.h"

#include <gtest/gtest.h>

namespace station_types_test
{

using namespace ContSrv;

TEST(StationTypes, ReaderVoiceKindsAreFiledAsVoices)
{
    EXPECT_EQ(dataFileType(static_cast<_ContType>(25)), ContType_Voice);
    EXPECT_EQ(dataFileType(static_cast<_ContType>(26)), ContType_Voice);
    EXPECT_EQ(dataFileType(static_cast<_ContType>(27)), ContType_Voice);
    EXPECT_EQ(dataFileType(static_cast<_ContType>(28)), ContType_Voice);
    EXPECT_EQ(dataFileType(static_cast<_ContType>(24)), static_cast<_ContType>(24));
    EXPECT_EQ(dataFileType(static_cast<_ContType>(29)), static_cast<_ContType>(29));
    EXPECT_EQ(dataFileType(ContType_Waveform), ContType_Waveform);
}

} // namespace station_types_test
