#include "syncaddon/StandInDialogs.h"

SyncStandInFrame::SyncStandInFrame(QWidget* parent, const char* name) : QFrame(parent)
{
    setObjectName(QString::fromLatin1(name));
    resize(1014, 655);
}

void Utility::accept()
{
    record(QStringLiteral("accept"));
    close();
}

void SetupVSTi::accept()
{
    record(QStringLiteral("accept"));
    close();
}
