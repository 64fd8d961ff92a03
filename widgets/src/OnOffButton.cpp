/*
 * Keeps a picture button and one model value in step, in both directions. From the model, process
 * turns a value into on or off and sets the checked state; from the user, the mouse handlers hand
 * position-corrected events to QPushButton, whose toggled signal runs handleStateChanged, which
 * writes the value back unless silence is counted. The look has its own path: reloadImage cuts a
 * strip into pictures held in m_pd, staticPixmap picks one for the present state, and
 * updateErasePixmap puts it into m_buffer. The setters for the strip's layout only store their
 * value, so they belong before setCombinedImage.
 */
#include "widgets/OnOffButton.h"

#include <QDataStream>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include "memapi/ParamInfo.h"
#include "utilities/Helpers.h"
#include "widgets/Binding.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/WidgetSeams.h"

namespace on_off_button
{

// How long m_pressed outlasts the release of a click, so that even a quick click shows the
// tracking picture.
constexpr int kClickDelayMs = 100;

// The same mouse event at another position (in widget coordinates).
QMouseEvent movedEvent(const QMouseEvent& event, const QPoint& pos)
{
    // Qt's button code judges a hit by the local position alone, so the scene and global positions
    // can stay as they were.
    return QMouseEvent(event.type(), QPointF(pos), event.scenePosition(), event.globalPosition(),
                       event.button(), event.buttons(), event.modifiers());
}

} // namespace on_off_button
using on_off_button::kClickDelayMs;
using on_off_button::movedEvent;

COnOffButton_PD::COnOffButton_PD(const QString& key) : TCachedData(key) {}

COnOffButton_PD::~COnOffButton_PD() = default;

COnOffButton::COnOffButton(QWidget* parent, const char* name)
    : TDoubleBuffered(parent),
      m_pd(std::make_shared<COnOffButton_PD>(name ? QString::fromUtf8(name) : QString()))
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    // A click leaves the keyboard focus where it is, for instance in a text field being edited.
    setFocusPolicy(Qt::NoFocus);
    setCheckable(true);
    TMemProxy::setNumDefaultKind(0);
    // Within one thread this connection calls the slot directly, inside setChecked. The silence
    // that process holds around setChecked depends on that: a queued call would come after it had
    // ended.
    connect(this, &QAbstractButton::toggled, this, &COnOffButton::handleStateChanged, Qt::AutoConnection);
}

COnOffButton::~COnOffButton() = default;

// Binding
// ----------------------------------------------------------------------------------------------------

void COnOffButton::setDisabledUI(bool disabled)
{
    TMemProxy::setDisabledUI(disabled);
    updateErasePixmap();
}

bool COnOffButton::disableAutoHide() const
{
    return m_pd->disableAutoHide;
}

int COnOffButton::currentValue() const
{
    // A selection object goes before the button's own address. Without one, m_memAPI is used
    // unchecked, so callers test it first.
    if (m_selection)
        return m_selection->getValue();
    return m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr);
}

int COnOffButton::process(const Q_UINT8* rawData, int operation, Q_UINT32 extra)
{
    // Qt widgets may be touched only in the GUI thread, so a call from another one is posted as an
    // event instead.
    if (!NS_Utilities::mainThreadRunning())
        return MAPI_postObserverEvent(m_memAPI, this);
    // A refresh brings its value in extra and needs neither a model nor a selection object.
    if (operation != kProxyRefresh && !m_selection && (!memAPIReady() || !m_memAPI))
        return IMemAPI::kSuccess;
    setWidgetShowState(this);

    int value = 0;
    if (operation == kProxyRefresh)
        value = static_cast<int>(extra);
    else if (m_selection || m_memAPI)
        value = currentValue();
    // With a selection object, its address is the one copied and pasted.
    TMemProxy& source = m_selection ? static_cast<TMemProxy&>(*m_selection) : *this;
    // For copy and paste, rawData is the address of a QDataStream, not a run of bytes.
    auto* stream = reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(rawData));
    switch (operation)
    {
    case kProxyCopy:
        if (stream)
            TParamInfoWriter(source, value, stream, -1);
        return IMemAPI::kSuccess;
    case kProxyPaste:
        if (stream && m_memAPI)
        {
            const TParamInfoReader record(stream);
            // A record copied from a parameter that does not match leaves value at the current
            // one, so the button keeps its state.
            if (m_memAPI->MAPI_identicalElements(source.element, source.param, record.param, nullptr))
                value = record.value;
        }
        break;
    case kProxyReset:
        if (m_memAPI)
            value = m_memAPI->MAPI_getIndParamDefault(source.element, source.param, source.channel, false,
                                                      nullptr);
        break;
    default:
        // Operations numbered above kProxyCopy without a case of their own leave the button alone;
        // the others go on to show the value read above.
        if (operation > kProxyCopy)
            return IMemAPI::kSuccess;
        break;
    }

    // With a clip value of 3 the on value is 2: a model value of 2 checks the button, 0 or 1
    // unchecks it, and inverted logic turns both answers round.
    const bool on = (value == onValue()) != invertedLogic();
    {
        const TMemSilentHelper silent(silenceCounter(), operation);
        // A change of state emits toggled and so runs handleStateChanged, which writes to the
        // model only while silence() is 0.
        if (isChecked() != on)
            setChecked(on);
    }
    // A changed state has rebuilt the picture through handleStateChanged; a nonzero extra asks for
    // it even where the state stayed the same.
    if (extra != 0)
        updateErasePixmap();
    return IMemAPI::kSuccess;
}

