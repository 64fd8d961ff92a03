/*
 * Provides a menu control whose items live in a back end, JMatrixMenuImp, made by the wrapper or,
 * failing that, by a plain version without a pop-up. JMatrixMenu forwards item calls to it and
 * ties it to a parameter: UpdateParameterInfo loads the item names, SetValue turns a normalized
 * value into an index, and LooseFocus turns the chosen index back into a value and broadcasts it.
 * The imp is set in the constructor and is not null afterwards, so the forwarding calls do not
 * test it. The two subclasses add the drawing, one as text and one as a bitmap frame.
 */
#include "effectframework/JMatrixMenu.h"

#include "KvpMath.h"
#include "effectframework/JGuiEditor.h"

namespace jmatrixmenu_detail
{

// One less than the 256-byte name buffers it is used with, so the last byte, zeroed at
// declaration, lies beyond the stated length.
constexpr long kNameLen = 255;

// The back end of a menu whose wrapper has none: the items without a pop-up.
class PlainMatrixMenuImp : public JMatrixMenuImp
{
public:
    // Refusing the focus means no pop-up opens; the menu still keeps its items and current index.
    bool TakeFocus(JEvent*, const JPoint&, long, long, unsigned long) override { return false; }
    bool LooseFocus(bool) override { return false; }
};

} // namespace jmatrixmenu_detail

void JMatrixMenuImp::SetMatrixMenu(JMatrixMenu* menu)
{
    matrixMenu = menu;
}

bool JMatrixMenuImp::Valid(long index)
{
    // Guards the indexed accesses in this class; -1, used for no selection, fails here as well.
    return index >= 0 && index < GetNumItems();
}

bool JMatrixMenuImp::AddItem(const char* name)
{
    // The item count is one past the last valid index, so the other overload takes its append
    // branch.
    return AddItem(GetNumItems(), name);
}

bool JMatrixMenuImp::AddItem(long index, const char* name)
{
    KVP_MatrixMenu_ItemInfo item;
    KVP_CopyText(item.name, sizeof item.name, name);
    // An index outside the list appends instead of failing. With three items, index 1 inserts
    // before the old item 1, while 3, 9 or -1 add at the end.
    if (Valid(index))
        items.insert(items.begin() + index, item);
    else
        items.push_back(item);
    return true;
}

bool JMatrixMenuImp::RemoveItem(long index)
{
    if (!Valid(index))
        return false;
    items.erase(items.begin() + index);
    return true;
}

bool JMatrixMenuImp::RemoveAllItems()
{
    items.clear();
    return true;
}

void JMatrixMenuImp::ReserveItemBuffer(long n)
{
    // n counts items still to come, not the total: 4 present and n of 10 reserves 14. Zero and
    // negative numbers are skipped, as the cast would turn a negative one into a huge size.
    if (n > 0)
        items.reserve(items.size() + static_cast<std::size_t>(n));
}

long JMatrixMenuImp::GetNumItems()
{
    return static_cast<long>(items.size());
}

void JMatrixMenuImp::SetCurrentIndex(long index)
{
    // An index with no item becomes -1, so items have to be added before one can be selected.
    currentIndex = Valid(index) ? index : -1;
}

long JMatrixMenuImp::GetCurrentIndex()
{
    return currentIndex;
}

void JMatrixMenuImp::SetItemsPerColumn(long n)
{
    itemsPerColumn = n;
}

long JMatrixMenuImp::GetItemsPerColumn()
{
    return itemsPerColumn;
}

void JMatrixMenuImp::SetLocation(long l)
{
    location = l;
}

long JMatrixMenuImp::GetLocation()
{
    return location;
}

bool JMatrixMenuImp::SetCurrentItemName(const char* name)
{
    // currentIndex can be -1, or past the end after removals; SetItemName checks it again and
    // returns false then.
    return SetItemName(currentIndex, name);
}

bool JMatrixMenuImp::GetCurrentItemName(char* text, long len)
{
    return GetItemName(currentIndex, text, len);
}

