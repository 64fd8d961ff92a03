/*
 * Draws the signal-flow picture of the effect page: switches, output arrows, insertion wiring, and
 * the knobs for sends, returns and pans. setType builds the layout's background and draws its
 * pieces from the stored values; after that each setter stores its value and repaints only its own
 * piece, if the current layout has it. Two pixmaps are kept: basePixmap holds the bare layout and
 * workPixmap the layout with its pieces. Pieces that change shape first restore their area from
 * the base. Nothing reaches the screen until flushDraw hands the work picture to the frame, so
 * each group of draw calls ends with it.
 */
#include "effects/EffectConnection.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QSize>

#include "utilities/FontAdjust.h"
#include "widgets/Skins.h"

namespace EffectConnection_cpp
{

const QSize kPictureSize(502, 94);
const QSize kKnobStripSize(11, 231);
// Switch and arrow pictures hold two states, one above the other: drawOnOffPixmap cuts the 18 rows
// of a switch into two halves of 9, and the 14 rows of an arrow into two of 7.
const QSize kSwitchSize(9, 18);
const QSize kArrowSize(11, 14);

// The output arrows, indexed [switch][output]: through orange, insertion A green, insertion B blue.
const char* const kArrowImages[2][3] = {
    {":/img/editor/frul_efc_arw_ore_off.png", ":/img/editor/frul_efc_arw_gre_off.png",
     ":/img/editor/frul_efc_arw_blu_off.png"},
    {":/img/editor/frul_efc_arw_ore_on.png", ":/img/editor/frul_efc_arw_gre_on.png",
     ":/img/editor/frul_efc_arw_blu_on.png"}};

// Background and overlay of each layout, by type value.
struct Layout
{
    const char* background;
    const char* overlay; // null: none
    QPoint overlayAt;
    QSize overlaySize;
};
// Read as kLayouts[type], so the rows must stay in the order of the Type values; a new type needs
// its row at the matching place.
const Layout kLayouts[] = {{":/img/editor/frul_bak_lcd_mul_com.png", ":/img/editor/frul_efc_lcd_wire_5.png",
                            QPoint(28, 7), QSize(174, 80)},
                           {":/img/editor/frul_efc_bak_lcd_normal.png",
                            ":/img/editor/frul_efc_arw_normal.png", QPoint(64, 11), QSize(42, 72)},
                           {":/img/editor/frul_efc_bak_lcd_drum.png", ":/img/editor/frul_efc_arw_normal.png",
                            QPoint(64, 11), QSize(42, 72)},
                           {":/img/editor/frul_efc_bak_lcd_mul_com.png",
                            ":/img/editor/frul_efc_arw_sample.png", QPoint(8, 38), QSize(209, 19)},
                           {":/img/editor/frul_bak_lcd_adznet.png", nullptr, QPoint(), QSize()},
                           {":/img/editor/frul_efc_bak_lcd_mul_com.png", ":/img/editor/frul_efc_arw_znet.png",
                            QPoint(8, 38), QSize(209, 19)}};

// The insertion wiring: of a part at (108, 13), of the A/D input at (64, 7).
const QPoint kPartWiringAt(108, 13);
const QPoint kInputWiringAt(64, 7);
// drawCompositePixmap restores only the area the new picture covers. All wirings drawn at one
// place therefore share one size, or parts of a larger one would remain beside a smaller one.
const QSize kPartWiringSize(94, 74);
const QSize kInputWiringSize(138, 80);
const char* const kWireSerialAB = ":/img/editor/frul_efc_lcd_wire_1.png";
const char* const kWireSerialBA = ":/img/editor/frul_efc_lcd_wire_2.png";
const char* const kWireParallel = ":/img/editor/frul_efc_lcd_wire_3.png";
const char* const kWireStraight = ":/img/editor/frul_efc_lcd_wire_4.png";
const char* const kWireInputAB = ":/img/editor/frul_efc_lcd_wire_6.png";
const char* const kWireInputBA = ":/img/editor/frul_efc_lcd_wire_7.png";
const char* const kWireInputStraight = ":/img/editor/frul_efc_lcd_wire_8.png";
const char* const kWireVocoder = ":/img/editor/frul_efc_lcd_wire_9.png";
const char* const kWireVocoderUnlit = ":/img/editor/frul_efc_lcd_wire_9_off.png";
// The part routing value of the vocoder.
constexpr int kRoutingVocoder = 3;

const QColor kDrumKeyNameColor(255, 102, 0);
const QSize kDrumKeyLabelSize(18, 8);

// Places of the pieces.
constexpr int kElementSwitchX = 5;
constexpr int kElementSwitchY = 4;
constexpr int kElementOutX = 32;
constexpr int kElementOutY = 5;
// Rows are 11 pixels apart: the switch of element 0 lies at y 4 and that of element 7 at 4 + 77 =
// 81, which ends at 90 inside the 94-pixel picture.
constexpr int kElementPitch = 11;
const QPoint kDrumKeySwitchAt(5, 4);
const QPoint kDrumKeyNameAt(18, 5);
const QPoint kDrumKeyOutAt(41, 5);
const QPoint kDrumKeySendChorusAt(217, 27);
const QPoint kDrumKeySendReverbAt(217, 67);
const QPoint kInsEfSendChorusAt(230, 41);
const QPoint kInsEfSendReverbAt(230, 81);
const QPoint kSendChorusAt(243, 34);
const QPoint kSendReverbAt(243, 74);
const QPoint kSendChorusDrumAt(258, 34);
const QPoint kSendReverbDrumAt(258, 74);
const QPoint kChorusToReverbAt(346, 54);
const QPoint kChorusReturnAt(363, 34);
const QPoint kReverbReturnAt(363, 74);
const QPoint kChorusPanAt(387, 34);
const QPoint kReverbPanAt(387, 74);

// One comparison checks both ends, because the cast turns a negative value into a very large one:
// -1 becomes 4294967295 with 32-bit integers and fails against 127.
bool inRange(int value, unsigned int maximum)
{
    return static_cast<unsigned int>(value) <= maximum;
}

bool validElement(int element)
{
    return inRange(element, EffectConnection::ElementCount - 1);
}

} // namespace EffectConnection_cpp

