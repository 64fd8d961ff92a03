#pragma once
// The plug-in connection of the editor-side tests: answers its host type and whether the host must connect
// the instrument's audio port (then, with no audio ports listed, the audio port connection is missing),
// counts the latency triggers, and takes everything else.

#include <cstdint>
#include <vector>

#include "vstapi/EditorConnect.h"

namespace GenericEditorTesting
{

class PluginConnectionStub : public VstIVstConnect
{
public:
    void writeMidi(const void*, std::int32_t) override {}
    std::vector<VSTiAudioPort::AudioPortInfo>* getAudioPortList() override { return nullptr; }
    void setAudioPortList(const char**) override {}
    std::vector<VSTiMidiPort::MidiOutPortInfo>* getMidiOutPortList() override { return nullptr; }
    void setMidiOutPort(const char*) override {}
    void editorPartSyncMidiCh(std::uint32_t) override {}
    void storeUserBank(VoiceBank::Bank, std::int32_t) override {}
    void keyMouseEventNotification(std::int32_t, std::uint32_t) override {}
    void valueChangedNotification(std::uint32_t) override {}
    void changeLatencyTrigger() override { ++latencyTriggers; }
    bool isAudioPortConnectNecessaryHost() override { return audioPortNecessary; }
    VSTHostType::HostType getVSTHostType() override { return hostType; }

    VSTHostType::HostType hostType = VSTHostType::kOtherHost;
    bool audioPortNecessary = false;
    int latencyTriggers = 0;
};

} // namespace GenericEditorTesting
