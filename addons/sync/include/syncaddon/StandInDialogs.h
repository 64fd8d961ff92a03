#pragma once
// Stand-ins for the dialogs of entries 6 and 7 whose own workings come later: the data sync (bulk) dialog and
// the sync progress dialog. Each is a frame of 1014 x 655 with the
// interface its binding needs (a pure virtual memapi(), initialize(), terminate(), and where the real dialog
// has them a virtual accept() and the kept state) and records the calls it receives in calls(), in order
// ("initialize", "terminate", "accept", "loadState", "saveState"). GUI thread only.

#include <QFrame>
#include <QStringList>

class R7QIMemAPI;

class SyncStandInFrame : public QFrame
{
    Q_OBJECT

public:
    SyncStandInFrame(QWidget* parent, const char* name);

    const QStringList& calls() const { return m_calls; }

protected:
    void record(const QString& call) const { m_calls.append(call); }

private:
    mutable QStringList m_calls;
};

class BulkDialog : public SyncStandInFrame
{
    Q_OBJECT

public:
    // The dialog's choices: transfer direction, its switches and the four entries of its button row.
    struct KeepState
    {
        int direction = 0;
        bool switches[3] = {};
        bool entries[4] = {};
    };

    explicit BulkDialog(QWidget* parent) : SyncStandInFrame(parent, "bulkDialog") {}
    virtual R7QIMemAPI* memapi() = 0;
    void initialize() { record(QStringLiteral("initialize")); }
    void terminate() { record(QStringLiteral("terminate")); }
    void saveState(KeepState& state) const;
    void loadState(const KeepState& state);

    // The choices the dialog shows.
    KeepState choices{};
};

class SyncDialog : public SyncStandInFrame
{
    Q_OBJECT

public:
    explicit SyncDialog(QWidget* parent) : SyncStandInFrame(parent, "syncDialog") {}
    virtual R7QIMemAPI* memapi() = 0;
    void initialize() { record(QStringLiteral("initialize")); }
    void terminate() { record(QStringLiteral("terminate")); }
};