const char* const EffectConnection::KnobLeftImage = ":/img/editor/frul_efc_knb_left.png";
const char* const EffectConnection::KnobCenterImage = ":/img/editor/frul_efc_knb_center.png";
const char* const EffectConnection::SwitchImage = ":/img/editor/frul_nsw_efc_lcd.png";

EffectConnection::EffectConnection(QWidget* parent) : CBgFrame(parent)
{
    using namespace EffectConnection_cpp;
    setupUi(this);
    // The strips and arrows are loaded once here, since every change of a value draws from them.
    knobLeftPixmap = NS_Widgets::skinPixmap(QString::fromLatin1(KnobLeftImage), kKnobStripSize);
    knobCenterPixmap = NS_Widgets::skinPixmap(QString::fromLatin1(KnobCenterImage), kKnobStripSize);
    switchPixmap = NS_Widgets::skinPixmap(QString::fromLatin1(SwitchImage), kSwitchSize);
    for (int on = 0; on < 2; ++on)
        for (int output = 0; output < 3; ++output)
            arrowPixmap[on][output] =
                NS_Widgets::skinPixmap(QString::fromLatin1(kArrowImages[on][output]), kArrowSize);
}

EffectConnection::~EffectConnection() = default;

bool EffectConnection::elementSwitch(int element) const
{
    // An element number out of range reads as off here, and as output 0 in elementOutput, instead
    // of reaching past the arrays.
    return EffectConnection_cpp::validElement(element) && elementSw[element];
}

int EffectConnection::elementOutput(int element) const
{
    return EffectConnection_cpp::validElement(element) ? elementOut[element] : 0;
}

// --- pictures
// ------------------------------------------------------------------------------------------------

void EffectConnection::setDrawBackground(const QPixmap& image)
{
    // Both start as the same image. QPixmap shares its data until one copy is painted on, so
    // drawing into workPixmap leaves basePixmap as the bare layout.
    basePixmap = image;
    workPixmap = image;
}

void EffectConnection::flushDraw()
{
    // Before the first layout there is nothing to show.
    if (workPixmap.isNull())
        return;
    setBackgroundPixmap(workPixmap);
}

