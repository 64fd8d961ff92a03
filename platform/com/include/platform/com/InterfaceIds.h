/*
 * Gives the COM-style interfaces, and one host message, their 16-byte ids as compile-time
 * constants. A caller passes such an id to QueryInterface and the object's lookup matches it, so
 * both sides of a boundary must be built with the same values. The bytes keep the order of the
 * text, and a malformed text stops the build, but a mistyped digit still compiles and names a
 * different id.
 */
#pragma once

#include "platform/com/ComTypes.h"

// Ids of the standard interfaces and of the host protocol that the component and its hosts share. Typed as
// text, read at compile time.

// Standard interfaces.
inline constexpr CFUUIDBytes IID_IUnknown = PlatformCom::uuid("00000000-0000-0000-C000-000000000046");
// IStream derives from this interface, but TComObjectCore::answerInterface knows only the ids it
// is given, so a stream that answers for both must list both.
inline constexpr CFUUIDBytes IID_ISequentialStream =
    PlatformCom::uuid("0C733A30-2A1C-11CE-ADE5-00AA0044773A");
inline constexpr CFUUIDBytes IID_IStream = PlatformCom::uuid("0000000C-0000-0000-C000-000000000046");
inline constexpr CFUUIDBytes IID_IPersist = PlatformCom::uuid("0000010C-0000-0000-C000-000000000046");
// Differs from IID_IPersist only in the fourth byte, 09 against 0C; guidFromBytes makes its Data1
// 0x00000109.
inline constexpr CFUUIDBytes IID_IPersistStream = PlatformCom::uuid("00000109-0000-0000-C000-000000000046");
// From here to IID_IPropertyPage the ids differ only in their fourth byte, 84 to 8D.
inline constexpr CFUUIDBytes IID_IConnectionPointContainer =
    PlatformCom::uuid("B196B284-BAB4-101A-B69C-00AA00341D07");
inline constexpr CFUUIDBytes IID_IEnumConnectionPoints =
    PlatformCom::uuid("B196B285-BAB4-101A-B69C-00AA00341D07");
inline constexpr CFUUIDBytes IID_IConnectionPoint = PlatformCom::uuid("B196B286-BAB4-101A-B69C-00AA00341D07");
inline constexpr CFUUIDBytes IID_IEnumConnections = PlatformCom::uuid("B196B287-BAB4-101A-B69C-00AA00341D07");
inline constexpr CFUUIDBytes IID_ISpecifyPropertyPages =
    PlatformCom::uuid("B196B28B-BAB4-101A-B69C-00AA00341D07");
inline constexpr CFUUIDBytes IID_IPropertyPageSite =
    PlatformCom::uuid("B196B28C-BAB4-101A-B69C-00AA00341D07");
inline constexpr CFUUIDBytes IID_IPropertyPage = PlatformCom::uuid("B196B28D-BAB4-101A-B69C-00AA00341D07");

// Host protocol.
inline constexpr CFUUIDBytes IID_IMPInitialise = PlatformCom::uuid("0958ECA1-6709-4267-9696-33D56FEC4F6A");
inline constexpr CFUUIDBytes IID_IMPEventFilter = PlatformCom::uuid("0958ECA3-6709-4267-9696-33D56FEC4F6A");
inline constexpr CFUUIDBytes IID_IMPEventQueue = PlatformCom::uuid("0958ECA5-6709-4267-9696-33D56FEC4F6A");
inline constexpr CFUUIDBytes IID_IMPClientInfo = PlatformCom::uuid("0958ECAA-6709-4267-9696-33D56FEC4F6A");
inline constexpr CFUUIDBytes IID_IMPNotificationSink =
    PlatformCom::uuid("0958ECAB-6709-4267-9696-33D56FEC4F6A");
// Unlike the other host interfaces, whose ids differ only in the fourth byte, this one has an
// unrelated value.
inline constexpr CFUUIDBytes IID_IMPServices = PlatformCom::uuid("FF804522-7B40-44D4-8C42-BEB656A28101");

// The host-protocol message that announces changed MIDI ports (the id a tagMPMSG begins with).
inline constexpr CFUUIDBytes MPMSG_PortsChanged = PlatformCom::uuid("9DD48DE6-9F3F-4E80-BCB5-4482A5B5240A");
