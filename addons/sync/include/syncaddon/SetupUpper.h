#pragma once
// SetupUpper: the MIDI port setup panel that the setup dialog and the automatic sync dialog embed. It chooses
// the instrument's USB MIDI ports (one merged entry, or on the detail page the input and output of port 1 and
// port 4; outside the standalone program the output of port 1 is the host's MIDI output port), the device
// number, and the data sync switches (Master, Current and Voice: on or off and their direction, and whether
// the sync starts by itself). Every setting is a numbered preference of the editor's preferences object; the
// panel reads them in loadPrefsFromMemAPI and writes them in savePrefsToMemAPI, which ends by asking the
// memory API to open the ports again.
//
// The form's widgets are public members so that the embedding dialogs may read them. portEnable tells whether
// the chosen ports can be used for a transfer; updatePortEnable() is raised exactly when it changes.
//
// Port lists. The popups show the display names of the port-name manager's lists, each of which begins with
// "Not Assigned" (index 0: no port). The labels of a popup are made from names with every ";" taken out (a
// popup splits its labels at ";"), and beside them the panel keeps, entry by entry, the full name and the
// identity (or host port identifier) that it stores when the entry is chosen. A stored port that is no longer
// present is listed after the present ones as "! " and its name, selected and drawn in red; only that entry
// counts as missing, whatever the names of the present ports hold, and choosing it stores nothing.
//
// Ownership: the memory API and its port-name manager are not owned and must outlive the panel. GUI thread
// only; the panel takes no lock of its own.

#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUuid>

#include "memapi/EditorAddresses.h"
#include "ui_setupUpper.h"

class CVPopup;
class IMidiPortNameManager;
class IPrefsQuery;
class R7QIMemAPI;

class SetupUpper : public QFrame, public Ui::setupUpper
{
    Q_OBJECT

public:
    // Preferences of the panel (numbers of the preferences object).
    enum Preference
    {
        kPrefDeviceNumber = 0,
        kPrefVstOutName = 12,   // other hosts: name of the host port used as output of port 1
        kPrefPortMode = 521,    // other hosts: 0 merged, 1 detail
        kPrefInput4 = 522,      // other hosts: identity, then the name at +2
        kPrefOutput4 = 523,     // other hosts
        kPrefInput4Name = 524,  // other hosts
        kPrefOutput4Name = 525, // other hosts
        kPrefMerged = 526,      // other hosts: text of the merged entry
        kPrefVstOut = 558,      // other hosts: identifier of the host port used as output of port 1
        kPrefMasterOn = 560,
        kPrefMasterFromInstrument = 561,
        kPrefCurrentOn = 562,
        kPrefCurrentFromInstrument = 563,
        kPrefVoiceOn = 564,
        kPrefVoiceFromInstrument = 565,
        kPrefAutoStart = EditorAddresses::kPrefAutoSyncStart,
        kPrefStandaloneInput1 = 569,
        kPrefStandaloneOutput1 = 570,
        kPrefStandaloneInput1Name = 571,
        kPrefStandaloneOutput1Name = 572,
        kPrefStandalonePortMode = 573,
        kPrefStandaloneInput4 = 574,
        kPrefStandaloneOutput4 = 575,
        kPrefStandaloneInput4Name = 576,
        kPrefStandaloneOutput4Name = 577,
        kPrefStandaloneMerged = 578,
    };

    // The text colour of a port popup whose text holds "!", and of any other.
    static const QColor kRed;
    static const QColor kTextColor;
    // A port entry that stands for a stored port which is not present: "^! .*".
    static const QRegularExpression kIncompletePortRE;

    // Builds the panel as a child of parent. memAPI is required. With client services the component reads
    // the system's ports again, the port-name manager renews its lists and the memory API opens the stored
    // ports; the panel then starts in merged mode with every port popup at "No Assign".
    SetupUpper(QWidget* parent, R7QIMemAPI* memAPI);
    ~SetupUpper() override;

