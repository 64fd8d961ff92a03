/*
 * Builds an editor from two pages, main and about, each a buffered view with a background picture
 * and the controls added to it. A page comes into being when its background is first set, and this
 * has to happen before controls are added, since they go straight to the page's view. Later
 * background calls only exchange the bitmap. JOldHoverGuiEditor makes its pages from two-layer
 * views and directs each addition to the lower or upper layer. Properties that the base editor
 * does not take are passed on as commands.
 */
#include "effectframework/JOldGuiEditor.h"

#include "effectframework/JCanvas.h"
#include "effectframework/JOffscreenView.h"
#include "effectframework/JSlider.h"

namespace joldguieditor_detail
{

// The effect's commands travel as editor properties above every property number of the effect.
inline constexpr long kCommandBase = 10000;
// The tag of a background picture: no parameter.
inline constexpr long kNoTag = -2;

// Keeps the top-left corner and moves the other two edges. Null is allowed because a page may not
// have been built when the editor is resized.
void Resize(JPane* pane, long width, long height)
{
    if (pane == nullptr)
        return;
    JRect r;
    pane->GetSize(r);
    pane->SetSize(JRect{r.left, r.top, r.left + width, r.top + height});
}

} // namespace joldguieditor_detail

JOldGuiEditor::JOldGuiEditor(JEditorWrapper* wrapper) : JGuiEditor(wrapper) {}

JOldGuiEditor::~JOldGuiEditor() = default;

void JOldGuiEditor::SetSize(long width, long height)
{
    JGuiEditor::SetSize(width, height);
    joldguieditor_detail::Resize(mainView, width, height);
    joldguieditor_detail::Resize(mainBackground, width, height);
    joldguieditor_detail::Resize(aboutView, width, height);
    joldguieditor_detail::Resize(aboutBackground, width, height);
}

void JOldGuiEditor::DoOpen(const JPoint& point)
{
    JGuiEditor::DoOpen(point);
}

// The pointers are cleared after the base has closed, so the next background call finds no page
// and builds a new one.
void JOldGuiEditor::DoClose()
{
    JGuiEditor::DoClose();
    mainView = nullptr;
    mainBackground = nullptr;
    aboutView = nullptr;
    aboutBackground = nullptr;
}

// Property 10005 becomes command 5. Every property the base refuses gets here, so an id below the
// base arrives as a negative command, and DoCommand must ignore numbers it does not know. The
// result is the base's answer alone: it stays false even if DoCommand acted.
bool JOldGuiEditor::SetEditorProperty(long id, const void* data)
{
    const bool taken = JGuiEditor::SetEditorProperty(id, data);
    if (!taken)
        DoCommand(id - joldguieditor_detail::kCommandBase, data);
    return taken;
}

void JOldGuiEditor::AddVuMeter(JControl* meter)
{
    JGuiEditor::AddVuMeter(meter);
}

void JOldGuiEditor::AddVuMeter(JView* view, JControl* meter)
{
    JGuiEditor::AddVuMeter(view, meter);
}

// A null bitmap gives an empty rectangle, so a page can still be built without its picture.
JRect JOldGuiEditor::BitmapRect(JBitmap* bitmap)
{
    if (bitmap == nullptr)
        return kKVP_Rect0000;
    return JRect{0, 0, bitmap->GetWidth(), bitmap->GetHeight()};
}

// The two references let one body fill either page's members. The picture is added before any
// other control of the page, so that the controls come to lie over it.
void JOldGuiEditor::BuildPage(Page page, JBitmap* bitmap, JView* view)
{
    JView*& pageView = page == Page::Main ? mainView : aboutView;
    JBitmapPicture*& picture = page == Page::Main ? mainBackground : aboutBackground;
    JRect frame;
    view->GetSize(frame);
    // Must be set before the picture is added below, because AddEditorControl and
    // AddAboutEditorControl take their target from this member.
    pageView = view;
    picture = new JBitmapPicture(this, frame, joldguieditor_detail::kNoTag);
    picture->SetBackBitmap(bitmap, kKVP_Point00);
    // The same bitmap serves both states, so a disabled page looks unchanged until a separate
    // bitmap is set for it.
    picture->SetDisableBackBitmap(bitmap, kKVP_Point00);
    AddView(view);
    if (page == Page::Main)
        AddEditorControl(picture);
    else
        AddAboutEditorControl(picture);
    WantUpdate(true);
}

void JOldGuiEditor::MakeBackground(long id)
{
    JBitmap* bitmap = GetBitmap(id);
    BuildPage(Page::Main, bitmap, new JOffscreenView(this, BitmapRect(bitmap)));
}

void JOldGuiEditor::MakeAboutBackground(long id)
{
    JBitmap* bitmap = GetBitmap(id);
    BuildPage(Page::About, bitmap, new JOffscreenView(this, BitmapRect(bitmap)));
}

// Without a page this builds one, and the disabled flag then plays no part because BuildPage sets
// both bitmaps. With a page, only the picture changes and takes the new bitmap's size; the view
// and the controls on it stay.
void JOldGuiEditor::ChangeBackground(Page page, long id, bool disabled)
{
    JView* view = page == Page::Main ? mainView : aboutView;
    JBitmapPicture* picture = page == Page::Main ? mainBackground : aboutBackground;
    if (view == nullptr || picture == nullptr)
    {
        if (page == Page::Main)
            MakeBackground(id);
        else
            MakeAboutBackground(id);
        return;
    }
    JBitmap* bitmap = GetBitmap(id);
    picture->SetSize(BitmapRect(bitmap));
    if (disabled)
        picture->SetDisableBackBitmap(bitmap, kKVP_Point00);
    else
        picture->SetBackBitmap(bitmap, kKVP_Point00);
    picture->WantUpdate(true);
    WantUpdate(true);
}

