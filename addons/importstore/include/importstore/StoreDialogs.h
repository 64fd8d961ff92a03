#pragma once
// The store dialogs: StoreVoice stores the voice of the current part at a place of its list under a name the
// user may edit first; StoreMixing has the instrument store its current mixing under a user mixing number.
//
// StoreSuperClass holds what both share: the skinned window with the name field, the store button and the
// enter frame pulsing behind it (a 100 ms timer, 2 s a cycle), the keys (Return and Enter commit a name being
// typed, else store; Escape discards a name being typed, else closes) and the closing when the instrument's
// mode changes. The store controls show only while the list's cursor is on a place (and, for a voice, while
// the part's voice type is the one it had at opening).
//
// The window wrapper ImportStoreIEditorExtensions<T> supplies memapi() and calls initialize() once. The
// dialogs delete themselves when closed. GUI thread only; storing a mixing blocks the GUI thread until the
// instrument answers (at most 20 s).

#include <QFrame>
#include <QPixmap>

#include <array>

#include "vstapi/ServerTypes.h"

#include "ui_storeSuperClass.h"

class CSimpleNotifier;
class R7QIMemAPI;
class StoreMixingUserBankList;
class StoreVoiceUserBankList;

class StoreSuperClass : public QFrame, public Ui::storeSuperClass
{
    Q_OBJECT

public:
    explicit StoreSuperClass(QWidget* parent);
    ~StoreSuperClass() override;

    // Stores to the place under the list's cursor; false when there is none.
    virtual bool doStore() = 0;
    // The memory API; none here, the window wrapper's otherwise.
    virtual R7QIMemAPI* memapi() const;
    // Keeps the memory API and starts watching the instrument's mode.
    virtual void initialize();

    // Where the store list stands in the dialog.
    static constexpr QPoint kBankListPosition{79, 98};
    static constexpr int kPulseIntervalMs = 100;

    // The pulse's state, for the tests: the phase (0 to 19) and the picture of fade level k (1 to 9).
    int pulsePhase() const { return phase; }
    int pulseTimerId() const { return pulseTimer; }
    const QPixmap& enterImage() const { return enter; }
    const QPixmap& fadeLevel(int k) const { return fades[static_cast<std::size_t>(k - 1)]; }
    // The grey level of fade level k: the integer part of 256 k / 11.
    static int fadeGrey(int k) { return 256 * k / 11; }

public slots:
    virtual void selectChanged() = 0;
    void accept();
    void cancel();

protected slots:
    void modeChanged();

protected:
    void timerEvent(QTimerEvent* event) override;
    void installShortcut(const char* keys, const char* slot);
    // Shows or hides the store button and the enter frame together.
    void showStoreControls(bool on);
    // Ends an edit of the name without writing it and gives the dialog the focus.
    void abortNameEdit();

    R7QIMemAPI* memApi = nullptr;
    int modeAtOpening = 0;
    CSimpleNotifier* modeNotifier = nullptr;

private:
    int pulseTimer = 0;
    int phase = 0;
    QPixmap enter;
    std::array<QPixmap, 9> fades;
};

class StoreVoice : public StoreSuperClass
{
    Q_OBJECT

public:
    explicit StoreVoice(QWidget* parent);
    ~StoreVoice() override;

    void initialize() override;
    bool doStore() override;

    StoreVoiceUserBankList* bankList() const { return list; }
    int storePart() const { return part; }

public slots:
    void allOpen();
    void allClose();

protected slots:
    void selectChanged() override;

private:
    StoreVoiceUserBankList* list = nullptr;
    int part = 0;
    int voiceTypeAtOpening = 0;
    CSimpleNotifier* typeNotifier = nullptr;
};

class StoreMixing : public StoreSuperClass
{
    Q_OBJECT

public:
    explicit StoreMixing(QWidget* parent);
    ~StoreMixing() override;

    void initialize() override;
    bool doStore() override;

    StoreMixingUserBankList* bankList() const { return list; }

public slots:
    void allOpen();
    void allClose();

protected slots:
    void selectChanged() override;

private slots:
    void updateOnlineState(int state);

private:
    StoreMixingUserBankList* list = nullptr;
};