void COnOffButton::handleStateChanged(bool on)
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    // The reverse of the test in process. With a clip value of 4, on writes 3 and off writes 0;
    // inverted, on writes 0 and off writes 3.
    int value = on ? onValue() : 0;
    if (invertedLogic())
        value = on ? 0 : onValue();
    // A selector button switched off writes nothing: another button of its row writes its own value.
    const bool allowed = hasOffState() || boolClipValue() == 0 || value != 0 || on;
    if (m_memAPI && silence() == 0 && allowed)
    {
        // A ready binding takes the write itself; the selection object receives it only when there
        // is none.
        if (memAPIReady())
        {
            if (NS_Widgets::writeValue(*this, value) && pushTriggered())
            {
                const int stored = m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr);
                if (stored != value)
                {
                    // The model kept another value: show it without writing again.
                    const TMemSilentHelper silent(silenceCounter(), kProxyChanged);
                    setChecked(stored != 0);
                }
            }
        }
        else if (m_selection)
        {
            m_selection->setValue(value);
        }
    }
    updateErasePixmap();
    update();
}

void COnOffButton::setNonBoolValue(int value)
{
    // Goes in as a refresh, so it can show a value without a model. A value of 0 also makes extra
    // 0, and the picture is then rebuilt only if the state changes.
    process(nullptr, kProxyRefresh, static_cast<Q_UINT32>(value));
}

void COnOffButton::setSelectionObject(CSimpleNotifier* notifier)
{
    m_selection = notifier;
}

void COnOffButton::disconnectAutomaticObserver()
{
    // From here on a toggle neither writes a value nor rebuilds the picture through
    // handleStateChanged.
    disconnect(this, &QAbstractButton::toggled, this, &COnOffButton::handleStateChanged);
}

// Settings
// ---------------------------------------------------------------------------------------------------

int COnOffButton::onValue() const
{
    // A clip value of 0 means a plain switch with 0 and 1. Any other is one more than the on
    // value: 1 gives 0, 2 gives 1, 5 gives 4.
    return m_pd->boolClipValue != 0 ? m_pd->boolClipValue - 1 : 1;
}

bool COnOffButton::invertedLogic() const
{
    return m_pd->invertedLogic;
}

void COnOffButton::setInvertedLogic(bool inverted)
{
    m_pd->invertedLogic = inverted;
}

int COnOffButton::boolClipValue() const
{
    return m_pd->boolClipValue;
}

void COnOffButton::setBoolClipValue(int clip)
{
    m_pd->boolClipValue = clip;
}

bool COnOffButton::hasOffState() const
{
    return m_pd->hasOffState;
}

void COnOffButton::setHasOffState(bool hasOffState)
{
    m_pd->hasOffState = hasOffState;
}

void COnOffButton::setDisableAutoHide(bool disable)
{
    m_pd->disableAutoHide = disable;
}

COnOffButton::TOnOffStateTrigger COnOffButton::onStateTrigger() const
{
    return m_pd->onStateTrigger;
}

void COnOffButton::setOnStateTrigger(TOnOffStateTrigger trigger)
{
    m_pd->onStateTrigger = trigger;
}

COnOffButton::TOnOffStateTrigger COnOffButton::offStateTrigger() const
{
    return m_pd->offStateTrigger;
}

void COnOffButton::setOffStateTrigger(TOnOffStateTrigger trigger)
{
    m_pd->offStateTrigger = trigger;
}

