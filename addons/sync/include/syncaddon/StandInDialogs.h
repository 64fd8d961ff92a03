#pragma once
// Stand-ins for the dialogs of entries 4 and 5 whose own workings come later: the hardware utility and the
// VSTi setup. Each is a frame of 1014 x 655 with the interface its binding needs (a pure virtual memapi(),
// initialize(), terminate(), and where the real dialog has them a virtual accept() and the kept state) and
// records the calls it receives in calls(), in order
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

class Utility : public SyncStandInFrame
{
    Q_OBJECT

public:
    explicit Utility(QWidget* parent) : SyncStandInFrame(parent, "utility") {}
    virtual void accept();
    virtual R7QIMemAPI* memapi() = 0;
    void initialize() { record(QStringLiteral("initialize")); }
    void terminate() { record(QStringLiteral("terminate")); }
};

class SetupVSTi : public SyncStandInFrame
{
    Q_OBJECT

public:
    explicit SetupVSTi(QWidget* parent) : SyncStandInFrame(parent, "setupVSTi") {}
    virtual void accept();
    virtual R7QIMemAPI* memapi() = 0;
    void initialize() { record(QStringLiteral("initialize")); }
    void terminate() { record(QStringLiteral("terminate")); }
};
