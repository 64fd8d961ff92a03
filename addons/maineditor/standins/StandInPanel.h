#pragma once
// The base of the panel stand-ins: until the library panels land, classes of their names stand in the main
// window. Each has the operations the window calls, records every call as text ("setPart(3)") for the tests,
// keeps the little state the window reads back, and draws a labelled frame of its size, so that a picture of
// the window shows where each panel lies. GUI thread only.

#include <QColor>
#include <QFrame>
#include <QSize>
#include <QString>
#include <QStringList>

class MainEditorIEditorExtensions;
class R7QIMemAPI;

// The tint of the window's running compare (none when off or without a window).
QColor compareTintOf(const MainEditorIEditorExtensions* window, bool on);

class CStandInPanel : public QFrame
{
    Q_OBJECT

public:
    CStandInPanel(QWidget* parent, MainEditorIEditorExtensions* window, const QString& label, QSize size);
    ~CStandInPanel() override;

    // The calls made so far, oldest first.
    const QStringList& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    // How often a call (its whole text, "setPart(3)") was made.
    int callCount(const QString& call) const { return m_calls.count(call); }
    MainEditorIEditorExtensions* mainWindow() const { return m_window; }
    R7QIMemAPI* boundMemAPI() const { return m_memAPI; }

    virtual void initialize(R7QIMemAPI* memApi);

    // The tint laid over the panel while a compare runs; an invalid colour: none.
    void setCompareTint(const QColor& tint);
    QColor compareTint() const { return m_tint; }

protected:
    void record(const QString& call);
    void paintEvent(QPaintEvent* event) override;

private:
    MainEditorIEditorExtensions* m_window = nullptr;
    R7QIMemAPI* m_memAPI = nullptr;
    QString m_label;
    QColor m_tint;
    QStringList m_calls;
};
