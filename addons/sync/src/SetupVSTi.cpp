// The VSTi setup dialog: the four audio return lists, who keeps a port shown twice, and OK.
#include "syncaddon/SetupVSTi.h"

#include <QRegularExpression>
#include <QSettings>
#include <QTimerEvent>
#include <QVariant>

#include <array>
#include <string>

#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"
#include "syncaddon/EnterHighlight.h"
#include "utilities/FontAdjust.h"
#include "utilities/Helpers.h"
#include "widgets/Captions.h"

namespace setup_vsti
{

// Lets the user choose a host port for each of four audio return lists, with a port kept by at
// most one of them. initialize fills the lists from the host's sorted ports and the stored
// identifiers, and a change in a list reaches priorityBack through its slot. The order in priority
// decides which list owns a port, and updateAudioInputPortList turns the losing lists red. accept
// sets those to entry 0 and passes the four identifiers on. The slots and accept have an effect
// only between initialize and terminate.
const QColor kTextColor(204, 102, 0);
const QColor kRed(255, 0, 0);

const char* applicationName()
{
    return "TarnlowEditor";
}

// The key under which a port is still found when its identifier changed: the last "|" section, with a
// trailing " - n" read as " n". An identifier ending in "|" has an empty key and is found only exactly.
QString identifierKey(const QString& identifier)
{
    static const QRegularExpression kNumberSuffix(QStringLiteral(" - ([0-9]+)$"));
    QString key = identifier.section(QLatin1Char('|'), -1);
    key.replace(kNumberSuffix, QStringLiteral(" \\1"));
    return key;
}

// A port's name as a list entry: the entries are separated by ";", so a ";" of the name is shown as ",".
QString entryText(const VSTiAudioPort::AudioPortInfo& port)
{
    QString name = QString::fromUtf8(port.name);
    name.replace(QLatin1Char(';'), QLatin1Char(','));
    return name;
}

} // namespace setup_vsti

SetupVSTi::SetupVSTi(QWidget* parent) : QFrame(parent)
{
    // close() also deletes the dialog, so it must be created with new and not be used once it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setupUi(this);
    NS_Utilities::adjustFont(this);
    NS_Widgets::CCaptionLayer::install(this);
    installShortcut(QStringLiteral("Escape"), SLOT(close()));
    installShortcut(QStringLiteral("Return"), SLOT(accept()));
    installShortcut(QStringLiteral("Enter"), SLOT(accept()));
    m_enter = std::make_unique<SyncEnterHighlight>(this, frameEnter);
    const std::array<std::pair<CVPopup*, const char*>, kLists> lists = {{
        {lstAudioInputPort1, SLOT(slotAudioPortList1(int))},
        {lstAudioInputPort2, SLOT(slotAudioPortList2(int))},
        {lstAudioInputPort3, SLOT(slotAudioPortList3(int))},
        {lstAudioInputPort4, SLOT(slotAudioPortList4(int))},
    }};
    for (const auto& [list, slot] : lists)
    {
        // Both signals lead to the same slot. A second call in a row finds the list already last
        // and leaves the order as it was.
        connect(list, SIGNAL(valueChanged(int)), this, slot);
        connect(list, SIGNAL(selected(int)), this, slot);
    }
    connect(btnClear, SIGNAL(clicked()), this, SLOT(clearPort()));
}

SetupVSTi::~SetupVSTi() = default;

void SetupVSTi::installShortcut(const QString& key, const char* slot)
{
    SyncDialogKeys::installShortcut(this, key, slot);
}

void SetupVSTi::initialize()
{
    popups = {lstAudioInputPort1, lstAudioInputPort2, lstAudioInputPort3, lstAudioInputPort4};
    // Later entries rank higher, so until a list changes, list 4 wins a shared port over list 1.
    priority = popups;
    R7QIMemAPI* api = memapi();
    if (api)
        audioPorts = api->MAPI_getSortedAudioPortList(api->MAPI_getAudioPortList());
    // No port has an owner yet, so no entry is marked. labelsFor indexes this by port, so it needs
    // one element for each port.
    const QList<CVPopup*> none(audioPorts.size(), nullptr);
    for (CVPopup* list : popups)
        list->setLabels(labelsFor(list, none));
    if (IPrefsQuery* prefs = api ? api->MAPI_prefs() : nullptr)
    {
        // A list that changes its value moves to the end of the priority.
        for (int n = 0; n < kLists; ++n)
            popups.at(n)->setValue(
                getPortIndexFromIdentifier(prefs->getProperty(kFirstPortPreference + n).toString()));
    }
    // Needed even after the values are set: if no stored choice changed a list, no slot has run
    // and the colours are not set yet.
    updateAudioInputPortList();
}

void SetupVSTi::terminate()
{
    popups.clear();
    priority.clear();
    audioPorts.clear();
}

int SetupVSTi::getPortIndexFromIdentifier(const QString& identifier) const
{
    // Identifiers are text of one byte per character.
    const QByteArray exact = identifier.toLatin1();
    // The exact pass sees all ports before the key is tried, so an exact match further down wins
    // over a key match further up. Among equal ports the first is taken.
    for (qsizetype i = 0; i < audioPorts.size(); ++i)
        if (audioPorts.at(i).id ==
            std::string_view(exact.constData(), static_cast<std::size_t>(exact.size())))
            return static_cast<int>(i);
    const QString key = setup_vsti::identifierKey(identifier);
    if (key.isEmpty())
        return 0;
    for (qsizetype i = 0; i < audioPorts.size(); ++i)
        if (setup_vsti::identifierKey(QString::fromLatin1(audioPorts.at(i).id)) == key)
            return static_cast<int>(i);
    // An unknown identifier falls back to entry 0, which owners treats as unassigned.
    return 0;
}

