#pragma once
// The strips and select buttons of the large part mixer's stand-in, and the right-click filters it puts on
// them as the real mixers do: the part strips (part filter), the common frame (multi filter, the frame as bar
// frame) and the select buttons (one button filter on the part buttons, another on the common one). A select
// button selects its part or the multi common in the window when clicked. GUI thread only.

#include <QFrame>

class CPartMixerStandIn;
class MainEditorIEditorExtensions;

// A part strip of the large part mixer: 801 x 27, its part in "partNumber".
class MixerPartLBar : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int partNumber READ part)

public:
    MixerPartLBar(QWidget* parent, int part);
    void setPart(int part);
    int part() const { return m_part; }

private:
    int m_part = 0;
};

namespace StandInStrips
{

// Each builds the mixer's strips, common frame and select buttons and installs the mixer's filters (created
// with the window as target and the mixer as parent); without a window the filters are made but act on
// nothing.
void buildPartMixer(CPartMixerStandIn* mixer, MainEditorIEditorExtensions* window);

} // namespace StandInStrips
