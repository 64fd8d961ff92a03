#pragma once
// LateSynchronizer: a scope guard that holds back the edits sent to the instrument while a larger change of
// the model runs (an initialisation of the multi or of a voice), and then brings the instrument up to date in
// one go: when it ends online and was not aborted, the solo and mute states are sent through the core and
// the current edit buffer (the voice in voice mode, the multi otherwise) goes out as one bulk.
//
// Threads: made and ended on one thread, the one that changes the model; not shared.

#include "console/console_export.h"

class R7QIMemAPI;

class CONSOLE_EXPORT LateSynchronizer
{
public:
    // Stops the sending of parameter changes (MAPI_setStopSendMidi true).
    explicit LateSynchronizer(R7QIMemAPI* api);
    // Sends again; online and still active, also the solo and mute states and the bulk of the edit buffer.
    ~LateSynchronizer();
    LateSynchronizer(const LateSynchronizer&) = delete;
    LateSynchronizer& operator=(const LateSynchronizer&) = delete;

    // The end only re-enables sending.
    void abort() { m_active = false; }

private:
    R7QIMemAPI* m_api;
    bool m_active = true;
};
