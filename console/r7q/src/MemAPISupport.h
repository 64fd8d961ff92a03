// Small helpers shared by the product memory API's operation files: the device number of the preferences,
// the audio input ports they name handed to the host, and the wait cursor of a long operation.
#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>
#include <QVariant>

#include "memapi/HostInterfaces.h"
#include "memapi/IMemAPI.h"
#include "r7q/R7QIMemAPI.h"

namespace r7q_support
{

// The device number of the preferences (key 0), 0-15; false without preferences or for any other value. A
// number not set at all is device 0.
inline bool deviceNumber(const IMemAPI& api, int& number)
{
    const IPrefsQuery* prefs = api.MAPI_prefs();
    if (!prefs)
        return false;
    const QVariant value = prefs->getProperty(0);
    bool ok = true;
    number = value.isValid() ? value.toInt(&ok) : 0;
    return ok && number >= 0 && number <= 15;
}

// Hands the host the four audio input ports the preferences name (keys 542 to 545), by the identifiers the
// host now gives them; a port the host does not list goes as none. Nothing without a host audio port list.
inline void setAudioPortsFromPreferences(R7QIMemAPI& api, const IPrefsQuery& prefs)
{
    std::vector<VSTiAudioPort::AudioPortInfo>* list = api.MAPI_getAudioPortList();
    if (!list)
        return;
    QByteArray texts[4];
    const char* identifiers[4];
    for (int i = 0; i < 4; ++i)
    {
        const QString stored = prefs.getProperty(542 + i).toString();
        if (!stored.isEmpty())
        {
            const int index = api.getAudioInputPortFromIdentifier(list, stored);
            if (index >= 0)
                texts[i] = QByteArray::fromStdString((*list)[static_cast<std::size_t>(index)].id);
        }
        identifiers[i] = texts[i].constData();
    }
    api.MAPI_setAudioPort(identifiers);
}

// The wait cursor for the scope, shown on the GUI thread of a GUI application only and restored on every
// path.
class WaitCursor
{
public:
    WaitCursor()
        : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
                  QThread::currentThread() == QCoreApplication::instance()->thread())
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown;
};

} // namespace r7q_support