bool JMatrixMenuImp::SetItemName(long index, const char* name)
{
    if (!Valid(index))
        return false;
    // The bound is the size of the name array inside the item, so a longer name is cut to fit;
    // sizeof does not evaluate items[0].
    KVP_CopyText(items[static_cast<std::size_t>(index)].name, sizeof items[0].name, name);
    return true;
}

bool JMatrixMenuImp::GetItemName(long index, char* text, long len)
{
    if (!Valid(index))
        return false;
    KVP_CopyText(text, KVP_TextSize(len), items[static_cast<std::size_t>(index)].name);
    return true;
}

void JMatrixMenuImp::CheckItem(long index, bool checked)
{
    if (Valid(index))
        items[static_cast<std::size_t>(index)].checked = checked;
}

void JMatrixMenuImp::CheckAllItems(bool checked)
{
    for (KVP_MatrixMenu_ItemInfo& item : items)
        item.checked = checked;
}

void JMatrixMenuImp::CheckItemAlone(long index)
{
    // Visits all items, so the earlier check mark goes as the new one is set. An index of -1
    // matches none and leaves the whole menu unchecked.
    for (long j = 0; j < GetNumItems(); ++j)
        CheckItem(j, j == index);
}

bool JMatrixMenuImp::IsCheckItem(long index)
{
    return Valid(index) && items[static_cast<std::size_t>(index)].checked;
}

void JMatrixMenuImp::EnableItem(long index, bool enabled)
{
    if (Valid(index))
        items[static_cast<std::size_t>(index)].enabled = enabled;
}

void JMatrixMenuImp::EnableAllItems(bool enabled)
{
    for (KVP_MatrixMenu_ItemInfo& item : items)
        item.enabled = enabled;
}

bool JMatrixMenuImp::IsEnableItem(long index)
{
    return Valid(index) && items[static_cast<std::size_t>(index)].enabled;
}

JPoint& JMatrixMenuImp::GetMenuPoint(const JPoint& p, JPoint& out)
{
    JPoint e;
    JRect m;
    if (matrixMenu != nullptr)
    {
        matrixMenu->GetEditorOffset(e);
        matrixMenu->GetMouseEnableRect_SuperViewOrigin(m);
    }
    // The given point is used for a location outside 1 to 6; those six choose a corner or the
    // middle of the top or bottom edge of the menu's mouse rectangle.
    JPoint at = p;
    switch (location)
    {
    case 1:
        at = JPoint{m.left, m.top};
        break;
    case 2:
        at = JPoint{m.left, m.bottom};
        break;
    case 3:
        at = JPoint{m.right, m.top};
        break;
    case 4:
        at = JPoint{m.right, m.bottom};
        break;
    case 5:
        at = JPoint{(m.left + m.right) / 2, m.top};
        break;
    case 6:
        at = JPoint{(m.left + m.right) / 2, m.bottom};
        break;
    default:
        break;
    }
    // The editor offset is added in every case. For location 2, a left of 10, a bottom of 40 and
    // an offset of (5, 5) give (15, 45).
    out = JPoint{at.x + e.x, at.y + e.y};
    return out;
}

JMatrixMenu::JMatrixMenu(JGuiEditor* editor, const JRect& frame, long tag) : JControl(editor, frame, tag)
{
    JEditorWrapper* wrapper = editor != nullptr ? editor->GetEditorWrapper() : nullptr;
    imp = wrapper != nullptr ? wrapper->KVP_CreateMatrixMenuImp() : nullptr;
    // Covers both a missing wrapper and one that returns no back end, which is what lets the other
    // methods use imp without a test.
    if (imp == nullptr)
        imp = new jmatrixmenu_detail::PlainMatrixMenuImp;
    // GetMenuPoint needs this link back to find the menu's rectangle and the editor offset.
    imp->SetMatrixMenu(this);
}

JMatrixMenu::~JMatrixMenu()
{
    // The menu owns the back end, whether the wrapper made it or the constructor did.
    delete imp;
}

JMatrixMenu* JMatrixMenu::Create(JGuiEditor* editor, const JRect& frame, long tag, long itemsPerColumn,
                                 long location)
{
    // The caller receives a bare pointer; adding the menu to an editor with AddControl puts it on
    // the pane list, which then destroys it.
    auto* menu = new JMatrixMenu(editor, frame, tag);
    menu->SetItemsPerColumn(itemsPerColumn);
    menu->SetLocation(location);
    return menu;
}