QList<CVPopup*> SetupVSTi::owners() const
{
    // Of several lists showing one port, the one chosen last keeps it; "Not Assigned" belongs to no one.
    QList<CVPopup*> owner(audioPorts.size(), nullptr);
    // Walked from the end, so the list chosen last reaches its port first. If lists 1 and 3 both
    // show port 5 and list 3 changed last, owner[5] becomes list 3 and list 1 is passed over.
    for (auto list = priority.crbegin(); list != priority.crend(); ++list)
    {
        const int value = (*list)->value();
        if (value >= 1 && value < owner.size() && !owner.at(value))
            owner[value] = *list;
    }
    return owner;
}

QString SetupVSTi::labelsFor(const CVPopup* list, const QList<CVPopup*>& owner) const
{
    QStringList entries;
    entries.reserve(audioPorts.size());
    for (qsizetype i = 0; i < audioPorts.size(); ++i)
    {
        // The owner sees its port unmarked while the other lists see it with "! ", so each list
        // needs labels of its own.
        const bool takenElsewhere = owner.at(i) && owner.at(i) != list;
        entries.append(takenElsewhere ? QStringLiteral("! ") + setup_vsti::entryText(audioPorts.at(i))
                                      : setup_vsti::entryText(audioPorts.at(i)));
    }
    return entries.join(QLatin1Char(';'));
}

void SetupVSTi::updateAudioInputPortList()
{
    const QList<CVPopup*> owner = owners();
    for (CVPopup* list : popups)
    {
        const int value = list->value();
        // A value in this range has an owner after owners(), so a different one means this list
        // lost the port. Several lists may show entry 0 without turning red.
        const bool takenElsewhere = value >= 1 && value < owner.size() && owner.at(value) != list;
        list->setForegroundColor(takenElsewhere ? setup_vsti::kRed : setup_vsti::kTextColor);
        list->setLabels(labelsFor(list, owner));
    }
}

void SetupVSTi::priorityBack(CVPopup* list)
{
    // The priority is empty before initialize and after terminate, so a signal that comes then is
    // ignored.
    if (!priority.contains(list))
        return;
    priority.removeOne(list);
    priority.append(list);
    updateAudioInputPortList();
}

void SetupVSTi::slotAudioPortList1(int)
{
    priorityBack(lstAudioInputPort1);
}

void SetupVSTi::slotAudioPortList2(int)
{
    priorityBack(lstAudioInputPort2);
}

void SetupVSTi::slotAudioPortList3(int)
{
    priorityBack(lstAudioInputPort3);
}

void SetupVSTi::slotAudioPortList4(int)
{
    priorityBack(lstAudioInputPort4);
}

void SetupVSTi::clearPort()
{
    // The slots run by these changes reorder priority but not popups, so the loop's own list stays
    // as it is.
    for (CVPopup* list : popups)
        list->setValue(0);
}

void SetupVSTi::accept()
{
    // Without the port list the lists were filled from (none from the host, or after terminate) nothing can
    // be chosen: the dialog only closes.
    const int offered = lstAudioInputPort1->maximum() - lstAudioInputPort1->minimum() + 1;
    if (audioPorts.size() < offered || popups.size() != kLists)
    {
        close();
        return;
    }
    // Taken once, before any list is reset: setValue(0) can run priorityBack and reorder priority,
    // and the decision must rest on the order the user left.
    const QList<CVPopup*> owner = owners();
    for (CVPopup* list : popups)
    {
        const int value = list->value();
        if (value >= 1 && value < owner.size() && owner.at(value) != list)
            list->setValue(0);
    }
    // Holds the text that chosen points into, so it must stay unchanged until MAPI_setAudioPort
    // returns.
    std::array<std::string, kLists> identifiers;
    std::array<const char*, kLists> chosen{};
    for (int n = 0; n < kLists; ++n)
    {
        // Read after the reset above, so a list that lost its port delivers the identifier of
        // entry 0.
        const int value = popups.at(n)->value();
        identifiers[static_cast<std::size_t>(n)] =
            value >= 0 && value < audioPorts.size() ? audioPorts.at(value).id : std::string();
        chosen[static_cast<std::size_t>(n)] = identifiers[static_cast<std::size_t>(n)].c_str();
    }
    R7QIMemAPI* api = memapi();
    if (api)
    {
        api->MAPI_setAudioPort(chosen.data());
        if (IPrefsQuery* prefs = api->MAPI_prefs())
        {
            // Written as one byte per character, which getPortIndexFromIdentifier reverses with
            // toLatin1. The explicit size keeps any text behind a zero byte.
            for (int n = 0; n < kLists; ++n)
                (void)prefs->setProperty(
                    kFirstPortPreference + n,
                    QString::fromLatin1(
                        identifiers[static_cast<std::size_t>(n)].data(),
                        static_cast<qsizetype>(identifiers[static_cast<std::size_t>(n)].size())));
            QSettings settings(QSettings::UserScope, QString::fromUtf8(NS_Utilities::settingsOrganization()),
                               QString::fromUtf8(setup_vsti::applicationName()));
            (void)prefs->setDefaultPreferences(settings);
        }
    }
    close();
}

void SetupVSTi::timerEvent(QTimerEvent* event)
{
    if (!m_enter || !m_enter->timerEvent(event))
        QFrame::timerEvent(event);
}