// Replaces the piece at (x, y) by a new picture, with the bare layout showing through where that
// picture is transparent.
void EffectConnection::drawCompositePixmap(int x, int y, const QPixmap& image)
{
    if (workPixmap.isNull() || image.isNull())
        return;
    QPainter painter(&workPixmap);
    const QRect area(x, y, image.width(), image.height());
    // Source mode overwrites the area with the base, including its transparency, which removes the
    // piece drawn there before. With plain blending, the old knob position or wire would still
    // show under the new one.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(area, basePixmap, area);
    // Back to normal blending, so transparent pixels of the new piece keep the layout just
    // restored.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPixmap(x, y, image);
}

void EffectConnection::drawOnOffPixmap(int x, int y, const QPixmap& image, bool on)
{
    if (workPixmap.isNull() || image.isNull())
        return;
    // The upper half is off and the lower half on: for an 18-row switch, on copies rows 9 to 17.
    // The base is not restored here, so the new half has to cover the one it replaces.
    const int half = image.height() / 2;
    QPainter painter(&workPixmap);
    painter.drawPixmap(QPoint(x, y), image, QRect(0, on ? half : 0, image.width(), half));
}

void EffectConnection::drawKnob(const QPixmap& strip, int x, int y, int value)
{
    // An empty strip, from a picture that did not load, has height 0 and is dropped by the test
    // below.
    const int frameHeight = strip.height() / KnobFrames;
    if (frameHeight < 1)
        return;
    // Scales 0 to 127 onto the frames. Because 127 * KnobFrames / 128 stays below KnobFrames, the
    // top value still selects the last frame and never one past the end; 64 selects frame
    // KnobFrames / 2.
    const int index = (value * KnobFrames) / 128;
    drawCompositePixmap(x, y, strip.copy(0, index * frameHeight, strip.width(), frameHeight));
}

void EffectConnection::drawKnobLeft(int x, int y, int value)
{
    drawKnob(knobLeftPixmap, x, y, value);
}

void EffectConnection::drawKnobCenter(int x, int y, int value)
{
    drawKnob(knobCenterPixmap, x, y, value);
}

void EffectConnection::drawInsertionConnect(const QPixmap& image)
{
    drawCompositePixmap(EffectConnection_cpp::kPartWiringAt.x(), EffectConnection_cpp::kPartWiringAt.y(),
                        image);
}

void EffectConnection::drawArrowInsertionConnect(const QPixmap& image)
{
    drawCompositePixmap(EffectConnection_cpp::kInputWiringAt.x(), EffectConnection_cpp::kInputWiringAt.y(),
                        image);
}

// --- pieces
// --------------------------------------------------------------------------------------------------

void EffectConnection::drawElementSw(int element)
{
    using namespace EffectConnection_cpp;
    if (validElement(element))
        drawOnOffPixmap(kElementSwitchX, kElementSwitchY + kElementPitch * element, switchPixmap,
                        elementSw[element]);
}

void EffectConnection::drawElementOut(int element)
{
    using namespace EffectConnection_cpp;
    // The output is also an index into arrowPixmap, which has three columns, so anything but 0 to
    // 2 must stop here.
    if (!validElement(element) || !inRange(elementOut[element], 2))
        return;
    // The last argument is always true, so the lower half is used; whether the arrow looks lit
    // comes from the first index, the element's switch. A change of the switch therefore needs the
    // arrow drawn again.
    drawOnOffPixmap(kElementOutX, kElementOutY + kElementPitch * element,
                    arrowPixmap[elementSw[element] ? 1 : 0][elementOut[element]], true);
}

void EffectConnection::drawDrumKeySw()
{
    using namespace EffectConnection_cpp;
    drawOnOffPixmap(kDrumKeySwitchAt.x(), kDrumKeySwitchAt.y(), switchPixmap, drumKeySw);
}

