#pragma once

#include <QMap>
#include <QMutex>
#include <QVariant>

#include "genericeditor/genericeditor_export.h"
#include "memapi/HostInterfaces.h"

class CompIMPInitialise;
class IMemAPI;
class QSettings;

// The editor's preferences: QVariant values under integer ids, with a table of defaults and the rules for
// keeping them in the user's settings ("/preferences/enum<id>", one key per id) and in the plug-in's saved
// state (a QDataStream map written and read through the memory API). Ids 5, 6, 7 and 13 are not stored: they
// mirror instrument parameters through the memory API. The component makes one at start-up and hands it to
// the memory API with each port object; every other user reaches it as the memory API's MAPI_prefs.
//
// Two value sets exist; one is current (the first unless setClient chooses the second). Defaults are recorded
// only once a product memory API exists, and depend on its host kind (the standalone program keeps the MIDI
// port preferences and MIDI thru).
//
// Slot order: getProperty, getGUID, setProperty, getClientInfo, writeToStream, readFromStream,
// getDefaultPreferences, setDefaultPreferences, setClient, the destructor.
//
// Threads: any thread may read and write. m_mutex guards the value sets, the current set's number and the
// defaults; it is never held while the memory API is called (the mirrored ids, the host kind), so the
// transport's threads that read preference 587 for every message never wait for the memory API's lock.
class GENERICEDITOR_EXPORT EditorIPrefsQuery : public IPrefsQuery
{
public:
    // Status of a failed operation.
    static constexpr int kFailure = static_cast<int>(0x80000008u);
    // The mark of the integer table for an id without default.
    static constexpr int kNoDefault = static_cast<int>(0xDEADBEEFu);

    // Preferences whose meaning this object relies on.
    enum Id
    {
        kMidiPortIn = 8,               // other hosts: the MIDI port's input id
        kMidiPortOut = 9,              // other hosts: the MIDI port's output id
        kMidiPortType = 521,           // other hosts: 2 selects 532 and 533
        kMidiPortInType2 = 532,        // other hosts
        kMidiPortOutType2 = 533,       // other hosts
        kStandaloneMidiPortIn = 569,   // standalone
        kStandaloneMidiPortOut = 570,  // standalone
        kStandaloneMidiPortType = 573, // standalone, a text holding a number; 2 selects 582 and 583
        kStandaloneMidiPortInType2 = 582,
        kStandaloneMidiPortOutType2 = 583,
        kMidiThru = 587, // standalone: nonzero passes the MIDI port's input on to its output
    };

    explicit EditorIPrefsQuery(CompIMPInitialise* owner);
    EditorIPrefsQuery(const EditorIPrefsQuery&) = delete;
    EditorIPrefsQuery& operator=(const EditorIPrefsQuery&) = delete;

    // The value of an id: the mirrored parameter while a memory API exists, else the current set's value,
    // else the default, else an invalid QVariant.
    QVariant getProperty(int id) const override;
    // The MIDI port's input (false) or output (true) id; null when the stored text is no id.
    QUuid getGUID(bool output) const override;
    // Stores a value in the current set (0), or sets the mirrored parameter (the memory API's status). A new
    // value of an id the saved state carries is news to the plug-in's host (R7QIMemAPI::notePreferenceChange,
    // outside the lock).
    int setProperty(int id, const QVariant& value) override;
    // The host client's IMPClientInfo; 0x80000008 without out pointer, component or host client.
    int getClientInfo(IMPClientInfo** info) override;
    // The saved-state form: a 32-bit count and the (32-bit id, QVariant) pairs from the highest id down,
    // without the unrecorded ids.
    int writeToStream(QDataStream& stream) override;
    // Reads that form into a new current set; the unrecorded ids keep their values. A stream that breaks off
    // changes nothing and answers 0x80000008.
    int readFromStream(QDataStream& stream) override;
    // Loads every preference from the settings; a missing key, or a value that is no number where a number
    // belongs, keeps the present value.
    int getDefaultPreferences(QSettings& settings) override;
    // Writes every preference into the settings.
    int setDefaultPreferences(QSettings& settings) override;
    // Makes the second value set current (true) or the first (false).
    int setClient(bool second) override;
    ~EditorIPrefsQuery() override;

    // Records the defaults of the ids without value, once a product memory API exists.
    void setDefaults();
    QVariant getDefault(int id) const;
    void setDefault(int id, const QVariant& value);
    // Whether the current set holds a value for the id; the value is copied to value when given.
    bool propertyValueAvailable(int id, QVariant* value = nullptr) const;

    // The settings key of an id, "/preferences/enum<id>".
    static QString settingsKey(int id);

protected:
    // The owner's memory API (null without owner or memory API).
    virtual IMemAPI* memApi() const;

private:
    // The host kind the preferences follow: true only with a product memory API in the standalone host.
    bool standaloneHost(IMemAPI* api) const;
    // Whether a product memory API exists at all.
    static bool productMemApi(IMemAPI* api);

    CompIMPInitialise* const m_owner;
    mutable QMutex m_mutex;
    QMap<int, QVariant> m_values[2]; // guarded by m_mutex
    int m_current = 0;               // guarded by m_mutex
    QMap<int, QVariant> m_defaults;  // guarded by m_mutex
};
