#pragma once
// The standalone program's main window: it holds the plug-in's editor view (its central widget is the host
// view the view is attached to) and passes keys, the wheel and the window's activation to the view in the
// VST 3 form. It closes on Ctrl+W through the same path as any close, and the plug-in may refuse a close.
//
// GUI thread only.

#include <QHash>
#include <QMainWindow>

#include <cstdint>
#include <memory>

class QKeyEvent;
class QWheelEvent;
class QtHostView;

namespace Steinberg::Vst
{
class VSTPlugProvider;
}

// A VST 3 virtual key code and its character (0 for none).
struct VirtualKeyCharacterPair
{
    std::int16_t virtualKey;
    char character;
};

class VSTMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The provider is borrowed and may be null.
    explicit VSTMainWindow(Steinberg::Vst::VSTPlugProvider* provider);
    ~VSTMainWindow() override;

    // An action of the window with that shortcut, triggering the slot of the window.
    void installShortcut(const QString& keySequence, const char* slot);

    // Qt's key event in the VST 3 form: a character, a virtual key code and the modifier bits. False when the
    // event or an out pointer is null.
    static bool convertQtKeyEventToVSTKeyEvent(const QKeyEvent* event, char16_t* character,
                                               std::int16_t* virtualKey, std::int16_t* modifiers);
    // The distance the wheel event gives the view: its delta over 120, or over 2 for a device with fine steps
    // (one that sends pixel deltas or scroll phases); integer division.
    static float wheelDistance(const QWheelEvent* event);

    // The host view over the central widget, which the view is attached to.
    QtHostView* hostView() const { return m_hostView.get(); }
    QWidget* viewContainer() const { return centralWidget(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Steinberg::Vst::VSTPlugProvider* m_provider;
    std::unique_ptr<QtHostView> m_hostView;
};