bool COnOffButton::pushTriggered() const
{
    // The answer depends on the present state, since each direction has its own trigger: an
    // unchecked button asks the on trigger, a checked one the off trigger.
    return (!isChecked() && onStateTrigger() == buttonPush) ||
           (isChecked() && offStateTrigger() == buttonPush);
}

QPixmap COnOffButton::combinedImage() const
{
    return m_pd->combinedImage;
}

void COnOffButton::setCombinedImage(const QPixmap& strip)
{
    m_pd->combinedImage = strip;
    reloadImage();
    updateErasePixmap();
    update();
}

int COnOffButton::nSubImages() const
{
    return m_pd->nSubImages;
}

void COnOffButton::setnSubImages(int rows)
{
    // Stored in a quint8, so the count has to stay within 0 .. 255: 256 would become 0, and
    // reloadImage cuts nothing for 0.
    m_pd->nSubImages = static_cast<quint8>(rows);
}

int COnOffButton::nImageCategories() const
{
    return m_pd->nImageCategories;
}

void COnOffButton::setnImageCategories(int columns)
{
    m_pd->nImageCategories = static_cast<quint8>(columns);
}

void COnOffButton::setFocusColor(const QColor&) {}

bool COnOffButton::hasDisableImage() const
{
    return m_pd->hasDisableImage;
}

void COnOffButton::setHasDisableImage(bool has)
{
    m_pd->hasDisableImage = has;
}

bool COnOffButton::useTrackingImage() const
{
    return m_pd->useTrackingImage;
}

void COnOffButton::setUseTrackingImage(bool use)
{
    m_pd->useTrackingImage = use;
}

bool COnOffButton::imagesSwapped() const
{
    return m_pd->imagesSwapped;
}

void COnOffButton::setimagesSwapped(bool swapped)
{
    m_pd->imagesSwapped = swapped;
}

QPoint COnOffButton::widgetPicDrawPoint() const
{
    return m_pd->widgetPicDrawPoint;
}

void COnOffButton::setWidgetPicDrawPoint(const QPoint& point)
{
    m_pd->widgetPicDrawPoint = point;
}

void COnOffButton::setCurrentImage(int id)
{
    // An id without a column in the strip leaves the present category standing.
    if (id < 0 || id >= nImageCategories())
        return;
    m_category = static_cast<qint16>(id);
    reloadImage();
    updateErasePixmap();
    update();
}

void COnOffButton::setClicked(bool pressed)
{
    m_pressed = pressed;
}

// Pictures
// ---------------------------------------------------------------------------------------------------

QPixmap COnOffButton::createPixmap(const QPixmap& cell) const
{
    // A painter cannot draw on a pixmap without area, so a widget that has no size yet gets a null
    // picture.
    if (width() <= 0 || height() <= 0)
        return QPixmap();
    QPixmap picture(size());
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawPixmap(widgetPicDrawPoint(), cell);
    return picture;
}

void COnOffButton::reloadImage()
{
    // The strip holds one look per row and one category per column. A strip of 120 by 80 with 4
    // rows and 3 categories has cells of 40 by 20, and category 2 starts at x = 80.
    COnOffButton_PD& pd = *m_pd;
    // A zero category count would divide by zero; it cuts nothing, like a zero row count.
    if (pd.nSubImages == 0 || pd.nImageCategories == 0 || pd.users() > 1 || pd.combinedImage.isNull())
        return;
    const int rows = pd.nSubImages;
    const int rowHeight = pd.combinedImage.height() / rows;
    const int columnWidth = pd.combinedImage.width() / pd.nImageCategories;
    const int left = m_category * columnWidth;
    pd.cellSize = QSize(columnWidth, rowHeight);
    const auto cell = [&](int row)
    { return pd.combinedImage.copy(left, row * rowHeight, columnWidth, rowHeight); };

    pd.offPicture = createPixmap(cell(0));
    pd.onPicture = createPixmap(cell(1));
    // Without a tracking row the pressed look is the on look, which imagesSwapped moves to the
    // other picture.
    if (rows < 3)
        pd.trackingPicture = pd.imagesSwapped ? pd.offPicture : pd.onPicture;
    else
        pd.trackingPicture = cell(2);
    pd.disabledPicture = pd.offPicture;
    // The disabled look is the last row. With 3 rows and hasDisableImage, row 2 serves as both the
    // tracking and the disabled picture.
    if (pd.hasDisableImage || rows == 4)
        pd.disabledPicture = cell(rows - 1);
    // With one category the strip is no longer needed once cut, and later calls stop at the null
    // check above with the pictures kept. With more, it stays so that setCurrentImage can cut
    // another column.
    if (pd.nImageCategories < 2)
        pd.combinedImage = QPixmap();
}

