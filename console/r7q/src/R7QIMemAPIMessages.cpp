// The menu-bar lock, the note display switch and the MIDI reset of the standalone program.
#include <QMutexLocker>

#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"

// Counts menu-bar locks, holds back the display of incoming notes and resets one MIDI channel.
// Each state change is decided under the API mutex and kept in a local flag; the signal to the
// editor goes out after the mutex is released, so its receivers can call back in. The reset
// brackets its two controller messages with the note stop.
int R7QIMemAPI::MAPI_lockMenuBar(bool lock)
{
    bool disable = false;
    bool enable = false;
    {
        QMutexLocker<MemAPI::ApiMutex> guard(apiMutex());
        if (lock)
        {
            // Only the step from 0 to 1 disables the bar: a second, nested lock takes the count to
            // 2 and emits nothing.
            disable = m_menuBarLockCount == 0;
            ++m_menuBarLockCount;
        }
        else
        {
            --m_menuBarLockCount;
            enable = m_menuBarLockCount == 0;
        }
    }
    if (m_editor && disable)
        emit m_editor->disableMenuBar();
    if (m_editor && enable)
        emit m_editor->enableMenuBar();
    return kSuccess;
}

int R7QIMemAPI::MAPI_lockMenuBarReset()
{
    {
        QMutexLocker<MemAPI::ApiMutex> guard(apiMutex());
        m_menuBarLockCount = 0;
    }
    if (m_editor)
        emit m_editor->enableMenuBar();
    return kSuccess;
}

bool R7QIMemAPI::MAPI_isLockMenuBar() const
{
    QMutexLocker<MemAPI::ApiMutex> guard(apiMutex());
    return m_menuBarLockCount > 0;
}

int R7QIMemAPI::MAPI_stopRecieveNoteOn(bool stop)
{
    bool silence = false;
    {
        QMutexLocker<MemAPI::ApiMutex> guard(apiMutex());
        // Only the change from receiving to stopped silences the display; repeating the stop emits
        // nothing.
        silence = !m_stopReceiveNoteOn && stop;
        m_stopReceiveNoteOn = stop;
    }
    if (m_editor && silence)
        emit m_editor->noteAllOff();
    return kSuccess;
}

int R7QIMemAPI::MAPI_sendMIDIReset(int channel)
{
    // The channel comes from callers: one outside 0-15 is refused rather than folded onto another channel.
    if (MAPI_getVSTHostType() != VSTHostType::kStandaloneHost || channel < 0 || channel > 15)
        return kFailure;
    (void)MAPI_stopRecieveNoteOn(true);
    // Control change status with the channel in the low four bits: channel 3 gives 0xB3.
    const unsigned char status = static_cast<unsigned char>(0xB0 | channel);
    const unsigned char allSoundOff[3] = {status, 0x78, 0x00};
    const unsigned char resetControllers[3] = {status, 0x79, 0x00};
    (void)MAPI_writeMIDI(allSoundOff, 3);
    const int result = MAPI_writeMIDI(resetControllers, 3);
    (void)MAPI_stopRecieveNoteOn(false);
    return result;
}
