/*
 * Gives a frame its object name and starting size, and copies the bulk dialog's choices out and
 * back, recording each call.
 */
#include "syncaddon/StandInDialogs.h"

SyncStandInFrame::SyncStandInFrame(QWidget* parent, const char* name) : QFrame(parent)
{
    setObjectName(QString::fromLatin1(name));
    resize(1014, 655);
}

void BulkDialog::saveState(KeepState& state) const
{
    record(QStringLiteral("saveState"));
    state = choices;
}

void BulkDialog::loadState(const KeepState& state)
{
    record(QStringLiteral("loadState"));
    choices = state;
}
