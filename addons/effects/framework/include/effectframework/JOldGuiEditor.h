#pragma once
// The legacy GUI editors that every modelled effect's panel derives from: a main page and an optional about
// page of the same size, each a view with a full-size background picture as its first pane, and the numbered
// commands an effect sends with DoEditorCommand.
//
// JOldGuiEditor's pages are off-screen views; JOldHoverGuiEditor's are two-layer hover views, whose adding
// operations put panes on the base layer and whose Add...Hover... operations on the upper layer. A derived
// editor builds its pages in its Open hook (MakeBackground, MakeAboutBackground) before it adds controls, and
// sets the editor's size to the background's. The pages and pictures belong to the editor's pane tree; the
// editor keeps plain pointers to them, forgotten by DoClose. The adding operations need the page to exist;
// while it does not, they add the pane to the editor's root view instead. GUI thread only; no lock.

#include "effectframework/JGuiEditor.h"

class JBitmapPicture;

class JOldGuiEditor : public JGuiEditor
{
public:
    explicit JOldGuiEditor(JEditorWrapper* wrapper);
    ~JOldGuiEditor() override;

    // JGuiEditor's, then each page and picture keeps its top-left corner and takes the new width and height.
    void SetSize(long width, long height) override;
    void DoOpen(const JPoint& point) override;
    // JGuiEditor's, then the four pointers are forgotten.
    void DoClose() override;
    // JGuiEditor's first; a property it does not take reaches DoCommand (id - 10000, data). Answers
    // JGuiEditor's answer.
    bool SetEditorProperty(long id, const void* data) override;
    void AddVuMeter(JControl* meter) override;
    void AddVuMeter(JView* view, JControl* meter) override;

    // Builds the page from the bitmap of the resource id: the page view and its background picture (tag -2,
    // the bitmap as normal and disabled background), the page on the root view, the picture as the page's
    // first pane.
    virtual void MakeBackground(long id);
    virtual void MakeAboutBackground(long id);
    // Gives an existing background picture the bitmap (resized to it, at (0, 0)); builds the page when there
    // is none.
    virtual void SetBackground(long id);
    virtual void SetDisableBackground(long id);
    virtual void SetAboutBackground(long id);
    virtual void SetDisableAboutBackground(long id);
    // Shows one page and hides the other, each when present.
    virtual void ShowMain();
    virtual void ShowAbout();
    // Each answers the pane it was given.
    virtual JControl* AddEditorControl(JControl* control);
    virtual JView* AddEditorView(JView* view);
    // The meter's tag becomes the channel; it is added to the page as a meter.
    virtual JControl* AddVuMeter(JControl* meter, long channel);
    virtual JControl* AddAboutEditorControl(JControl* control);
    virtual JView* AddAboutEditorView(JView* view);
    virtual JControl* AddAboutVuMeter(JControl* meter, long channel);
    // A command of the effect; nothing here.
    virtual void DoCommand(long command, const void* data);

    JView* GetMainView() const { return mainView; }
    JBitmapPicture* GetMainBackground() const { return mainBackground; }
    JView* GetAboutView() const { return aboutView; }
    JBitmapPicture* GetAboutBackground() const { return aboutBackground; }

protected:
    // Which page an operation acts on.
    enum class Page
    {
        Main,
        About
    };
    // MakeBackground's steps with the page view already made on the bitmap's rectangle.
    void BuildPage(Page page, JBitmap* bitmap, JView* view);
    // The rectangle (0, 0, width, height) of the bitmap; empty for none.
    static JRect BitmapRect(JBitmap* bitmap);

    JView* mainView = nullptr;
    JBitmapPicture* mainBackground = nullptr;
    JView* aboutView = nullptr;
    JBitmapPicture* aboutBackground = nullptr;

private:
    void ChangeBackground(Page page, long id, bool disabled);
};

class JOldHoverGuiEditor : public JOldGuiEditor
{
public:
    explicit JOldHoverGuiEditor(JEditorWrapper* wrapper);
    ~JOldHoverGuiEditor() override;

    void MakeBackground(long id) override;
    void MakeAboutBackground(long id) override;
    JControl* AddEditorControl(JControl* control) override;
    JView* AddEditorView(JView* view) override;
    JControl* AddVuMeter(JControl* meter, long channel) override;
    JControl* AddAboutEditorControl(JControl* control) override;
    JView* AddAboutEditorView(JView* view) override;
    JControl* AddAboutVuMeter(JControl* meter, long channel) override;
    using JOldGuiEditor::AddVuMeter;

    // The upper layer of the main or the about page.
    virtual JControl* AddHoverControl(JControl* control);
    virtual JView* AddHoverView(JView* view);
    virtual JControl* AddAboutHoverControl(JControl* control);
    virtual JView* AddAboutHoverView(JView* view);

private:
    // The base or the upper layer of a page; the page itself when it is no hover view.
    static JView* Layer(JView* page, bool upper);
};