void EffectConnection::drawDrumKeyName()
{
    using namespace EffectConnection_cpp;
    // The name is first drawn on a transparent label of fixed size. drawCompositePixmap then
    // clears that whole area, so a short name leaves nothing of a longer one before it.
    QPixmap label(kDrumKeyLabelSize);
    label.fill(Qt::transparent);
    {
        // The block ends the painter before the label is used as a source; a pixmap should not be
        // read while a painter is still active on it.
        QPainter painter(&label);
        QFont font(QStringLiteral("Ferrule font 7 Reg"));
        font.setPixelSize(7);
        font.setStyleStrategy(QFont::PreferQuality);
        font.setWeight(QFont::Normal);
        font.setItalic(false);
        font.setUnderline(false);
        font.setStrikeOut(false);
        painter.setFont(NS_Utilities::deviceFont(font));
        // Smoothing would blur letters only 7 pixels high.
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setPen(kDrumKeyNameColor);
        // A name wider than the 18-pixel label is cut off rather than drawn over the arrow to its
        // right.
        painter.setClipRect(label.rect());
        painter.drawText(label.rect(), Qt::AlignLeft | Qt::AlignVCenter, drumKeyName);
    }
    drawCompositePixmap(kDrumKeyNameAt.x(), kDrumKeyNameAt.y(), label);
}

void EffectConnection::drawDrumKeyOut()
{
    using namespace EffectConnection_cpp;
    // Same rule as for the elements: the value picks the column, the drum key's switch the lit or
    // unlit row.
    if (inRange(drumKeyOut, 2))
        drawOnOffPixmap(kDrumKeyOutAt.x(), kDrumKeyOutAt.y(), arrowPixmap[drumKeySw ? 1 : 0][drumKeyOut],
                        true);
}

void EffectConnection::drawDrumKeySendChorus()
{
    // The drum layout has three columns of sends, each with chorus above reverb: the drum key at x
    // 217, the insertion at 230 and the part at 258.
    drawKnobLeft(EffectConnection_cpp::kDrumKeySendChorusAt.x(),
                 EffectConnection_cpp::kDrumKeySendChorusAt.y(), drumKeySendChorus);
}

void EffectConnection::drawDrumKeySendReverb()
{
    drawKnobLeft(EffectConnection_cpp::kDrumKeySendReverbAt.x(),
                 EffectConnection_cpp::kDrumKeySendReverbAt.y(), drumKeySendReverb);
}

void EffectConnection::drawInsEfSendChorus()
{
    drawKnobLeft(EffectConnection_cpp::kInsEfSendChorusAt.x(), EffectConnection_cpp::kInsEfSendChorusAt.y(),
                 insEfSendChorus);
}

void EffectConnection::drawInsEfSendReverb()
{
    drawKnobLeft(EffectConnection_cpp::kInsEfSendReverbAt.x(), EffectConnection_cpp::kInsEfSendReverbAt.y(),
                 insEfSendReverb);
}

void EffectConnection::drawSendChorus()
{
    drawKnobLeft(EffectConnection_cpp::kSendChorusAt.x(), EffectConnection_cpp::kSendChorusAt.y(),
                 sendChorus);
}

void EffectConnection::drawSendReverb()
{
    drawKnobLeft(EffectConnection_cpp::kSendReverbAt.x(), EffectConnection_cpp::kSendReverbAt.y(),
                 sendReverb);
}

void EffectConnection::drawSendChorusDrum()
{
    // Shows the same stored value as drawSendChorus, but at x 258 instead of 243, where the drum
    // layout has its part sends. setSendChorus picks between the two by layout.
    drawKnobLeft(EffectConnection_cpp::kSendChorusDrumAt.x(), EffectConnection_cpp::kSendChorusDrumAt.y(),
                 sendChorus);
}

void EffectConnection::drawSendReverbDrum()
{
    drawKnobLeft(EffectConnection_cpp::kSendReverbDrumAt.x(), EffectConnection_cpp::kSendReverbDrumAt.y(),
                 sendReverb);
}

void EffectConnection::drawChorusToReverb()
{
    drawKnobLeft(EffectConnection_cpp::kChorusToReverbAt.x(), EffectConnection_cpp::kChorusToReverbAt.y(),
                 chorusToReverb);
}

void EffectConnection::drawChorusPan()
{
    // Pans use the centre strip, and sends and returns the left one; both strips share the same
    // scaling in drawKnob.
    drawKnobCenter(EffectConnection_cpp::kChorusPanAt.x(), EffectConnection_cpp::kChorusPanAt.y(), chorusPan);
}

void EffectConnection::drawReverbPan()
{
    drawKnobCenter(EffectConnection_cpp::kReverbPanAt.x(), EffectConnection_cpp::kReverbPanAt.y(), reverbPan);
}

