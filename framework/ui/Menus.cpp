/*
 * Converts shortcut codes to and from key-and-shift pairs and readable text such as "Ctrl+S", and
 * keeps menus as trees of TMenuItem in which each item owns its children. A TMenu holds a root
 * item that is not itself shown, and whose FMenu points back at the menu; any item finds its menu
 * by climbing parents to that root. Key presses reach an item through TMenu::IsShortCut, which
 * searches the tree depth-first and clicks each ancestor before the item itself. TPopupMenu hands
 * its root to the widget set to show and clicks whatever item comes back.
 */
#include "framework/ui/Menus.h"

#include <algorithm>

#include "framework/core/Consts.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Text.h"
#include "framework/core/TypInfo.h"
#include "framework/ui/Controls.h"
#include "framework/ui/WidgetSet.h"

namespace fw {

// ------------------------------------------------------------------ shortcut codes

namespace {

// Pairs a virtual key with its display name, for the keys that KeyName cannot derive by
// arithmetic.
struct TKeyName {
  std::uint16_t Key;
  const char* Name;
};

// Searched front to back by KeyName; both ShortCutToText and TextToShortCut go through KeyName, so
// a name added here becomes printable and parseable at once.
const TKeyName kKeyNames[] = {
    {VK_BACK, "BkSp"},      {VK_TAB, "Tab"},        {VK_ESCAPE, "Esc"},     {VK_RETURN, "Enter"},
    {VK_SPACE, "Space"},    {VK_PRIOR, "PgUp"},     {VK_NEXT, "PgDn"},      {VK_END, "End"},
    {VK_HOME, "Home"},      {VK_LEFT, "Left"},      {VK_UP, "Up"},          {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},      {VK_INSERT, "Ins"},     {VK_DELETE, "Del"},     {VK_MULTIPLY, "Num *"},
    {VK_ADD, "Num +"},      {VK_SUBTRACT, "Num -"}, {VK_DECIMAL, "Num ."},  {VK_DIVIDE, "Num /"},
};

// Letters and digits name themselves, function keys become "F" plus their offset (VK_F1 + 4 gives
// "F5"), and numeric-pad digits become "Num 3"; any key not covered returns empty, which callers
// read as "no name".
std::string KeyName(std::uint16_t key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
  if (key >= VK_F1 && key <= VK_F12) return "F" + std::to_string(key - VK_F1 + 1);
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return "Num " + std::to_string(key - VK_NUMPAD0);
  for (const auto& k : kKeyNames)
    if (k.Key == key) return k.Name;
  return {};
}

}  // namespace

// Only the low byte carries the key, so any key with a high-byte bit gives 0, the "no shortcut"
// value; of the shift state only Shift, Ctrl and Alt are kept, and mouse-button flags are dropped.
TShortCut ShortCut(std::uint16_t key, TShiftState shift) {
  if (key & 0xFF00) return 0;
  TShortCut sc = key;
  if (shift.Contains(ssShift)) sc |= scShift;
  if (shift.Contains(ssCtrl)) sc |= scCtrl;
  if (shift.Contains(ssAlt)) sc |= scAlt;
  return sc;
}

void ShortCutToKey(TShortCut shortCut, std::uint16_t& key, TShiftState& shift) {
  key = shortCut & 0xFF;
  // Cleared first, so no flag left in the caller's variable survives into the result.
  shift = {};
  if (shortCut & scShift) shift.Include(ssShift);
  if (shortCut & scCtrl) shift.Include(ssCtrl);
  if (shortCut & scAlt) shift.Include(ssAlt);
}

// Modifiers always come in the order Shift, Ctrl, Alt: 'S' with scCtrl | scShift gives
// "Shift+Ctrl+S". A key without a name gives empty text even when modifiers are set.
std::string ShortCutToText(TShortCut shortCut) {
  std::string name = KeyName(shortCut & 0xFF);
  if (name.empty()) return {};
  std::string out;
  if (shortCut & scShift) out += "Shift+";
  if (shortCut & scCtrl) out += "Ctrl+";
  if (shortCut & scAlt) out += "Alt+";
  return out + name;
}

TShortCut TextToShortCut(const std::string& text) {
  std::string rest = text;
  TShortCut mods = 0;
  // Passes repeat until one strips no prefix, so "Alt+Shift+X" parses even though Shift is tested
  // before Alt. The ">" size test keeps at least one character after a prefix, so a bare "Ctrl+"
  // is never stripped.
  for (bool found = true; found;) {
    found = false;
    for (auto [prefix, bit] : {std::pair{"Shift+", scShift}, std::pair{"Ctrl+", scCtrl}, std::pair{"Alt+", scAlt}}) {
      std::string p = prefix;
      if (rest.size() > p.size() && SameText(rest.substr(0, p.size()), p)) {
        mods |= bit;
        rest = rest.substr(p.size());
        found = true;
      }
    }
  }
  // Tries every key from 1 to 255 against the remaining text, case-insensitively, and takes the
  // first match: "ctrl+f5" sets scCtrl, leaves "f5", and returns VK_F5 | scCtrl. Text that names
  // no key gives 0.
  for (unsigned key = 1; key < 256; ++key)
    if (std::string name = KeyName(static_cast<std::uint16_t>(key)); !name.empty() && SameText(name, rest))
      return static_cast<TShortCut>(key | mods);
  return 0;
}

// Drops single '&' hotkey markers and turns "&&" into one literal '&': "Save && &Exit" becomes
// "Save & Exit". A lone '&' at the end is dropped.
std::string StripHotkey(const std::string& caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

// ------------------------------------------------------------------ TMenuItem

const TClassInfo& TMenuItem::StaticClass() {
  // The static local builds the class information once, on the first call; Enabled and Visible
  // default to 1 and the other flags to 0.
  static const TClassInfo& info =
      TClassBuilder<TMenuItem>("TMenuItem", &TComponent::StaticClass())
          .Prop("Caption", &TMenuItem::GetCaption, &TMenuItem::SetCaption)
          .Prop("Checked", &TMenuItem::GetChecked, &TMenuItem::SetChecked).Default(0)
          .Prop("Default", &TMenuItem::GetDefault, &TMenuItem::SetDefault).Default(0)
          .Prop("Enabled", &TMenuItem::GetEnabled, &TMenuItem::SetEnabled).Default(1)
          .Prop("GroupIndex", &TMenuItem::GetGroupIndex, &TMenuItem::SetGroupIndex).Default(0)
          .Prop("Hint", &TMenuItem::GetHint, &TMenuItem::SetHint)
          .Prop("RadioItem", &TMenuItem::GetRadioItem, &TMenuItem::SetRadioItem).Default(0)
          .Prop("ShortCut", &TMenuItem::GetShortCut, &TMenuItem::SetShortCut).Default(0)
          .Prop("Visible", &TMenuItem::GetVisible, &TMenuItem::SetVisible).Default(1)
          .Prop("OnClick", &TMenuItem::GetOnClick, &TMenuItem::SetOnClick)
          .Build();
  return info;
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

// Leaves the parent first, so the parent's list no longer points at this item, and then frees the
// whole subtree below it.
TMenuItem::~TMenuItem() {
  if (FParent) FParent->Remove(this);
  Clear();
}

// Unchanged values return early, and unchecking never touches siblings. Siblings are unchecked by
// writing FChecked directly, so their own SetChecked logic does not run.
void TMenuItem::SetChecked(bool v) {
  if (v == FChecked) return;
  FChecked = v;
  // A checked radio item unchecks the other radio items of its group.
  if (v && FRadioItem && FParent)
    for (TMenuItem* i : FParent->FItems)
      if (i != this && i->FRadioItem && i->FGroupIndex == FGroupIndex) i->FChecked = false;
}

TMenuItem* TMenuItem::GetItem(int index) const {
  // An out-of-range index goes to ListIndexError, in the same way Delete reports a bad index.
  if (index < 0 || index >= GetCount()) ListIndexError(index);
  return FItems[static_cast<std::size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(GetCount(), item); }

// A null item is ignored. The two tests reject the item itself, its own parent, and every further
// ancestor, so no cycle can form. The item leaves its old parent before the index is checked, so
// an index that fails leaves it without a parent; when it was already a child of this item, the
// index counts positions after its removal.
void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item) return;
  if (item == this || item->IndexOf(this) >= 0) throw EMenuError(SMenuReinserted);
  for (TMenuItem* p = FParent; p; p = p->FParent)
    if (p == item) throw EMenuError(SMenuReinserted);
  if (item->FParent) item->FParent->Remove(item);
  if (index < 0 || index > GetCount()) throw EMenuError(SMenuIndexError);
  FItems.insert(FItems.begin() + index, item);
  item->FParent = this;
}

// Unlinks the item without freeing it; the caller then holds the only pointer to it.
void TMenuItem::Delete(int index) {
  if (index < 0 || index >= GetCount()) throw EMenuError(SMenuIndexError);
  TMenuItem* item = FItems[static_cast<std::size_t>(index)];
  FItems.erase(FItems.begin() + index);
  item->FParent = nullptr;
}

// Throws unless the item is a direct child.
void TMenuItem::Remove(TMenuItem* item) {
  int i = IndexOf(item);
  if (i < 0) throw EMenuError(SMenuIndexError);
  Delete(i);
}

// Frees children from last to first. FParent is cleared before each delete, so the child's
// destructor does not call Remove on this list, which no longer holds the child and would throw.
void TMenuItem::Clear() {
  while (!FItems.empty()) {
    TMenuItem* item = FItems.back();
    FItems.pop_back();
    item->FParent = nullptr;
    delete item;
  }
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

int TMenuItem::GetMenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

// Does nothing without a parent, and clamps the index to 0..count-1: with three siblings, index 7
// becomes 2 and the item moves to the end.
void TMenuItem::SetMenuIndex(int index) {
  if (!FParent) return;
  TMenuItem* parent = FParent;
  int count = parent->GetCount();
  if (index < 0) index = 0;
  if (index >= count) index = count - 1;
  parent->Delete(parent->IndexOf(this));
  parent->Insert(index, this);
}

// Looks only at direct children, compares with hotkey markers removed and without regard to case,
// and returns the first match: "file" finds "&File".
TMenuItem* TMenuItem::Find(const std::string& caption) const {
  std::string wanted = StripHotkey(caption);
  for (TMenuItem* i : FItems)
    if (SameText(StripHotkey(i->FCaption), wanted)) return i;
  return nullptr;
}

void TMenuItem::Click() {
  // A disabled item or one without a handler ignores the click.
  if (FEnabled && FOnClick) FOnClick(this);
}

// Returns null for a tree whose root belongs to no TMenu.
TMenu* TMenuItem::GetMenu() const {
  const TMenuItem* root = this;
  while (root->FParent) root = root->FParent;
  return root->FMenu;
}

TComponent* TMenuItem::GetParentComponent() const {
  // Top-level items report the menu instead of the root item that holds them.
  if (FParent && FParent->FMenu) return FParent->FMenu;
  return FParent;
}

// A menu parent appends the item to the menu's root; any component that is neither a menu nor an
// item is ignored.
void TMenuItem::SetParentComponent(TComponent* parent) {
  if (auto* menu = dynamic_cast<TMenu*>(parent))
    menu->GetItems()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(parent))
    item->Add(this);
}

void TMenuItem::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const {
  // Reports only direct children owned by `root`; deeper items are reported by the calls that
  // their own parents receive.
  for (TMenuItem* i : FItems)
    if (i->GetOwner() == root) proc(i);
}

// ------------------------------------------------------------------ TMenu, TPopupMenu

const TClassInfo& TMenu::StaticClass() {
  static const TClassInfo& info = TClassBuilder<TMenu>("TMenu", &TComponent::StaticClass()).Build();
  return info;
}

// The root item has no owner; its FMenu back-link is what GetMenu and GetParentComponent test.
TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(nullptr)) {
  FItems->FMenu = this;
}

TMenu::~TMenu() {
  Destroying();
  // The root frees every item still under it; each one leaves its owner as it goes.
  delete FItems;
}

namespace {

// Depth-first and pre-order: each child is tested before its own subtree, and an earlier sibling's
// whole subtree before a later sibling.
TMenuItem* FindShortCut(TMenuItem* item, TShortCut sc) {
  for (int i = 0; i < item->GetCount(); ++i) {
    TMenuItem* child = item->GetItem(i);
    if (child->GetShortCut() == sc) return child;
    if (TMenuItem* found = FindShortCut(child, sc)) return found;
  }
  return nullptr;
}

}  // namespace

TMenuItem* TMenu::FindItem(TShortCut shortCut) const {
  // 0 means "no shortcut", so items without one can never match.
  if (shortCut == 0) return nullptr;
  return FindShortCut(FItems, shortCut);
}

bool TMenu::IsShortCut(std::uint16_t key, TShiftState shift) {
  // The state is cut down to Shift, Ctrl and Alt, so mouse buttons held during the key press do
  // not spoil the match.
  TShortCut sc = ShortCut(key, shift * TShiftState{ssShift, ssCtrl, ssAlt});
  TMenuItem* item = FindItem(sc);
  if (!item) return false;
  std::vector<TMenuItem*> chain;
  // Builds the path from the root down to the item.
  for (TMenuItem* i = item; i; i = i->GetParent()) chain.insert(chain.begin(), i);
  // Each ancestor is clicked in order from the root; the first disabled one on the path ends the
  // search with false, after the ancestors above it were already clicked.
  for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
    if (!chain[k]->GetEnabled()) return false;
    chain[k]->Click();
  }
  // True only when the item itself was enabled and clicked.
  if (!item->GetEnabled()) return false;
  item->Click();
  return true;
}

