// The keyboards in the gallery: idle, with played and received notes lit, in drum mode with elements on and
// off, and the drum key selector. Each lies over a key panel drawn with its own key geometry.

#include <QPainter>
#include <QWidget>

#include <functional>

#include "Gallery.h"
#include "WidgetBench.h"
#include "widgets/Keyboard.h"

namespace gallery_keyboards
{

using namespace widget_bench;

// The page behind a keyboard: the key panel of its child keyboard.
class PanelHost : public QWidget
{
public:
    // Stays null until render has built and configured the child, and paintEvent draws nothing
    // before then. The host owns the keyboard as its Qt parent, so this pointer must not be
    // deleted.
    CKeyboard* keyboard = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!keyboard)
            return;
        QPainter painter(this);
        NS_Widgets::paintKeyboardPanel(painter, *keyboard, kGalleryKeyWhite, kGalleryKeyBlack,
                                       kGalleryKeySeam);
    }
};

// Gives each gallery keyboard the same range, sizes and colours before its own state is prepared,
// so differences between the cards come from the prepare step or the keyboard class.
void configure(CKeyboard& keyboard)
{
    keyboard.setNoteNumMin(kGalleryKeyboardMin);
    keyboard.setNoteNumMax(kGalleryKeyboardMax);
    // An octave has seven white keys, so its width is derived from the white key size; a separate
    // number could put the keys out of step with the panel behind them.
    keyboard.setOctaveWidth(7 * kGalleryWhiteKey.width());
    keyboard.setWhiteKeySize(kGalleryWhiteKey);
    keyboard.setBlackKeySize(kGalleryBlackKey);
    keyboard.setPushKeyColor(kGalleryKeyPush);
    keyboard.setElementOnKeyColor(kGalleryKeyElementOn);
    // The alpha comes from the same constant as the colour above, so the two settings cannot drift
    // apart.
    keyboard.setElementOnKeyColorAlpha(kGalleryKeyElementOn.alpha());
    keyboard.setElementSelectKeyColor(kGalleryKeySelect);
    keyboard.setDisableKeyColor(kGalleryKeyDisabled);
    keyboard.setDisableKeyColorAlpha(kGalleryKeyDisabled.alpha());
    keyboard.setDrumKeyMin(kGalleryDrumMin);
    keyboard.setDrumKeyMax(kGalleryDrumMax);
    keyboard.setGeometry(QRect(QPoint(0, 0), kGalleryKeyboardSize));
}

// Builds one card in a fixed order: host, keyboard, shared settings, polish, prepare, then the
// picture of the host with the keyboard over its panel. Keyboard must be constructible from a
// parent and a name, and must convert to CKeyboard for configure.
template <class Keyboard>
void render(const QString& folder, const QString& name, QStringList& written,
            const std::function<void(Keyboard&)>& prepare)
{
    PanelHost host;
    host.resize(kGalleryKeyboardSize);
    auto* keyboard = new Keyboard(&host, "keyboard");
    configure(*keyboard);
    host.keyboard = keyboard;
    // The widget has not been shown, so polishing is forced here; whatever polishing sets is then
    // in place before prepare changes the state.
    keyboard->ensurePolished();
    prepare(*keyboard);
    drainEvents();
    saveGalleryCard(host, folder, name, written);
}

} // namespace gallery_keyboards

namespace widget_bench
{

void renderKeyboards(const QString& folder, QStringList& written)
{
    using gallery_keyboards::render;
    render<CKeyboard>(folder, QStringLiteral("keyboard_idle"), written, [](CKeyboard&) {});
    render<CKeyboard>(folder, QStringLiteral("keyboard_lit"), written,
                      [](CKeyboard& k)
                      {
                          for (const int note : kGalleryLitNotes)
                              k.receiveNoteOn(0, note, 100);
                      });
    render<CKeyboard>(folder, QStringLiteral("keyboard_drum_on"), written,
                      [](CKeyboard& k)
                      {
                          k.setDrumMode(true);
                          for (const int note : kGalleryDrumOnNotes)
                              k.setElementOnOffStateValue(note, 1);
                          k.setMouseElement(kGalleryDrumSelected);
                      });
    render<CKeyboard>(folder, QStringLiteral("keyboard_drum_off"), written,
                      [](CKeyboard& k)
                      {
                          // No element is switched on here, which is the one difference from the
                          // card above; mode and selected key are the same.
                          k.setDrumMode(true);
                          k.setMouseElement(kGalleryDrumSelected);
                      });
    render<CDrumKeyboard>(folder, QStringLiteral("drumkeyboard_selector"), written,
                          [](CDrumKeyboard& k)
                          {
                              // CDrumKeyboard gets no setDrumMode call, unlike the CKeyboard cards
                              // above.
                              for (const int note : kGalleryDrumOnNotes)
                                  k.setElementOnOffStateValue(note, 1);
                              k.receiveNoteOn(0, kGalleryLitNotes[0], 100);
                          });
}

} // namespace widget_bench
