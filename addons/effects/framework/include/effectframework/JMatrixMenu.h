#pragma once
// Matrix menus: a control for an itemized parameter that shows the current item and lets the user pick
// another from a pop-up laid out in columns. The control (JMatrixMenu) keeps its items in a back end
// (JMatrixMenuImp) that the editor wrapper makes and that owns the pop-up; a back end that opens none (this
// system's, and the one a control falls back to when the wrapper gives none) answers false to TakeFocus and
// LooseFocus, so the menu only shows the item of its value. The items are rebuilt from the parameter's item
// names whenever the storage is set or the parameter changes, and the current item and its check mark
// follow every value. JDrawMatrixMenu draws the item's text on a background, JAnimMatrixMenu a frame of a
// strip. Names are at most 255 characters. GUI thread only.

#include <vector>

#include "effectframework/JControl.h"
#include "effectframework/JDrawMixins.h"

class JMatrixMenu;

class JMatrixMenuImp
{
public:
    struct KVP_MatrixMenu_ItemInfo
    {
        char name[256] = {};
        bool checked = false;
        bool enabled = true;
    };

    JMatrixMenuImp() = default;
    virtual ~JMatrixMenuImp() = default;
    JMatrixMenuImp(const JMatrixMenuImp&) = delete;
    JMatrixMenuImp& operator=(const JMatrixMenuImp&) = delete;

    virtual void SetMatrixMenu(JMatrixMenu* menu);
    // Appends.
    virtual bool AddItem(const char* name);
    // Inserts before the item at a valid index, else appends; unchecked and enabled.
    virtual bool AddItem(long index, const char* name);
    virtual bool RemoveItem(long index);
    virtual bool RemoveAllItems();
    virtual void ReserveItemBuffer(long n);
    virtual long GetNumItems();
    // An index that is not valid stores -1; items added or removed later do not move it.
    virtual void SetCurrentIndex(long index);
    virtual long GetCurrentIndex();
    virtual void SetItemsPerColumn(long n);
    virtual long GetItemsPerColumn();
    // Where the pop-up opens: 1 .. 6 a corner or edge middle of the mouse area, any other the press point.
    virtual void SetLocation(long location);
    virtual long GetLocation();
    virtual bool SetCurrentItemName(const char* name);
    // At most len characters and a terminator at position len; false (nothing written) for no current item.
    virtual bool GetCurrentItemName(char* text, long len);
    virtual bool SetItemName(long index, const char* name);
    virtual bool GetItemName(long index, char* text, long len);
    virtual void CheckItem(long index, bool checked);
    virtual void CheckAllItems(bool checked);
    // Only item index stays checked (none for an index that is not valid).
    virtual void CheckItemAlone(long index);
    virtual bool IsCheckItem(long index);
    virtual void EnableItem(long index, bool enabled);
    virtual void EnableAllItems(bool enabled);
    virtual bool IsEnableItem(long index);
    // Opens the pop-up for a press; true when it takes the focus.
    virtual bool TakeFocus(JEvent* event, const JPoint& point, long buttons, long modifiers,
                           unsigned long time) = 0;
    // Closes the pop-up; accepted tells whether the pick stands.
    virtual bool LooseFocus(bool accepted) = 0;
    // Where the pop-up opens, in the editor's coordinates.
    virtual JPoint& GetMenuPoint(const JPoint& p, JPoint& out);

protected:
    bool Valid(long index);

    JMatrixMenu* matrixMenu = nullptr;
    long currentIndex = -1;
    long itemsPerColumn = 0;
    long location = 4;
    std::vector<KVP_MatrixMenu_ItemInfo> items;
};

class JMatrixMenu : public JControl
{
public:
    // Takes its back end from the editor's wrapper.
    JMatrixMenu(JGuiEditor* editor, const JRect& frame, long tag);
    ~JMatrixMenu() override;
    static JMatrixMenu* Create(JGuiEditor* editor, const JRect& frame, long tag, long itemsPerColumn,
                               long location);

    // The back end's pop-up.
    bool TakeFocus(JEvent* event, const JPoint& point, long buttons, long modifiers,
                   unsigned long time) override;
    // An accepted pick broadcasts the centre value of the back end's current item.
    bool LooseFocus(bool accepted) override;
    // Rebuilds the items from the parameter's item names, then reads range and value.
    void UpdateParameterInfo(long index) override;
    // Selects and checks the item of the value, also when the value is unchanged.
    void SetValue(float v) override;

    virtual bool AddItem(const char* name);
    virtual bool AddItem(long index, const char* name);
    virtual bool RemoveItem(long index);
    virtual bool RemoveAllItems();
    virtual long GetNumItems();
    virtual void SetCurrentIndex(long index);
    virtual long GetCurrentIndex();
    virtual void SetItemsPerColumn(long n);
    virtual long GetItemsPerColumn();
    virtual void SetLocation(long location);
    virtual long GetLocation();
    virtual bool SetCurrentItemName(const char* name);
    virtual bool GetCurrentItemName(char* text, long len);
    virtual bool SetItemName(long index, const char* name);
    virtual bool GetItemName(long index, char* text, long len);
    virtual void CheckItem(long index, bool checked);
    virtual void CheckAllItems(bool checked);
    virtual void CheckItemAlone(long index);
    virtual bool IsCheckItem(long index);
    virtual void EnableItem(long index, bool enabled);
    virtual void EnableAllItems(bool enabled);
    virtual bool IsEnableItem(long index);

    JMatrixMenuImp* GetMatrixMenuImp() { return imp; }

private:
    JMatrixMenuImp* imp;
};

class JDrawMatrixMenu : public JMatrixMenu, public JDrawBack, public JDrawText
{
public:
    JDrawMatrixMenu(JGuiEditor* editor, const JRect& frame, long tag);
    ~JDrawMatrixMenu() override;
    static JDrawMatrixMenu* Create(JGuiEditor* editor, const JRect& frame, long tag, const JColor& textColor,
                                   const JColor& backColor, long textFlags, long font1, long font2,
                                   long itemsPerColumn, long location);
    void Draw(JCanvas* canvas, unsigned long time) override;
    void DisableDraw(JCanvas* canvas, unsigned long time) override;
    // The parameter's display text of the value when the tag lies in the storage, else the current item's
    // name.
    virtual void GetDrawItemName(char* text, long len);
};

class JAnimMatrixMenu : public JMatrixMenu, public JDrawBack, public JDrawAnim
{
public:
    JAnimMatrixMenu(JGuiEditor* editor, const JRect& frame, long tag);
    ~JAnimMatrixMenu() override;
    static JAnimMatrixMenu* Create(JGuiEditor* editor, const JRect& frame, long tag, JBitmap* bitmap,
                                   long frameCount, long frameHeight, const JPoint& offset,
                                   long itemsPerColumn, long location);
    // The frame of the current item (frame 0 for none).
    void Draw(JCanvas* canvas, unsigned long time) override;
    void DisableDraw(JCanvas* canvas, unsigned long time) override;
};