bool JMatrixMenu::TakeFocus(JEvent* event, const JPoint& point, long buttons, long modifiers,
                            unsigned long time)
{
    return imp->TakeFocus(event, point, buttons, modifiers, time);
}

bool JMatrixMenu::LooseFocus(bool accepted)
{
    // The back end goes first, as it may settle the current index while closing; the index is read
    // only after that.
    const bool answer = imp->LooseFocus(accepted);
    // Only an accepted choice is broadcast, so a cancelled menu leaves the parameter alone. The
    // value sent is the centre of the item's span, away from its edges, so that SetValue finds the
    // same item again.
    if (accepted)
        BroadcastValueChanged(
            GetTag(), kvp_math::ItemCentre(static_cast<double>(imp->GetCurrentIndex()), GetResolution()));
    return answer;
}

void JMatrixMenu::UpdateParameterInfo(long index)
{
    const long tag = GetTag();
    // An index of -1 means all parameters. A menu whose tag is not in the storage skips this block
    // and keeps the items that were added by hand.
    if (storage != nullptr && (index == -1 || index == tag) && TagInStorage())
    {
        const long n = storage->GetNumItems(tag);
        // The list is rebuilt from nothing, so check marks and enabled states set on the old items
        // are lost.
        imp->RemoveAllItems();
        imp->ReserveItemBuffer(n);
        for (long i = 0; i < n; ++i)
        {
            char name[256] = {};
            storage->GetItemName(tag, i, name, jmatrixmenu_detail::kNameLen);
            imp->AddItem(name);
        }
    }
    JControl::UpdateParameterInfo(index);
}

void JMatrixMenu::SetValue(float v)
{
    JControl::SetValue(v);
    const long i = kvp_math::ItemIndex(v, GetResolution());
    // The current index and the check mark are set together, so the item ticked in the pop-up is
    // the one the value stands for.
    imp->SetCurrentIndex(i);
    imp->CheckItemAlone(i);
}

bool JMatrixMenu::AddItem(const char* name)
{
    return imp->AddItem(name);
}

bool JMatrixMenu::AddItem(long index, const char* name)
{
    return imp->AddItem(index, name);
}

bool JMatrixMenu::RemoveItem(long index)
{
    return imp->RemoveItem(index);
}

bool JMatrixMenu::RemoveAllItems()
{
    return imp->RemoveAllItems();
}

long JMatrixMenu::GetNumItems()
{
    return imp->GetNumItems();
}

void JMatrixMenu::SetCurrentIndex(long index)
{
    // Moves the index alone: the control's value and the check marks stay as they are, and nothing
    // is broadcast. SetValue is the call that keeps them together.
    imp->SetCurrentIndex(index);
}

long JMatrixMenu::GetCurrentIndex()
{
    return imp->GetCurrentIndex();
}

void JMatrixMenu::SetItemsPerColumn(long n)
{
    imp->SetItemsPerColumn(n);
}

long JMatrixMenu::GetItemsPerColumn()
{
    return imp->GetItemsPerColumn();
}

void JMatrixMenu::SetLocation(long location)
{
    imp->SetLocation(location);
}

long JMatrixMenu::GetLocation()
{
    return imp->GetLocation();
}

bool JMatrixMenu::SetCurrentItemName(const char* name)
{
    return imp->SetCurrentItemName(name);
}

bool JMatrixMenu::GetCurrentItemName(char* text, long len)
{
    return imp->GetCurrentItemName(text, len);
}

bool JMatrixMenu::SetItemName(long index, const char* name)
{
    return imp->SetItemName(index, name);
}

bool JMatrixMenu::GetItemName(long index, char* text, long len)
{
    return imp->GetItemName(index, text, len);
}

void JMatrixMenu::CheckItem(long index, bool checked)
{
    imp->CheckItem(index, checked);
}

void JMatrixMenu::CheckAllItems(bool checked)
{
    imp->CheckAllItems(checked);
}