void JOldGuiEditor::SetBackground(long id)
{
    ChangeBackground(Page::Main, id, false);
}

void JOldGuiEditor::SetDisableBackground(long id)
{
    ChangeBackground(Page::Main, id, true);
}

void JOldGuiEditor::SetAboutBackground(long id)
{
    ChangeBackground(Page::About, id, false);
}

void JOldGuiEditor::SetDisableAboutBackground(long id)
{
    ChangeBackground(Page::About, id, true);
}

// Either page may not exist yet. Hiding a pane does not mark what lies behind it, so the whole
// editor is asked to redraw.
void JOldGuiEditor::ShowMain()
{
    if (mainView != nullptr)
        mainView->Show();
    if (aboutView != nullptr)
        aboutView->Hide();
    WantUpdate(true);
}

void JOldGuiEditor::ShowAbout()
{
    if (mainView != nullptr)
        mainView->Hide();
    if (aboutView != nullptr)
        aboutView->Show();
    WantUpdate(true);
}

// The main page must exist by now. The control is handed back so that creation and adding fit in
// one expression.
JControl* JOldGuiEditor::AddEditorControl(JControl* control)
{
    AddControl(mainView, control);
    return control;
}

JView* JOldGuiEditor::AddEditorView(JView* view)
{
    AddView(mainView, view);
    return view;
}

// The tag carries the channel number and is set before the meter is registered.
JControl* JOldGuiEditor::AddVuMeter(JControl* meter, long channel)
{
    if (meter == nullptr)
        return nullptr;
    meter->SetTag(channel);
    JGuiEditor::AddVuMeter(mainView, meter);
    return meter;
}

JControl* JOldGuiEditor::AddAboutEditorControl(JControl* control)
{
    AddControl(aboutView, control);
    return control;
}

JView* JOldGuiEditor::AddAboutEditorView(JView* view)
{
    AddView(aboutView, view);
    return view;
}

JControl* JOldGuiEditor::AddAboutVuMeter(JControl* meter, long channel)
{
    if (meter == nullptr)
        return nullptr;
    meter->SetTag(channel);
    JGuiEditor::AddVuMeter(aboutView, meter);
    return meter;
}

// Does nothing here; derived editors override it to receive the effect's commands.
void JOldGuiEditor::DoCommand(long, const void*) {}

// JOldHoverGuiEditor ---------------------------------------------------------------------------------------

JOldHoverGuiEditor::JOldHoverGuiEditor(JEditorWrapper* wrapper) : JOldGuiEditor(wrapper) {}

JOldHoverGuiEditor::~JOldHoverGuiEditor() = default;

// Picks the layer of a two-layer page. A page of another kind, or null, is returned as it is, so
// both layers then mean the page itself.
JView* JOldHoverGuiEditor::Layer(JView* page, bool upper)
{
    auto* hover = dynamic_cast<JHoverView*>(page);
    if (hover == nullptr)
        return page;
    return upper ? hover->GetHoverView() : hover->GetBaseView();
}

// Differs from the base version only in the view type, which is what lets Layer find two layers
// later.
void JOldHoverGuiEditor::MakeBackground(long id)
{
    JBitmap* bitmap = GetBitmap(id);
    BuildPage(Page::Main, bitmap, new JHoverView(this, BitmapRect(bitmap)));
}

void JOldHoverGuiEditor::MakeAboutBackground(long id)
{
    JBitmap* bitmap = GetBitmap(id);
    BuildPage(Page::About, bitmap, new JHoverView(this, BitmapRect(bitmap)));
}

// Ordinary controls go to the lower layer, whose picture JHoverView keeps between updates.
JControl* JOldHoverGuiEditor::AddEditorControl(JControl* control)
{
    AddControl(Layer(mainView, false), control);
    return control;
}

JView* JOldHoverGuiEditor::AddEditorView(JView* view)
{
    AddView(Layer(mainView, false), view);
    return view;
}

JControl* JOldHoverGuiEditor::AddVuMeter(JControl* meter, long channel)
{
    if (meter == nullptr)
        return nullptr;
    meter->SetTag(channel);
    JGuiEditor::AddVuMeter(Layer(mainView, false), meter);
    return meter;
}

JControl* JOldHoverGuiEditor::AddAboutEditorControl(JControl* control)
{
    AddControl(Layer(aboutView, false), control);
    return control;
}

JView* JOldHoverGuiEditor::AddAboutEditorView(JView* view)
{
    AddView(Layer(aboutView, false), view);
    return view;
}

JControl* JOldHoverGuiEditor::AddAboutVuMeter(JControl* meter, long channel)
{
    if (meter == nullptr)
        return nullptr;
    meter->SetTag(channel);
    JGuiEditor::AddVuMeter(Layer(aboutView, false), meter);
    return meter;
}

// For panes that change often or float over others: JHoverView redraws the upper layer over the
// kept base picture, so the controls beneath need no repainting.
JControl* JOldHoverGuiEditor::AddHoverControl(JControl* control)
{
    AddControl(Layer(mainView, true), control);
    return control;
}

JView* JOldHoverGuiEditor::AddHoverView(JView* view)
{
    AddView(Layer(mainView, true), view);
    return view;
}

JControl* JOldHoverGuiEditor::AddAboutHoverControl(JControl* control)
{
    AddControl(Layer(aboutView, true), control);
    return control;
}

JView* JOldHoverGuiEditor::AddAboutHoverView(JView* view)
{
    AddView(Layer(aboutView, true), view);
    return view;
}
