#pragma once
// Content kinds that only the readers of older-family containers deliver. They share their numbers with the
// container chunk types of the content service (drum 25, mixing 26, pattern-sample 27, song-sample 28), so a
// voice entry of a reader carries one of these or the normal voice type 4.
#include "appcs/krvappcs_export.h"
#include "contsrv/ContentTypes.h"

namespace ContSrv
{

inline constexpr _ContType ContType_DrumVoice = ContType_MLM;
inline constexpr _ContType ContType_MixingVoice = ContType_ARM;
inline constexpr _ContType ContType_PatternSampleVoice = ContType_PVX;
inline constexpr _ContType ContType_SongSampleVoice = ContType_SYM;

// The type under which a voice of any kind is filed: the four reader voice kinds become the normal voice
// type; every other type is its own.
KRVAPPCS_EXPORT _ContType dataFileType(_ContType type);

} // namespace ContSrv
