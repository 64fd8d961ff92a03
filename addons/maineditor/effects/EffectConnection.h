#pragma once

#include <QPixmap>
#include <QString>

#include "ui_EffectConnection.h"
#include "widgets/BgFrame.h"

// The routing diagram of an effect page: a 502 x 94 picture in the style of the instrument's display of the
// signal flow of the edited part (element or drum key switches and outputs, the insertion wiring, the sends
// into chorus and reverb, the chorus-to-reverb send, the returns and the pans) or of the multi's common
// effects. It reads no parameter and takes no input: the owning page pushes values into its slots.
//
// Every slot checks its argument (an argument outside its range is ignored: nothing stored, nothing drawn),
// stores it and, when the current layout shows that piece, restores the piece's rectangle from the clean
// picture of the layout, draws the piece anew and hands the finished picture to the frame. Values survive
// layout changes; setType composes the whole picture from the stored values. The insertion wiring is drawn by
// setInsertionEffectSw and setEffectConnection, not by setType.
//
// Images are held by value; missing art shows the editor's placeholder. GUI thread only.
class EffectConnection : public CBgFrame, public Ui::EffectConnection
{
    Q_OBJECT

public:
    enum Type
    {
        kTypeMultiCommon = 0,
        kTypeNormal = 1,
        kTypeDrum = 2,
        kTypeSample = 3,
        kTypeAD = 4,
        kTypeZNet = 5
    };
    Q_ENUM(Type)

    // Images of the pieces (program resources).
    static const char* const KnobLeftImage;
    static const char* const KnobCenterImage;
    static const char* const SwitchImage;
    // Frames of a knob strip, stacked top to bottom.
    static constexpr int KnobFrames = 21;
    static constexpr int ElementCount = 8;

    explicit EffectConnection(QWidget* parent = nullptr);
    ~EffectConnection() override;

    // The base and the work picture both become the image; nothing is handed to the frame until the next
    // operation that flushes.
    void setDrawBackground(const QPixmap& image);
    // Hands the work picture to the frame.
    void flushDraw();

    // Drawing primitives; none of them flushes.
    void drawCompositePixmap(int x, int y, const QPixmap& image);
    void drawOnOffPixmap(int x, int y, const QPixmap& image, bool on);
    void drawKnobLeft(int x, int y, int value);
    void drawKnobCenter(int x, int y, int value);
    void drawInsertionConnect(const QPixmap& image);
    void drawArrowInsertionConnect(const QPixmap& image);

    // One drawing operation per piece, from its stored value at its place; none flushes.
    void drawElementSw(int element);
    void drawElementOut(int element);
    void drawDrumKeySw();
    void drawDrumKeyName();
    void drawDrumKeyOut();
    void drawDrumKeySendChorus();
    void drawDrumKeySendReverb();
    void drawInsEfSendChorus();
    void drawInsEfSendReverb();
    void drawSendChorus();
    void drawSendReverb();
    void drawSendChorusDrum();
    void drawSendReverbDrum();
    void drawChorusToReverb();
    void drawChorusPan();
    void drawReverbPan();
    void drawChorusReturn();
    void drawReverbReturn();

    // State, for the pages and the tests.
    Type currentType() const { return type; }
    int currentPart() const { return partIndex; }
    bool elementSwitch(int element) const;
    int elementOutput(int element) const;
    bool drumKeySwitch() const { return drumKeySw; }
    QString drumKey() const { return drumKeyName; }
    int drumKeyOutput() const { return drumKeyOut; }
    bool insertionSwitch() const { return insertionEffectSw; }
    int insertionRouting() const { return insertionConnect; }
    int drumKeySendChorusLevel() const { return drumKeySendChorus; }
    int drumKeySendReverbLevel() const { return drumKeySendReverb; }
    int insertionSendChorusLevel() const { return insEfSendChorus; }
    int insertionSendReverbLevel() const { return insEfSendReverb; }
    int sendChorusLevel() const { return sendChorus; }
    int sendReverbLevel() const { return sendReverb; }
    int chorusToReverbLevel() const { return chorusToReverb; }
    int chorusPanValue() const { return chorusPan; }
    int reverbPanValue() const { return reverbPan; }
    int chorusReturnLevel() const { return chorusReturn; }
    int reverbReturnLevel() const { return reverbReturn; }
    const QPixmap& workPicture() const { return workPixmap; }
    const QPixmap& basePicture() const { return basePixmap; }

public slots:
    void setType(EffectConnection::Type type);
    void setPart(int part);
    void setElementSw(int element, bool on);
    void setElementOut1(int value);
    void setElementOut2(int value);
    void setElementOut3(int value);
    void setElementOut4(int value);
    void setElementOut5(int value);
    void setElementOut6(int value);
    void setElementOut7(int value);
    void setElementOut8(int value);
    void setElementOut(int element, int value);
    void setDrumKeySw(bool on);
    void setDrumKeyName(const QString& name);
    void setDrumKeyOut(int value);
    void setInsertionEffectSw(bool on);
    void setEffectConnection(int value);
    void setDrumKeySendChorus(int value);
    void setDrumKeySendReverb(int value);
    void setInsEfSendChorus(int value);
    void setInsEfSendReverb(int value);
    void setSendChorus(int value);
    void setSendReverb(int value);
    void setChorusToReverb(int value);
    void setChorusPan(int value);
    void setReverbPan(int value);
    void setChorusReturn(int value);
    void setReverbReturn(int value);

private:
    // Whether the current layout is one of the two (-1: none).
    bool shows(int first, int second = -1) const
    {
        return static_cast<int>(type) == first || static_cast<int>(type) == second;
    }
    bool knownType() const { return static_cast<unsigned int>(type) <= kTypeZNet; }
    void drawKnob(const QPixmap& strip, int x, int y, int value);
    // Stores the level and redraws it with draw when the layout shows it; false when it was out of range.
    bool storeLevel(int& level, int value);

    int partIndex = 0;
    bool elementSw[ElementCount] = {};
    int elementOut[ElementCount] = {};
    bool drumKeySw = false;
    QString drumKeyName;
    int drumKeyOut = 0;
    bool insertionEffectSw = false;
    int insertionConnect = 0;
    int drumKeySendChorus = 0;
    int drumKeySendReverb = 0;
    int insEfSendChorus = 0;
    int insEfSendReverb = 0;
    int sendChorus = 0;
    int sendReverb = 0;
    int chorusToReverb = 0;
    int chorusPan = 63;
    int reverbPan = 63;
    int chorusReturn = 0;
    int reverbReturn = 0;
    QPixmap workPixmap;
    QPixmap basePixmap;
    QPixmap knobLeftPixmap;
    QPixmap knobCenterPixmap;
    QPixmap switchPixmap;
    QPixmap arrowPixmap[2][3];
    Type type = kTypeMultiCommon;
};
