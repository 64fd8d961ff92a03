#pragma once
// The plug-in's two interfaces through which the editor server calls back: the controller's and the
// processor's. The plug-in implements them; the server holds them borrowed.
//
// Neither is reference counted and neither has a destructor in its table: the operations below are the whole
// table, in this order.

#include <cstdint>
#include <string>
#include <vector>

#include "vstapi/ServerTypes.h"

// The plug-in's controller as the server sees it. Called on the editor's threads.
class VstIControllerInterface
{
public:
    // 0: the host's audio input ports (rebuilt by each call; valid until the next call or the controller's
    // end).
    virtual std::vector<VSTiAudioPort::AudioPortInfo>* getAudioPortList() = 0;
    // 1: assigns the ports whose ids stand in the four entries (first bus channels 0 and 1, then the second
    // bus); a null or empty entry gives its channel no port. The array belongs to the caller.
    virtual void setAudioPortList(const char** portIds) = 0;
    // 2: the host's MIDI output ports (valid until the next call or the controller's end).
    virtual std::vector<VSTiMidiPort::MidiOutPortInfo>* getMidiOutPortList() = 0;
    // 3: routes the plug-in's MIDI output to the port with that id, or to none.
    virtual void setMidiOutPort(const char* portId) = 0;
    // 4: selects the host track for the editor's part (0 to 15).
    virtual void editorPartSyncMidiCh(std::uint32_t part) = 0;
    // 5: writes a user-bank voice as a preset file.
    virtual void storeUserBank(VoiceBank::Bank bank, std::int32_t number) = 0;
    // 6: records a parameter's editor value.
    virtual void setVSTManageParameter(std::uint32_t parameterId, std::int32_t editorValue) = 0;
    // 7: a saved state was handed to the plug-in before the host was ready for port connections.
    virtual void setInitialStartFileLoad(bool loaded) = 0;
    // 8: whether audio ports are connected.
    virtual bool isConnectAudioPort() = 0;
    // 9: a host value to an editor value: true (and the value in editorValue) when it changed.
    virtual bool isSetVSTValue(std::uint32_t parameterId, double normalized, std::int32_t& editorValue) = 0;
    // 10: asks the host to read the latency again.
    virtual void changeLatencyTrigger() = 0;
    // 11: whether the editor must connect the audio ports itself on this host.
    virtual bool isConnectAudioPortHost() = 0;
    // 12: whether the host has said it is ready for port connections.
    virtual bool isHostReadyForSetPort() = 0;
    // 13: the editor's state, as the host would save it, changed beyond the plug-in's parameters (a name, a
    // store, a paste, a load...): the plug-in tells the host once for each call. Called on the GUI thread.
    virtual void editorStateChanged() = 0;
    // 14: writes a user-bank voice as a preset file, as 5 does, and answers the file's full path; empty when
    // no file was written. A controller that does not say where answers empty.
    virtual std::string storeUserBankPreset(VoiceBank::Bank bank, std::int32_t number)
    {
        storeUserBank(bank, number);
        return {};
    }

protected:
    ~VstIControllerInterface() = default;
};

// The plug-in's processor as the server sees it.
class VstIEffectInterface
{
public:
    // 0: queues one MIDI message for the plug-in's MIDI output bus.
    virtual void writeMidi(const void* data, std::int32_t size) = 0;

protected:
    ~VstIEffectInterface() = default;
};
