#pragma once
// What the tests and the fixture plug-in modules share: the staged fixture bundles, their class ids, the
// journal the fixtures write, and the probe through which a test makes the fixture controller edit.
//
// The fixture bundles are staged under <stage>/lib/vst3/Korvel/ (tests only):
//  - "Tarnlow Fixture": a processor with the external instrument's busses and a controller; a second pair
//  whose
//    controller binds the editor server from the server library's place; a single object that is component
//    and controller at once;
//  - "Tarnlow Fixture Entry Refused": its ModuleEntry answers false;
//  - "Tarnlow Fixture No Factory": it exports no GetPluginFactory.
//
// The fixtures append one line per event to the file named by the environment variable
// "TARNLOW_FIXTURE_JOURNAL" (nothing when it is unset): the journal outlives the module, so a test can read
// what happened while the module was unloaded. Lines, as written:
//   ModuleEntry <handle>                    factory released                 ModuleExit          close
//   <who> initialize | terminate | connect | disconnect | released     (who: processor, controller, single)
//   processor notify <message id> [<attribute value>]
//   process queues <n> | queue <id> point <i> offset <o> value <v> | event <kind> channel <c> pitch <p>
//     velocity <v> offset <o>
//   processor setState <bytes> | controller setComponentState <bytes>
//   view attached <type> | view removed | view released
//   server opened | server missing | server closed | observer <callback> <id> [<value>] | timer tick

#include "vst3lite/FUnknown.h"
#include "vst3lite/Processor.h"

namespace TestHost::Fixture
{

inline constexpr const char* kJournalVariable = "TARNLOW_FIXTURE_JOURNAL";

inline constexpr const char* kBundle = "Tarnlow Fixture";
inline constexpr const char* kEntryRefusedBundle = "Tarnlow Fixture Entry Refused";
inline constexpr const char* kNoFactoryBundle = "Tarnlow Fixture No Factory";

// Classes of "Tarnlow Fixture", in the factory's order.
inline constexpr Steinberg::FUID kProcessorUID{0x1F7B2C30, 0x5A4E4D21, 0x9C3B7E11, 0x4A6D0B01};
inline constexpr Steinberg::FUID kControllerUID{0x1F7B2C30, 0x5A4E4D21, 0x9C3B7E11, 0x4A6D0B02};
inline constexpr Steinberg::FUID kServerProcessorUID{0x1F7B2C30, 0x5A4E4D21, 0x9C3B7E11, 0x4A6D0B03};
inline constexpr Steinberg::FUID kServerControllerUID{0x1F7B2C30, 0x5A4E4D21, 0x9C3B7E11, 0x4A6D0B04};
inline constexpr Steinberg::FUID kSingleUID{0x1F7B2C30, 0x5A4E4D21, 0x9C3B7E11, 0x4A6D0B05};

// The parameter every fixture controller has, and the one its server observer watches.
inline constexpr Steinberg::Vst::ParamID kVolumeParameter = 50012000;

// Offered by the fixture controllers.
class IProbe : public Steinberg::FUnknown
{
public:
    // Sets the parameter, then tells the host's component handler begin edit, perform edit, end edit and a
    // restart with the latency flag; on a thread of its own (joined before returning) when `ownThread` is
    // set.
    virtual Steinberg::tresult PLUGIN_API edit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value,
                                               Steinberg::TBool ownThread) = 0;

    static constexpr Steinberg::FUID iid{0x1F7B2C30, 0x5A4E4D21, 0x9C3B7E11, 0x4A6D0BFF};
};

} // namespace TestHost::Fixture