void JMatrixMenu::CheckItemAlone(long index)
{
    imp->CheckItemAlone(index);
}

bool JMatrixMenu::IsCheckItem(long index)
{
    return imp->IsCheckItem(index);
}

void JMatrixMenu::EnableItem(long index, bool enabled)
{
    imp->EnableItem(index, enabled);
}

void JMatrixMenu::EnableAllItems(bool enabled)
{
    imp->EnableAllItems(enabled);
}

bool JMatrixMenu::IsEnableItem(long index)
{
    return imp->IsEnableItem(index);
}

JDrawMatrixMenu::JDrawMatrixMenu(JGuiEditor* editor, const JRect& frame, long tag)
    : JMatrixMenu(editor, frame, tag)
{
}

JDrawMatrixMenu::~JDrawMatrixMenu() = default;

JDrawMatrixMenu* JDrawMatrixMenu::Create(JGuiEditor* editor, const JRect& frame, long tag,
                                         const JColor& textColor, const JColor& backColor, long textFlags,
                                         long font1, long font2, long itemsPerColumn, long location)
{
    auto* menu = new JDrawMatrixMenu(editor, frame, tag);
    menu->SetItemsPerColumn(itemsPerColumn);
    menu->SetLocation(location);
    menu->SetTextInfo(textColor, textFlags, font1, font2);
    menu->SetBackColor(backColor);
    return menu;
}

void JDrawMatrixMenu::GetDrawItemName(char* text, long len)
{
    // With a parameter behind the menu, the text is made from the value itself; otherwise it is
    // the name of the current item.
    if (TagInStorage())
        NormalizedToDisplay(GetValue(), text, len);
    else
        GetCurrentItemName(text, len);
}

void JDrawMatrixMenu::Draw(JCanvas* canvas, unsigned long time)
{
    // Zeroed because GetCurrentItemName writes nothing when no item is current; the text is then
    // empty instead of random bytes.
    char name[256] = {};
    GetDrawItemName(name, jmatrixmenu_detail::kNameLen);
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    // The background goes first, as the text is painted over it.
    Draw_DrawBack(canvas, time, r);
    Draw_DrawText(canvas, time, r, name);
}

void JDrawMatrixMenu::DisableDraw(JCanvas* canvas, unsigned long time)
{
    char name[256] = {};
    GetDrawItemName(name, jmatrixmenu_detail::kNameLen);
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    // The same order and text as in Draw, but through the disabled variants, so a change to one
    // method usually belongs in both.
    DisableDraw_DrawBack(canvas, time, r);
    DisableDraw_DrawText(canvas, time, r, name);
}

JAnimMatrixMenu::JAnimMatrixMenu(JGuiEditor* editor, const JRect& frame, long tag)
    : JMatrixMenu(editor, frame, tag)
{
}

JAnimMatrixMenu::~JAnimMatrixMenu() = default;

JAnimMatrixMenu* JAnimMatrixMenu::Create(JGuiEditor* editor, const JRect& frame, long tag, JBitmap* bitmap,
                                         long frameCount, long frameHeight, const JPoint& offset,
                                         long itemsPerColumn, long location)
{
    auto* menu = new JAnimMatrixMenu(editor, frame, tag);
    menu->SetItemsPerColumn(itemsPerColumn);
    menu->SetLocation(location);
    menu->SetAnimBitmap(bitmap, frameCount, frameHeight, offset);
    return menu;
}

void JAnimMatrixMenu::Draw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    Draw_DrawBack(canvas, time, r);
    // The item index serves as the frame number, so the bitmap's frames have to follow the order
    // of the items. It is -1 while nothing is selected.
    Draw_DrawAnim(canvas, time, r, GetCurrentIndex());
}

void JAnimMatrixMenu::DisableDraw(JCanvas* canvas, unsigned long time)
{
    JRect r;
    GetCanvasEnableRect_SuperViewOrigin(r);
    DisableDraw_DrawBack(canvas, time, r);
    // Uses the same index as Draw, so a disabled menu still shows which item is current.
    DisableDraw_DrawAnim(canvas, time, r, GetCurrentIndex());
}