QPixmap COnOffButton::staticPixmap() const
{
    const COnOffButton_PD& pd = *m_pd;
    // The order of the tests is the order of precedence: disabled, blinking, a button without a
    // lasting state, pressed, then checked or not.
    if (!isEnabled() && !pd.disabledPicture.isNull())
        return pd.disabledPicture;
    const QPixmap& shownOn = pd.imagesSwapped ? pd.offPicture : pd.onPicture;
    const QPixmap& shownOff = pd.imagesSwapped ? pd.onPicture : pd.offPicture;
    if (blinkingMode() && !m_pressed)
    {
        bool blinkOn = false;
        if (m_memAPI)
            m_memAPI->MAPI_blinkingTimer(&blinkOn, nullptr);
        return blinkOn ? shownOn : shownOff;
    }
    if (!isCheckable())
        return m_pressed ? shownOn : shownOff;
    if (m_pressed && pd.useTrackingImage)
        return pd.trackingPicture;
    return isChecked() ? shownOn : shownOff;
}

bool COnOffButton::blinkingMode() const
{
    return false;
}

void COnOffButton::showPicture(const QPixmap& picture)
{
    // Bypasses staticPixmap for the length of a drag; the next updateErasePixmap replaces the
    // picture with the one for the real state.
    m_buffer = picture;
    setDoubleBufferUpdate(false);
}

// Double buffer
// ----------------------------------------------------------------------------------------------

void COnOffButton::polish()
{
    COnOffButton_PD& pd = *m_pd;
    // Only buttons with a single category can share: the cut pictures lie in m_pd, while the
    // chosen column belongs to each button.
    if (pd.users() == 0 && !pd.cacheKey().isEmpty() && pd.nImageCategories == 1)
    {
        for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        {
            auto* cache = dynamic_cast<TCacheServer*>(ancestor);
            if (!cache)
                continue;
            if (auto shared = std::dynamic_pointer_cast<COnOffButton_PD>(cache->file(m_pd)))
            {
                // The shared block replaces the whole of m_pd, settings such as the clip value
                // included, and a setter called afterwards changes it for every button that holds
                // it.
                m_pd = shared;
                m_fromCache = true;
                reloadImage();
                updateErasePixmap();
                return;
            }
            // Only the nearest cache server among the ancestors is asked.
            break;
        }
    }
    if (!m_fromCache)
        m_pd->clearCacheKey();
    reloadImage();
    updateErasePixmap();
}

void COnOffButton::repaintScreenPrimitive(QPainter& painter)
{
    painter.drawPixmap(0, 0, staticPixmap());
}

void COnOffButton::updateErasePixmap()
{
    if (m_pd->hasDisableImage || isEnabled())
    {
        m_buffer = staticPixmap();
    }
    else
    {
        // Before a strip has been cut the picture is null, and a painter cannot open on it; the
        // buffer then becomes null as well.
        const QPixmap shown = staticPixmap();
        QPixmap picture(shown.size());
        if (!picture.isNull())
        {
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            repaintScreenPrimitive(painter);
        }
        m_buffer = picture;
    }
    setDoubleBufferUpdate(false);
}

void COnOffButton::updateErasePixmapSlot()
{
    updateErasePixmap();
}

// Does not call QPushButton, which would draw its own frame and label; the look comes from
// m_buffer.
void COnOffButton::paintEvent(QPaintEvent*) {}

void COnOffButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
    {
        // The buffer has to change first, because repaint() paints at once.
        updateErasePixmap();
        repaint();
    }
    QPushButton::changeEvent(event);
}

// Mouse
// --------------------------------------------------------------------------------------------------------

QRect COnOffButton::getMouseJudgeRect() const
{
    // When the cell differs in size from the widget, only the picture's area counts. A cell of 20
    // by 12 at (5, 4) covers x 5 .. 24 and y 4 .. 15; correctedPosition takes (1, 3) off first, so
    // the pointer hits it from (6, 7) to (25, 18).
    if (isUseMacOffset())
        return QRect(widgetPicDrawPoint(), m_pd->cellSize);
    return rect();
}

bool COnOffButton::isUseMacOffset() const
{
    return m_pd->cellSize.isValid() && !m_pd->cellSize.isEmpty() && m_pd->cellSize != size();
}

QPoint COnOffButton::correctedPosition(const QPoint& pos) const
{
    return isUseMacOffset() ? pos - QPoint(1, 3) : pos;
}

