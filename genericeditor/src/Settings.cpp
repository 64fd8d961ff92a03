/*
 * Opens the editor's per-user settings and saves a copy of a file that cannot be read before the
 * caller can write over it. open() forces the first read, looks at the status and on an error
 * calls keepAside, which copies and logs. s_kept limits this to one attempt per file and run.
 */
#include "genericeditor/Settings.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSettings>

#include "jstd/JDebug.h"
#include "utilities/Helpers.h"

namespace GenericEditorSettings
{

// The files kept aside in this run; guarded by s_keptMutex.
QMutex s_keptMutex;
QSet<QString> s_kept;

// The caller owns the result and gets a usable object even after a read error.
std::unique_ptr<QSettings> open()
{
    auto settings =
        std::make_unique<QSettings>(QSettings::UserScope, QLatin1String(NS_Utilities::settingsOrganization()),
                                    QStringLiteral("TarnlowEditor"));
    // Reading happens on the first question; a broken file shows in the status only then.
    (void)settings->contains(QStringLiteral("/preferences/enum0"));
    switch (settings->status())
    {
    case QSettings::FormatError:
        keepAside(*settings, "cannot be read (its form is broken)");
        break;
    case QSettings::AccessError:
        keepAside(*settings, "cannot be read");
        break;
    case QSettings::NoError:
        break;
    }
    return settings;
}

// Returns the copy's path, or an empty string if no copy was made by this call.
QString keepAside(const QSettings& settings, const char* why)
{
    const QString file = settings.fileName();
    if (!QFileInfo::exists(file))
        return QString();
    QMutexLocker lock(&s_keptMutex);
    if (s_kept.contains(file))
        return QString();
    // Entered before copying, so a failed copy is not tried again.
    s_kept.insert(file);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copy = QStringLiteral("%1.kept-%2").arg(file, stamp);
    // Copies with the same stamp get -2, then -3.
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = QStringLiteral("%1.kept-%2-%3").arg(file, stamp).arg(n);
    if (!QFile::copy(file, copy))
    {
        JSTD::JDebug::dumpError("!!! settings file \"%s\" %s; it could not be copied aside\n",
                                file.toLocal8Bit().constData(), why);
        return QString();
    }
    JSTD::JDebug::dumpError(
        "!!! settings file \"%s\" %s; the editor replaces what it cannot use, the file as it "
        "was is kept as \"%s\"\n",
        file.toLocal8Bit().constData(), why, copy.toLocal8Bit().constData());
    return copy;
}

} // namespace GenericEditorSettings
