#pragma once

#include <QList>
#include <QString>

#include "maineditor/Editor.h"
#include "ui_PartCommonControlSet.h"

class CDepth;
class CLabelDisplay;
class MainEditorIEditorExtensions;

// The receive switches and the six controller sets of one part.
//
// A controller set routes a physical controller (its source) to a voice parameter (its destination) with a
// depth; for an element destination (73 to 100) eight switches choose the elements it acts on. Each set's
// depth graph and its three scale labels follow the kind of source: centred from -64 to +63 for pitch bend,
// ribbon and the two assign controllers, from 0 to 127 for the others. The source texts carry the controller
// numbers of the system settings and the destination texts name the current insertion effects' parameters,
// so the pop-ups are refreshed when those change. The receive switches exist only in multi mode; those of
// the single controllers only while control changes are received.
//
// GUI thread only.
class PartCommonControlSet : public CPartEditor, public Ui::PartCommonControlSet
{
    Q_OBJECT

public:
    static const char* const MultiBackground;
    static const char* const VoiceBackground;
    // Element destinations: the element switches apply to these.
    static constexpr int kFirstElementDestination = 73;
    static constexpr int kLastElementDestination = 100;

    explicit PartCommonControlSet(MainEditorIEditorExtensions* mainWindow);

    void initialize(R7QIMemAPI* api) override;
    // Binds the page to the part, draws the six scales from the part's sources and lays the page out.
    void setPart(int part) override;
    // The receive switches: a paste copied in the other editor mode leaves them out.
    QList<QString> excludeDiffModeCopyParameterList() const override;

    // The graph type of a source: 0 centred, 1 from zero, 2 for a value that names no source.
    static int searchGraphType(int source);
    // Sets the graph type and the three scale texts of one set for the source.
    static void drawScale(CDepth* graph, CLabelDisplay* left, CLabelDisplay* center, CLabelDisplay* right,
                          int source);

public slots:
    void widgetShowHide() override;
    void updateMode() override;
    void updateVoiceType() override;
    // Refreshes the six source pop-ups (their texts carry the controller numbers).
    void updateControlNumber();
    // Refreshes the six destination pop-ups (their texts name the insertion effects' parameters).
    void updateInsertionParam();
    void changedControlSource1(int source);
    void changedControlSource2(int source);
    void changedControlSource3(int source);
    void changedControlSource4(int source);
    void changedControlSource5(int source);
    void changedControlSource6(int source);

private:
    void drawSet(int set, int source);
};