void EffectConnection::drawChorusReturn()
{
    drawKnobLeft(EffectConnection_cpp::kChorusReturnAt.x(), EffectConnection_cpp::kChorusReturnAt.y(),
                 chorusReturn);
}

void EffectConnection::drawReverbReturn()
{
    drawKnobLeft(EffectConnection_cpp::kReverbReturnAt.x(), EffectConnection_cpp::kReverbReturnAt.y(),
                 reverbReturn);
}

// --- layout
// --------------------------------------------------------------------------------------------------

void EffectConnection::setType(EffectConnection::Type newType)
{
    using namespace EffectConnection_cpp;
    // The type is stored before it is checked. If knownType refuses it, the picture on screen
    // stays as it was.
    type = newType;
    if (!knownType())
        return;
    const Layout& layout = kLayouts[type];
    QPixmap picture(kPictureSize);
    picture.fill(Qt::transparent);
    {
        // The painter must be finished before the picture is handed on as base and work copy,
        // hence the inner block.
        QPainter painter(&picture);
        painter.drawPixmap(0, 0,
                           NS_Widgets::skinPixmap(QString::fromLatin1(layout.background), kPictureSize));
        // The overlay becomes part of the base, so a knob repainted on top of it restores the
        // overlay too. Insertion wiring is not part of the base, and a caller that changes the
        // type must have it drawn again.
        if (layout.overlay)
            painter.drawPixmap(layout.overlayAt, NS_Widgets::skinPixmap(QString::fromLatin1(layout.overlay),
                                                                        layout.overlaySize));
    }
    setDrawBackground(picture);

    // Each layout draws its pieces from the stored values, including those set while another
    // layout was shown.
    switch (type)
    {
    case kTypeNormal:
        for (int element = 0; element < ElementCount; ++element)
        {
            drawElementSw(element);
            drawElementOut(element);
        }
        drawSendChorus();
        drawSendReverb();
        break;
    case kTypeDrum:
        drawDrumKeySw();
        drawDrumKeyName();
        drawDrumKeyOut();
        drawDrumKeySendChorus();
        drawDrumKeySendReverb();
        drawInsEfSendChorus();
        drawInsEfSendReverb();
        drawSendChorusDrum();
        drawSendReverbDrum();
        break;
    case kTypeSample:
    case kTypeAD:
    case kTypeZNet:
        drawSendChorus();
        drawSendReverb();
        break;
    // This layout has no send knobs; setSendChorus and setSendReverb leave it out for the same
    // reason.
    case kTypeMultiCommon:
        break;
    }
    // Chorus and reverb units appear in every layout, which is why their setters below do not ask
    // for the type.
    drawChorusToReverb();
    drawChorusPan();
    drawReverbPan();
    drawChorusReturn();
    drawReverbReturn();
    // One flush for the whole layout, so half-drawn states never reach the frame.
    flushDraw();
}

void EffectConnection::setPart(int part)
{
    using namespace EffectConnection_cpp;
    // The part matters only to the vocoder wiring, which is lit for part 0 and unlit for the
    // others. The other routings look the same for every part and need no redraw.
    if (shows(kTypeNormal, kTypeDrum) && insertionEffectSw && insertionConnect == kRoutingVocoder)
    {
        const QSize size = kPartWiringSize;
        // Only a move to or from part 0 changes the picture: 3 to 0 draws the lit wiring, 0 to 3
        // the unlit one, and 3 to 5 draws nothing.
        if (partIndex != 0 && part == 0)
        {
            drawInsertionConnect(NS_Widgets::skinPixmap(QString::fromLatin1(kWireVocoder), size));
            flushDraw();
        }
        else if (partIndex == 0 && part != 0)
        {
            drawInsertionConnect(NS_Widgets::skinPixmap(QString::fromLatin1(kWireVocoderUnlit), size));
            flushDraw();
        }
    }
    // Stored last, because the tests above compare the old part with the new one;
    // setEffectConnection reads it later.
    partIndex = part;
}

// --- element and drum key
// ------------------------------------------------------------------------------------

