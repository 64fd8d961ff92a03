#pragma once
// The roads by which the editor changes what a host saves of it beyond the host's parameters, each done as
// the editor's own parts do it on the product memory API: the import, the voice library's paste, drop and
// move, the favourite flags, the Setup dialog's preferences and a compare. The tests of the server's watch
// and of the whole plug-in in a host take the same roads; what waits for the host to hear is theirs to give.

#include <QApplication>
#include <QByteArray>
#include <QKeyEvent>
#include <QMetaObject>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

#include "assistant/Assistant.h"
#include "cma/AdditionalModel.h"
#include "memapi/HostInterfaces.h"
#include "message/CoreModel.h"
#include "r7q/R7QIMemAPI.h"
#include "siminstrument/SimInstrument.h"

namespace StateRoads
{

inline int get(R7QIMemAPI* api, short element, short param, short channel)
{
    return api->MAPI_getIndParam(element, param, channel, false, nullptr);
}
inline void set(R7QIMemAPI* api, short element, short param, short channel, int value)
{
    ASSERT_EQ(api->MAPI_setIndParam(element, param, channel, value, 0xFFFFFFFFu, IMemAPI::ePostUpdate), 0);
}
// The voice data of a bank's place (a user bank's place may be empty).
inline QByteArray voiceAt(R7QIMemAPI* api, VoiceBank::Bank bank, int number)
{
    QByteArray voice;
    EXPECT_EQ(api->MAPI_getBankVoiceParam(voice, bank, number), 0);
    return voice;
}
// A voice into a user bank's place, under a name, as the library and the import write it.
inline void writeVoice(R7QIMemAPI* api, QByteArray voice, const char* name, VoiceBank::Bank bank, int number)
{
    ASSERT_EQ(api->MAPI_setBankVoiceParam(name, voice, bank, number), 0);
}

// File > Import, then the voice dragged onto a user bank's place: the voice written there, the editor's data
// marked edited.
inline void importIntoAUserBank(R7QIMemAPI* api)
{
    writeVoice(api, voiceAt(api, VoiceBank::kNormalPreset1, 7), "Imported", VoiceBank::kNormalUser1, 5);
    set(api, 219, 1, 0, 1);
    (void)api->MAPI_synchronousBulkSendStart();
}
// The library's paste: each copied entry into the places from the one chosen on.
inline void libraryPaste(R7QIMemAPI* api)
{
    writeVoice(api, voiceAt(api, VoiceBank::kNormalPreset2, 9), "Pasted", VoiceBank::kNormalUser2, 0);
    (void)api->MAPI_synchronousBulkSendStart();
}
// A whole bank dropped from another window: every entry into the folder's places in order.
inline void dropOfAWholeBank(R7QIMemAPI* api)
{
    for (int number = 0; number < 4; ++number)
        writeVoice(api, voiceAt(api, VoiceBank::kNormalPreset3, number), "Dropped", VoiceBank::kNormalUser3,
                   number);
    (void)api->MAPI_synchronousBulkSendStart();
}
// A drag within a bank: the voices between the places shift, the moved one lands. The two places are filled
// first; `heard` waits until the host has heard of that and forgets it, so that only the move counts.
inline void dragMoveWithinABank(R7QIMemAPI* api, const std::function<void()>& heard)
{
    writeVoice(api, voiceAt(api, VoiceBank::kNormalPreset1, 1), "First", VoiceBank::kNormalUser4, 0);
    writeVoice(api, voiceAt(api, VoiceBank::kNormalPreset1, 2), "Second", VoiceBank::kNormalUser4, 1);
    (void)api->MAPI_synchronousBulkSendStart();
    heard();
    const QByteArray first = voiceAt(api, VoiceBank::kNormalUser4, 0);
    writeVoice(api, voiceAt(api, VoiceBank::kNormalUser4, 1), "Second", VoiceBank::kNormalUser4, 0);
    writeVoice(api, first, "First", VoiceBank::kNormalUser4, 1);
    (void)api->MAPI_synchronousBulkSendStart();
}
inline void favouriteFlagFromTheEditor(R7QIMemAPI* api)
{
    bool on = false;
    ASSERT_EQ(api->MAPI_getVoiceFavoritesFlag(VoiceBank::kNormalPreset1, 3, &on), 0);
    ASSERT_EQ(api->MAPI_setVoiceFavoritesFlag(VoiceBank::kNormalPreset1, 3, !on), 0);
}
// The instrument's favourite switch on its panel: preset bank 1 (63/0), voice 4, with the editor online. The
// flag is read again once `heard` says the host has heard (the editor writes it on its receive thread).
inline void favouriteFlagFromTheInstrument(R7QIMemAPI* api, SimInstrument::Instrument& instrument,
                                           const std::function<bool()>& heard)
{
    set(api, 220, 4, 0, 2);
    bool on = false;
    ASSERT_EQ(api->MAPI_getVoiceFavoritesFlag(VoiceBank::kNormalPreset1, 4, &on), 0);
    instrument.panel(
        [on](CMA::Assistant& core)
        {
            auto& favorite = core.getCoreModel().additional()->favorite.param8;
            (void)favorite.set(63, 0, false);
            (void)favorite.set(0, 1, false);
            (void)favorite.set(4, 2, false);
            (void)favorite.set(on ? 0 : 1, 3, true);
        });
    ASSERT_TRUE(heard());
    bool now = on;
    ASSERT_EQ(api->MAPI_getVoiceFavoritesFlag(VoiceBank::kNormalPreset1, 4, &now), 0);
    EXPECT_NE(now, on) << "the editor did not take the instrument's flag";
}
// The Setup dialog's OK: its synchronisation choices written back, one of them changed.
inline void setupPreference(R7QIMemAPI* api)
{
    IPrefsQuery* prefs = api->MAPI_prefs();
    const bool current = prefs->getProperty(562).toInt() != 0;
    for (int id : {560, 561, 563, 564, 565})
        ASSERT_EQ(prefs->setProperty(id, prefs->getProperty(id).toInt() != 0), 0);
    ASSERT_EQ(prefs->setProperty(562, !current), 0);
}
// A global value changed while part 1's voice is compared, kept when the compare ends; `whileCompared` looks
// at what the host heard before the compare ends.
inline void globalValueKeptAfterAVoiceCompare(R7QIMemAPI* api, const std::function<void()>& whileCompared)
{
    ASSERT_EQ(api->MAPI_compareVoiceParam(0, true), 0);
    set(api, 1, 10, 0, get(api, 1, 10, 0) == 20 ? 21 : 20);
    whileCompared();
    ASSERT_EQ(api->MAPI_compareVoiceParam(0, false), 0);
}

// A shown widget of this class among those of the editor's window; null when there is none.
inline QWidget* visibleChild(const QWidget* window, const char* className)
{
    for (QWidget* child : window->findChildren<QWidget*>())
        if (qstrcmp(child->metaObject()->className(), className) == 0 && child->isVisible())
            return child;
    return nullptr;
}

// Down pressed and released in the voice library's list: the cursor moves on, and the voice there is tried
// on the part once the keys rest.
inline void cursorDown(QWidget* list)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    QApplication::sendEvent(list, &release);
}

// The library panel's end: "decideClose" (OK) or "cancelClose" (Cancel); false when it stays open. `waitFor`
// turns the loop until the condition it is given holds, and says whether it did.
template <class Wait> bool endLibrary(const QWidget* window, const char* slot, Wait waitFor)
{
    QWidget* panel = visibleChild(window, "LibraryVoice");
    if (!panel || !QMetaObject::invokeMethod(panel, slot, Qt::DirectConnection))
        return false;
    return waitFor([&] { return visibleChild(window, "LibraryVoice") == nullptr; });
}

} // namespace StateRoads