    // Sets every control from the preferences, then evaluates the port status. A stored port mode other
    // than 0 or 1 stops the load at once.
    void loadPrefsFromMemAPI();
    // Writes every control to the preferences and the chosen ports of the mode in force; when a port 4
    // identity changed, takes the editor offline first; then has the memory API open the ports. True when
    // the memory API accepted them.
    bool savePrefsToMemAPI();

    // The port preferences: both sets are loaded whatever the mode; only the mode in force is saved.
    void loadPortPrefsFromMemAPI();
    void savePortPrefsToMemAPI();
    void loadUSBMergedPrefs(IPrefsQuery* prefs);
    void loadUSBDetailPrefs(IPrefsQuery* prefs);
    void saveUSBMergedPrefs(IPrefsQuery* prefs);
    void saveUSBDetailPrefs(IPrefsQuery* prefs);
    // The position of a stored port in the display list of its direction: 0 for the null identity, -1 when
    // the port is not present.
    int getDefaultUSBPortIndex(const QUuid& identity, const QString& name, bool output);
    // The same for the host's output port, by identifier: 0 for an empty identifier.
    int getDefaultUSBVSTOutPortIndex(const QString& identifier, const QString& name);

    // The ports chosen can be used for a transfer; changed only by dataPortChanged.
    bool portEnable = true;

signals:
    void updatePortEnable();

public slots:
    void updatePortType();
    void setMasterOnOff(bool isOn);
    void setCurrentOnOff(bool isOn);
    void setVoiceOnOff(bool isOn);
    void setMasterDirection(bool isPC);
    void setCurrentDirection(bool isPC);
    void setVoiceDirection(bool isPC);
    void toggleMasterDirection();
    void toggleCurrentDirection();
    void toggleVoiceDirection();
    void portChanged(CVPopup* pVPopup);
    void dataPortChanged();

private:
    // What a port popup lists, entry by entry: the full name and the identity (a QUuid's text, or a host
    // port identifier) stored when the entry is chosen. An entry appended for a stored port that is not
    // present has neither; missing is its index (-1 when there is none).
    struct PortChoices
    {
        QStringList names;
        QStringList identities;
        int missing = -1;
    };
    enum PortPopup
    {
        kMerged,
        kInput1,
        kInput4,
        kOutput1,
        kOutput4,
        kPortPopupCount
    };

    bool standalone() const;
    CVPopup* popup(PortPopup which) const;
    // Whether the popup's chosen entry is the one the panel appended for a stored port that is missing.
    bool showsMissingPort(PortPopup which) const;
    // Selects a stored port in a detail popup (by identity, or by host port identifier for vstOut) and sets
    // its labels and value.
    void loadDetailPopup(PortPopup which, const QString& storedIdentity, const QString& storedName,
                         bool output, bool vstOut);
    // Sets the labels (each ";" taken out) and the value of a popup, and keeps its choices.
    void fillPopup(PortPopup which, const QStringList& labels, PortChoices choices, int value);
    // Writes the identity and name of the detail popup's chosen entry; nothing for a missing or unknown one.
    void saveDetailPopup(IPrefsQuery* prefs, PortPopup which, int identityKey, int nameKey);
    void setRowOnOff(QWidget* row, CExpress* arrowElement, const QPixmap* arrow, bool isOn);
    void setRowDirection(const QPixmap** arrow, CLabelDisplay* text, COnOffButton* onOff, bool isPC);
    void toggleRow(CRadioButton* pc, CRadioButton* instrument);

    R7QIMemAPI* memAPI;
    QPixmap arrowRight;
    QPixmap arrowLeft;
    const QPixmap* currentArrow;
    const QPixmap* voiceArrow;
    const QPixmap* masterArrow;
    IMidiPortNameManager* portNameManager;
    PortChoices m_choices[kPortPopupCount];
};