void EffectConnection::setElementSw(int element, bool on)
{
    if (!EffectConnection_cpp::validElement(element))
        return;
    // Stored before the layout is checked, so a change made while another layout is shown appears
    // at the next setType.
    elementSw[element] = on;
    if (!shows(kTypeNormal))
        return;
    drawElementSw(element);
    // The arrow follows the switch, so it is redrawn although the output itself has not changed.
    drawElementOut(element);
    flushDraw();
}

void EffectConnection::setElementOut1(int value)
{
    // The slots count from 1 and the elements from 0, so setElementOut8 sets element 7.
    setElementOut(0, value);
}

void EffectConnection::setElementOut2(int value)
{
    setElementOut(1, value);
}

void EffectConnection::setElementOut3(int value)
{
    setElementOut(2, value);
}

void EffectConnection::setElementOut4(int value)
{
    setElementOut(3, value);
}

void EffectConnection::setElementOut5(int value)
{
    setElementOut(4, value);
}

void EffectConnection::setElementOut6(int value)
{
    setElementOut(5, value);
}

void EffectConnection::setElementOut7(int value)
{
    setElementOut(6, value);
}

void EffectConnection::setElementOut8(int value)
{
    setElementOut(7, value);
}

void EffectConnection::setElementOut(int element, int value)
{
    using namespace EffectConnection_cpp;
    // A wrong element or output is dropped before anything is stored, and the last good output
    // stays.
    if (!validElement(element) || !inRange(value, 2))
        return;
    elementOut[element] = value;
    if (!shows(kTypeNormal))
        return;
    drawElementOut(element);
    flushDraw();
}

void EffectConnection::setDrumKeySw(bool on)
{
    drumKeySw = on;
    if (!shows(kTypeDrum))
        return;
    drawDrumKeySw();
    // The key's arrow is lit by its switch, so both pieces are drawn before the flush.
    drawDrumKeyOut();
    flushDraw();
}

void EffectConnection::setDrumKeyName(const QString& name)
{
    drumKeyName = name;
    if (!shows(kTypeDrum))
        return;
    drawDrumKeyName();
    flushDraw();
}

void EffectConnection::setDrumKeyOut(int value)
{
    // Checked before storing because the value later indexes the three arrow columns.
    if (!EffectConnection_cpp::inRange(value, 2))
        return;
    drumKeyOut = value;
    if (!shows(kTypeDrum))
        return;
    drawDrumKeyOut();
    flushDraw();
}

// --- insertion wiring
// ----------------------------------------------------------------------------------------

void EffectConnection::setInsertionEffectSw(bool on)
{
    using namespace EffectConnection_cpp;
    // Works in a pair with setEffectConnection: switching on draws the stored connection through
    // it, switching off draws the straight wire here. The flag must be set before the call, or
    // setEffectConnection would still see the insertion as off and come back here instead of
    // drawing.
    insertionEffectSw = on;
    if (on)
    {
        setEffectConnection(insertionConnect);
        return;
    }
    // The A/D input has its own straight wire, at another place and size than the one of a part,
    // so the two cases cannot share a picture.
    if (shows(kTypeAD))
    {
        drawArrowInsertionConnect(
            NS_Widgets::skinPixmap(QString::fromLatin1(kWireInputStraight), kInputWiringSize));
        flushDraw();
    }
    else if (shows(kTypeNormal, kTypeDrum))
    {
        drawInsertionConnect(NS_Widgets::skinPixmap(QString::fromLatin1(kWireStraight), kPartWiringSize));
        flushDraw();
    }
}

void EffectConnection::setEffectConnection(int value)
{
    using namespace EffectConnection_cpp;
    // Kept even while the insertion is off, so switching it on later brings this connection back.
    insertionConnect = value;
    // While the insertion is off its wiring stays straight whatever the connection. The call
    // passes false and so does not lead back here.
    if (!insertionEffectSw)
    {
        setInsertionEffectSw(false);
        return;
    }
    if (shows(kTypeAD))
    {
        // The A/D input has wires for 1 (A before B) and 2 (B before A). For another value, such
        // as 0, no wire is drawn and the picture keeps what it shows.
        const char* wire = value == 1 ? kWireInputAB : value == 2 ? kWireInputBA : nullptr;
        if (wire)
            drawArrowInsertionConnect(NS_Widgets::skinPixmap(QString::fromLatin1(wire), kInputWiringSize));
        flushDraw();
    }
    else if (shows(kTypeNormal, kTypeDrum))
    {
        const char* wire = nullptr;
        switch (value)
        {
        case 0:
            wire = kWireParallel;
            break;
        case 1:
            wire = kWireSerialAB;
            break;
        case 2:
            wire = kWireSerialBA;
            break;
        case kRoutingVocoder:
            // The choice follows the part stored by setPart, which repeats it when the part
            // changes later.
            wire = partIndex == 0 ? kWireVocoder : kWireVocoderUnlit;
            break;
        default:
            break;
        }
        // A value outside 0 to 3 has no picture, so the wiring already drawn stays.
        if (wire)
            drawInsertionConnect(NS_Widgets::skinPixmap(QString::fromLatin1(wire), kPartWiringSize));
        flushDraw();
    }
}

