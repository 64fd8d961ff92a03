#pragma once
// Constants and result codes shared by every part of a model tree.

namespace ModelSrv
{

// Classes of parts (getClass).
inline constexpr unsigned char ModelPartClass_Part = 0;
inline constexpr unsigned char ModelPartClass_Node = 1;
inline constexpr unsigned char ModelPartClass_Root = 2;

// No id; also the end mark of id lists and part paths.
inline constexpr unsigned short ModelPartId_Void = 0xFFFF;

// Status bits of a part.
inline constexpr unsigned char ModelPartStatus_Void = 0;
inline constexpr unsigned char ModelPartStatus_InProcessUnsubscribe = 1;
inline constexpr unsigned char ModelPartStatus_InProcessSubscribe = 2;
inline constexpr unsigned char ModelPartStatus_SentCheckUpdate = 4;

// Element indexes: no element (also the end mark of a node payload) and the whole part.
inline constexpr unsigned short ModelPartIndex_Void = 0xFFFF;
inline constexpr unsigned short ModelPartIndex_All = 0xFFFE;

// Update targets: every subscriber, or the in-process updaters only.
inline constexpr unsigned short SubscriberId_Void = 0xFFFF;
inline constexpr unsigned short SubscriberId_Server = 0xFFFE;

// Subscribe behaviour bits.
inline constexpr unsigned char SubscribeBehave_Void = 0;
inline constexpr unsigned char SubscribeBehave_CheckUpdate = 1;
inline constexpr unsigned char SubscribeBehave_NotifyComplete = 2;

// Tags of the text form.
inline constexpr unsigned char PartTagTyp_Void = 0;
inline constexpr unsigned char PartTagTyp_Name = 1;
inline constexpr unsigned char PartTagTyp_Id = 2;

// What a limited leaf does with a value out of its range.
inline constexpr unsigned char ModelLimitPolicy_Limit = 0; // clamp
inline constexpr unsigned char ModelLimitPolicy_Cut = 1;   // refuse

// Delimiter of the text form.
inline constexpr char delmtr = '\n';

// Formats of the display texts of a parameter.
inline constexpr unsigned char StringFormat_Void = 0;
inline constexpr unsigned char StringFormat_WithUnit = 1;

// Expected depth of a tree; only sizes the buffer of a part path.
inline constexpr int standardMaxNodeDepth = 8;

// Result codes. The first four are the event service's own codes; the others use the category
// one above the event service's.
inline constexpr unsigned int ModelRes_ErrCategory = 17;
inline constexpr unsigned int ModelRes_Void = 0x00100000;
inline constexpr unsigned int ModelRes_Success = 0x00100001;
inline constexpr unsigned int ModelRes_UnknownError = 0x80100000;
inline constexpr unsigned int ModelRes_DoNothing = 0x80100032;
inline constexpr unsigned int ModelRes_StructureFailed = 0x80000000u | (ModelRes_ErrCategory << 16) | 0;
inline constexpr unsigned int ModelRes_NoId = 0x80000000u | (ModelRes_ErrCategory << 16) | 1;
inline constexpr unsigned int ModelRes_OutOfRange = 0x80000000u | (ModelRes_ErrCategory << 16) | 2;
inline constexpr unsigned int ModelRes_IsNotServer = 0x80000000u | (ModelRes_ErrCategory << 16) | 10;

static_assert(ModelRes_StructureFailed == 0x80110000u && ModelRes_NoId == 0x80110001u &&
              ModelRes_OutOfRange == 0x80110002u && ModelRes_IsNotServer == 0x8011000Au);

} // namespace ModelSrv