void TMenu::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const {
  FItems->GetChildren(proc, root);
}

const TClassInfo& TPopupMenu::StaticClass() {
  static const TClassInfo& info =
      TClassBuilder<TPopupMenu>("TPopupMenu", &TMenu::StaticClass())
          .Prop("AutoPopup", &TPopupMenu::GetAutoPopup, &TPopupMenu::SetAutoPopup).Default(1)
          .Prop("OnPopup", &TPopupMenu::GetOnPopup, &TPopupMenu::SetOnPopup)
          .Build();
  return info;
}

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

TPopupMenu::~TPopupMenu() { SetPopupComponent(nullptr); }

void TPopupMenu::SetPopupComponent(TComponent* c) {
  // Setting the same component again changes nothing.
  if (c == FPopupComponent) return;
  // A control and its menu share one link of free notification: the link stays while the
  // control still has this menu.
  auto* control = dynamic_cast<TControl*>(FPopupComponent);
  // The link is removed only when the old component is not a control that still names this menu as
  // its pop-up menu.
  if (FPopupComponent && !(control && control->GetPopupMenu() == this))
    FPopupComponent->RemoveFreeNotification(this);
  FPopupComponent = c;
  if (c) c->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
  TMenu::Notification(component, operation);
  // Forgets the component once it is being freed, so no dangling pointer stays behind.
  if (operation == TOperation::opRemove && component == FPopupComponent) FPopupComponent = nullptr;
}

void TPopupMenu::DoPopup() {
  if (FOnPopup) FOnPopup(this);
}

void TPopupMenu::Popup(int x, int y) {
  // Records the point before OnPopup runs, so the handler can read it and change items before they
  // are shown. The chosen item's Click still checks Enabled.
  FPopupPoint = {x, y};
  DoPopup();
  if (TMenuItem* chosen = WidgetSet()->TrackPopupMenu(GetItems(), FPopupPoint)) chosen->Click();
}

}  // namespace fw