// --- levels and pans
// -----------------------------------------------------------------------------------------

bool EffectConnection::storeLevel(int& level, int value)
{
    // Levels and pans run from 0 to 127. For -1 or 128 the old level is kept and the false result
    // tells the setter to skip its redraw.
    if (!EffectConnection_cpp::inRange(value, 127))
        return false;
    level = value;
    return true;
}

void EffectConnection::setDrumKeySendChorus(int value)
{
    // storeLevel must stand first: the || stops at the first true test, so with the layout check
    // in front a level changed under another layout would be lost.
    if (!storeLevel(drumKeySendChorus, value) || !shows(kTypeDrum))
        return;
    drawDrumKeySendChorus();
    flushDraw();
}

void EffectConnection::setDrumKeySendReverb(int value)
{
    if (!storeLevel(drumKeySendReverb, value) || !shows(kTypeDrum))
        return;
    drawDrumKeySendReverb();
    flushDraw();
}

void EffectConnection::setInsEfSendChorus(int value)
{
    if (!storeLevel(insEfSendChorus, value) || !shows(kTypeDrum))
        return;
    drawInsEfSendChorus();
    flushDraw();
}

void EffectConnection::setInsEfSendReverb(int value)
{
    if (!storeLevel(insEfSendReverb, value) || !shows(kTypeDrum))
        return;
    drawInsEfSendReverb();
    flushDraw();
}

void EffectConnection::setSendChorus(int value)
{
    // Stores first, then leaves if the layout is unknown or is the one without sends; the value
    // waits for the next setType.
    if (!storeLevel(sendChorus, value) || !knownType() || shows(kTypeMultiCommon))
        return;
    // The same level has two places, so the layout decides which knob is repainted; the wrong one
    // would put a knob where the layout has none.
    if (shows(kTypeDrum))
        drawSendChorusDrum();
    else
        drawSendChorus();
    flushDraw();
}

void EffectConnection::setSendReverb(int value)
{
    // Same order of tests as in setSendChorus, so the reverb send is also kept while no layout
    // shows it.
    if (!storeLevel(sendReverb, value) || !knownType() || shows(kTypeMultiCommon))
        return;
    if (shows(kTypeDrum))
        drawSendReverbDrum();
    else
        drawSendReverb();
    flushDraw();
}

void EffectConnection::setChorusToReverb(int value)
{
    if (!storeLevel(chorusToReverb, value))
        return;
    // No layout check is needed, as every layout has this knob. Before the first setType the work
    // picture is still empty, and both the draw and the flush do nothing.
    drawChorusToReverb();
    flushDraw();
}

void EffectConnection::setChorusPan(int value)
{
    if (!storeLevel(chorusPan, value))
        return;
    // On the centre strip a pan of 64 lands on the middle frame, KnobFrames / 2.
    drawChorusPan();
    flushDraw();
}

void EffectConnection::setReverbPan(int value)
{
    if (!storeLevel(reverbPan, value))
        return;
    drawReverbPan();
    flushDraw();
}

void EffectConnection::setChorusReturn(int value)
{
    if (!storeLevel(chorusReturn, value))
        return;
    drawChorusReturn();
    flushDraw();
}

void EffectConnection::setReverbReturn(int value)
{
    if (!storeLevel(reverbReturn, value))
        return;
    // Only this knob's area is restored and repainted; the flush then passes on the whole picture
    // with all other pieces unchanged.
    drawReverbReturn();
    flushDraw();
}