bool COnOffButton::hitButton(const QPoint& pos) const
{
    if (!QPushButton::hitButton(pos))
        return false;
    // A selector button that is already on refuses the click: it has no off state of its own and
    // changes only when the value does.
    if (boolClipValue() != 0 && !hasOffState() && m_memAPI && (m_selection || memAPIReady()))
        return currentValue() != onValue();
    return true;
}

void COnOffButton::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = correctedPosition(event->position().toPoint());
    if (!getMouseJudgeRect().contains(pos))
    {
        event->ignore();
        return;
    }
    QMouseEvent corrected = movedEvent(*event, pos);
    if (event->button() == Qt::LeftButton)
    {
        // m_pressed stays set until clickDelayDone, so another press within the delay is dropped
        // too.
        if (disabledUI() || m_pressed)
            return;
        m_pressed = true;
        if (pushTriggered())
        {
            // The button toggles on the press: the press is followed at once by its release.
            m_pressed = false;
            updateErasePixmap();
            update();
            QPushButton::mousePressEvent(&corrected);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), event->scenePosition(),
                                event->globalPosition(), Qt::LeftButton, Qt::NoButton, event->modifiers());
            // Qt's button is up again after this, so the real release that follows does not click
            // a second time.
            QPushButton::mouseReleaseEvent(&release);
        }
        else
        {
            QPushButton::mousePressEvent(&corrected);
            updateErasePixmap();
            update();
        }
        // Qt marked the copy, so its answer is carried back to the event that the caller looks at.
        event->setAccepted(corrected.isAccepted());
        return;
    }
    // Another mouse button pressed while the left one is held ends the pressed look.
    if (m_pressed)
    {
        if (nSubImages() == 2)
        {
            showPicture(imagesSwapped() ? m_pd->onPicture : m_pd->offPicture);
            update();
        }
        m_pressed = false;
    }
}

void COnOffButton::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = correctedPosition(event->position().toPoint());
    if (m_pressed && onStateTrigger() != buttonPush && offStateTrigger() != buttonPush && nSubImages() == 2)
    {
        const bool inside = getMouseJudgeRect().contains(pos);
        // Inside the picture this shows the on look, outside it the off look; with imagesSwapped
        // the two pictures change roles.
        showPicture(inside != imagesSwapped() ? m_pd->onPicture : m_pd->offPicture);
        update();
    }
    QMouseEvent corrected = movedEvent(*event, pos);
    QPushButton::mouseMoveEvent(&corrected);
}

void COnOffButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = correctedPosition(event->position().toPoint());
    if (!getMouseJudgeRect().contains(pos))
    {
        // Released away from the picture: no click. Qt's own pressed state ends too, and the look shows the
        // state again rather than what the drag last showed.
        m_pressed = false;
        setDown(false);
        updateErasePixmap();
        update();
        return;
    }
    // With no tracking picture to hold there is nothing to delay, and the pressed state ends at
    // once.
    if (disabledUI() || m_pd->trackingPicture.isNull())
    {
        m_pressed = false;
    }
    else if (pushTriggered())
    {
        m_pressed = false;
        updateErasePixmap();
        update();
    }
    else
    {
        // The tracking picture stays for a moment after the click.
        NS_Widgets::CWidgetTimer* delay = NS_Widgets::timerSource().create(this);
        connect(delay, &NS_Widgets::CWidgetTimer::timeout, this, &COnOffButton::clickDelayDone);
        // Each release makes its own timer, which goes once it has fired; deleteLater lets the
        // timeout signal finish first.
        connect(delay, &NS_Widgets::CWidgetTimer::timeout, delay, &QObject::deleteLater);
        delay->start(kClickDelayMs);
    }
    QMouseEvent corrected = movedEvent(*event, pos);
    // On the delayed path m_pressed is still set while this toggles the button, so the rebuild in
    // handleStateChanged picks the tracking picture if that is in use.
    QPushButton::mouseReleaseEvent(&corrected);
    event->setAccepted(corrected.isAccepted());
    updateErasePixmap();
}

void COnOffButton::clickDelayDone()
{
    // Cleared before the rebuild, since staticPixmap would otherwise pick the pressed look again.
    m_pressed = false;
    updateErasePixmap();
    update();
}

void COnOffButton::enterEvent(QEnterEvent* event)
{
    showInformation();
    QPushButton::enterEvent(event);
}

void COnOffButton::leaveEvent(QEvent* event)
{
    hideInformation();
    QPushButton::leaveEvent(event);
}
