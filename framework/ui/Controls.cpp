/*
 * Implements the base visual controls: TControl keeps bounds, visibility, enabled state, color,
 * font, cursor and mouse events, and TWinControl adds a native handle from WidgetSet(), a child
 * list, tab order, focus, key routing, anchoring and alignment. TCustomControl and TGraphicControl
 * add painting on top of these. Module-level state records the one mouse-capture control, the
 * focused window control and a map from native handles back to their TWinControl, which CreateWnd,
 * DestroyWnd and HandleNativeDestroyed keep in step. Messages enter through Perform and WndProc,
 * and many handlers check an alive token after running user events because those events may
 * destroy the control. InsertControl and RemoveControl update FControls, FTabList and FParent
 * together, so the parent and child links stay two-way.
 */
#include "framework/ui/Controls.h"

#include <algorithm>
#include <unordered_map>

#include "framework/core/Consts.h"
#include "framework/core/Filer.h"
#include "framework/core/Text.h"
#include "framework/core/TypInfo.h"
#include "framework/ui/Forms.h"
#include "framework/ui/Menus.h"
#include "framework/ui/WidgetSet.h"

namespace fw {

namespace {

// The control holding mouse capture, or null; SetCaptureControl assigns it, and the destruction
// paths below release it through that function.
TControl* gCapture = nullptr;
// The window control that holds focus as this module sees it. SetNativeFocus changes it, and the
// TWinControl destructor clears it directly when it lies in the dying subtree.
TWinControl* gFocus = nullptr;

// Maps each native handle to its TWinControl. The function-local static is built on first use.
// CreateWnd adds entries, and DestroyWnd and HandleNativeDestroyed remove them.
std::unordered_map<THandle, TWinControl*>& Handles() {
  static std::unordered_map<THandle, TWinControl*> map;
  return map;
}

struct TCursorName {
  TCursor Cursor;
  const char* Name;
};
// Pairs cursor constants with the identifiers used when streaming Cursor; CursorToIdent and
// IdentToCursor scan it linearly.
const TCursorName kCursorNames[] = {
    {crDefault, "crDefault"}, {crNone, "crNone"}, {crArrow, "crArrow"}, {crCross, "crCross"},
    {crIBeam, "crIBeam"}, {crSizeNESW, "crSizeNESW"}, {crSizeNS, "crSizeNS"},
    {crSizeNWSE, "crSizeNWSE"}, {crSizeWE, "crSizeWE"}, {crUpArrow, "crUpArrow"},
    {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"}, {crNoDrop, "crNoDrop"},
    {crHSplit, "crHSplit"}, {crVSplit, "crVSplit"}, {crMultiDrag, "crMultiDrag"},
    {crSQLWait, "crSQLWait"}, {crNo, "crNo"}, {crAppStart, "crAppStart"}, {crHelp, "crHelp"},
    {crHandPoint, "crHandPoint"}, {crSizeAll, "crSizeAll"},
};

}  // namespace

// Returns an empty string for a cursor missing from the table, which the Cursor writer in
// DefineProperties takes as the cue to write a plain integer.
std::string CursorToIdent(TCursor cursor) {
  for (const auto& n : kCursorNames)
    if (n.Cursor == cursor) return n.Name;
  return {};
}

// Compares with SameText. On a match it writes the cursor and returns true; otherwise it returns
// false and leaves cursor untouched.
bool IdentToCursor(const std::string& ident, TCursor& cursor) {
  for (const auto& n : kCursorNames)
    if (SameText(n.Name, ident)) {
      cursor = n.Cursor;
      return true;
    }
  return false;
}

// Reverse lookup; returns null for a handle that was never registered or whose window has been
// destroyed.
TWinControl* FindControl(THandle handle) {
  auto it = Handles().find(handle);
  return it == Handles().end() ? nullptr : it->second;
}

TControl* GetCaptureControl() { return gCapture; }

// A repeat of the current capture is ignored. A non-window control has no handle, so native
// capture goes to its parent window. If that window has no handle yet, the global still changes
// but no native capture is requested.
void SetCaptureControl(TControl* control) {
  if (control == gCapture) return;
  gCapture = control;
  if (!control) {
    WidgetSet()->ReleaseCapture();
    return;
  }
  TWinControl* window = dynamic_cast<TWinControl*>(control);
  if (!window) window = control->GetParent();
  if (window && window->HandleAllocated()) WidgetSet()->SetCapture(window->GetHandle());
}

TWinControl* FindFocusedControl() { return gFocus; }

void SetNativeFocus(TWinControl* control) {
  if (control == gFocus) return;
  TWinControl* old = gFocus;
  gFocus = control;
  // gFocus already names the new control when WM_KILLFOCUS reaches the old one, so its handlers
  // see the new focus owner.
  if (old) old->Perform(WM_KILLFOCUS, 0, 0);
  if (gFocus != control || !control) return;  // a handler moved the focus on
  // Taken before WM_SETFOCUS because that message runs code that may delete the control. The
  // native focus call below is made only if the control survived, still holds the focus and has a
  // handle.
  auto alive = control->AliveToken();
  control->Perform(WM_SETFOCUS, 0, 0);
  if (!alive.expired() && gFocus == control && control->HandleAllocated())
    WidgetSet()->SetFocus(control->GetHandle());
}

// Walks to the topmost ancestor and returns it only if that ancestor is a TCustomForm. A form
// nested under another control is not the result, and a null control gives null.
TCustomForm* GetParentForm(const TControl* control) {
  const TControl* c = control;
  while (c && c->GetParent()) c = c->GetParent();
  return const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(c));
}

// Throws EInvalidOperation when no form sits at the root, naming the control, or using an empty
// name for null.
TCustomForm* ValidParentForm(const TControl* control) {
  TCustomForm* form = GetParentForm(control);
  if (!form) throw EInvalidOperation(Format(SParentRequired, {control ? control->GetName() : ""}));
  return form;
}

// Gives the character a key and modifier combination would type, or 0 for none. Alt suppresses
// every key. Ctrl with a letter gives the control code, e.g. Ctrl+C gives 3 ('C'-'A'+1). A letter
// with Shift stays uppercase and otherwise becomes 'a'..'z'. Return gives 13, or 10 with Ctrl. Any
// other key with Ctrl gives 0, and so does Shift with a top-row digit.
TKeyChar KeyToChar(std::uint16_t key, TShiftState shift) {
  if (shift.Contains(ssAlt)) return 0;
  bool ctrl = shift.Contains(ssCtrl), sh = shift.Contains(ssShift);
  if (key >= 'A' && key <= 'Z') {
    if (ctrl) return static_cast<TKeyChar>(key - 'A' + 1);
    return static_cast<TKeyChar>(sh ? key : key - 'A' + 'a');
  }
  if (key == VK_RETURN) return ctrl ? 10 : 13;
  if (ctrl) return 0;
  if (key >= '0' && key <= '9') return sh ? 0 : static_cast<TKeyChar>(key);
  // Keypad keys map to '0'..'9' whatever the Shift state, e.g. VK_NUMPAD0+7 gives '7'.
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return static_cast<TKeyChar>('0' + key - VK_NUMPAD0);
  switch (key) {
    case VK_SPACE: return ' ';
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    case VK_BACK: return 8;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    default: return 0;
  }
}

// Queues the message through the widget set instead of dispatching it. Calling GetHandle creates
// the native window if it does not exist yet. Returns false, posting nothing, for a null control
// or a zero handle.
bool PostMessage(TWinControl* control, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (!control) return false;
  THandle h = control->GetHandle();
  if (!h) return false;
  TMessage m;
  m.Msg = msg;
  m.WParam = wParam;
  m.LParam = lParam;
  WidgetSet()->PostMessage(h, m);
  return true;
}

// Only handles registered in the map can be posted to; an unknown handle returns false.
bool PostMessage(THandle handle, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  TWinControl* control = FindControl(handle);
  return control && PostMessage(control, msg, wParam, lParam);
}

// Dispatches at once through Perform and returns its Result; a null control, or an unregistered
// handle in the overload below, returns 0.
std::intptr_t SendMessage(TWinControl* control, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  return control ? control->Perform(msg, wParam, lParam) : 0;
}

std::intptr_t SendMessage(THandle handle, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  return SendMessage(FindControl(handle), msg, wParam, lParam);
}

// ------------------------------------------------------------------ TControl


const TClassInfo& TControl::StaticClass() {
  // Registers the streamable properties on first call, chained to TComponent's class info. Color
  // and Cursor are Stored(false) here because DefineProperties streams them with its own rules.
  static const TClassInfo& info =
      TClassBuilder<TControl>("TControl", &TComponent::StaticClass())
          .Prop("Left", &TControl::GetLeft, &TControl::SetLeft)
          .Prop("Top", &TControl::GetTop, &TControl::SetTop)
          .Prop("Width", &TControl::GetWidth, &TControl::SetWidth)
          .Prop("Height", &TControl::GetHeight, &TControl::SetHeight)
          .Prop("Align", &TControl::GetAlign, &TControl::SetAlign).Default(alNone)
          .Prop("Anchors", &TControl::GetAnchors, &TControl::SetAnchors).Default(3)
          .Prop("Color", &TControl::GetColor, &TControl::SetColor).Stored(false)
          .Prop("Cursor", &TControl::GetCursor, &TControl::SetCursor).Stored(false)
          .Prop("Enabled", &TControl::GetEnabled, &TControl::SetEnabled).Default(1)
          .Prop("Font", &TControl::GetFont, &TControl::SetFont).Stored(&TControl::IsFontStored)
          .Prop("Hint", &TControl::GetHint, &TControl::SetHint)
          .Prop("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(0)
          .Prop("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont).Default(1)
          .Prop("PopupMenu", &TControl::GetPopupMenu, &TControl::SetPopupMenu)
          .Prop("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint).Default(0)
          .Prop("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(1)
          .Prop("OnClick", &TControl::GetOnClick, &TControl::SetOnClick)
          .Prop("OnContextPopup", &TControl::GetOnContextPopup, &TControl::SetOnContextPopup)
          .Prop("OnDblClick", &TControl::GetOnDblClick, &TControl::SetOnDblClick)
          .Prop("OnMouseDown", &TControl::GetOnMouseDown, &TControl::SetOnMouseDown)
          .Prop("OnMouseMove", &TControl::GetOnMouseMove, &TControl::SetOnMouseMove)
          .Prop("OnMouseUp", &TControl::GetOnMouseUp, &TControl::SetOnMouseUp)
          .Prop("OnResize", &TControl::GetOnResize, &TControl::SetOnResize)
          .Build();
  return info;
}

// The control owns its font. The font's change event goes to FontChangedHandler, so any font edit
// repaints, and an edit not coming from the parent turns ParentFont off.
TControl::TControl(TComponent* owner) : TComponent(owner), FFont(std::make_unique<TFont>()) {
  FFont->SetOnChange(Method<&TControl::FontChangedHandler>(this));
}

// Releases capture if this control holds it, leaves the parent's lists, and unhooks the font
// callback before FFont is destroyed.
TControl::~TControl() {
  if (gCapture == this) SetCaptureControl(nullptr);
  if (FParent) FParent->RemoveControl(this);
  FFont->SetOnChange(nullptr);
}

// Rejects only self-parenting here; InsertControl rejects deeper cycles. The control leaves the
// old parent before joining the new one, so it is never in two child lists. After insertion,
// inherited font and color are refreshed and an aligned control makes the new parent realign.
void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (parent == this) throw EInvalidOperation(Format(SControlParentSelf, {GetName()}));
  if (FParent) FParent->RemoveControl(this);
  if (parent) {
    parent->InsertControl(this);
    if (FParentFont) ParentFontChanged();
    if (FParentColor) ParentColorChanged();
    if (FAlign != alNone) parent->Realign();
  }
}

// Clamps negative sizes to 0 and returns early when the clamped bounds are unchanged. Invalidating
// before and after the change repaints both the old and the new rectangle. Resize fires only when
// the size changes, e.g. moving (10,10,50,20) to (30,10,50,20) invalidates twice but skips Resize.
void TControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  bool sized = width != FWidth || height != FHeight;
  InvalidateControl();
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  InvalidateControl();
  if (sized) Resize();
  // Realign guards itself with FAligning, so a child moved by its parent's Realign does not start
  // a nested layout pass.
  if (FParent && FAlign != alNone) FParent->Realign();
}

TRect TControl::GetClientRect() const { return {0, 0, FWidth, FHeight}; }

// Changes the outer size by the gap between the wanted and the current client size, e.g. width 100
// with client width 96 and a request for 200 gives width 204.
void TControl::SetClientSize(int width, int height) {
  TRect r = GetClientRect();
  SetBounds(FLeft, FTop, FWidth + width - r.Width(), FHeight + height - r.Height());
}

// Adds FLeft/FTop up the parent chain; a parentless control uses its own position as origin.
TPoint TControl::GetClientOrigin() const {
  if (!FParent) return {FLeft, FTop};
  TPoint p = FParent->GetClientOrigin();
  return {p.X + FLeft, p.Y + FTop};
}

TPoint TControl::ClientToScreen(TPoint p) const {
  TPoint o = GetClientOrigin();
  return {p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint o = GetClientOrigin();
  return {p.X - o.X, p.Y - o.Y};
}

void TControl::SetVisible(bool v) {
  if (v == FVisible) return;
  FVisible = v;
  VisibleChanged();
}

// Calls InvalidateRect on the parent directly because InvalidateControl skips hidden controls, and
// the area must repaint when the control hides as well as when it shows.
void TControl::VisibleChanged() {
  if (FParent) {
    FParent->InvalidateRect(GetBoundsRect());
    if (FAlign != alNone) FParent->Realign();
  }
}

// Showing needs this control and every ancestor visible, and a window control with an allocated
// handle at the root.
bool TControl::IsShowing() const {
  if (!FVisible) return false;
  if (FParent) return FParent->IsShowing();
  if (auto* w = dynamic_cast<const TWinControl*>(this)) return w->HandleAllocated();
  return false;
}

void TControl::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  EnabledChanged();
}

void TControl::EnabledChanged() { Invalidate(); }

// True only when this control and every ancestor are enabled; FEnabled alone ignores a disabled
// parent.
bool TControl::IsEnabledInTree() const {
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FEnabled) return false;
  return true;
}

// An explicit color turns off the ParentColor link. Setting the same color still goes through
// while ParentColor is on, so the link gets cleared.
void TControl::SetColor(TColor v) {
  if (v == FColor && !FParentColor) return;
  FColor = v;
  FParentColor = false;
  ColorChanged();
}

void TControl::SetParentColor(bool v) {
  if (v == FParentColor) return;
  FParentColor = v;
  if (v && FParent) ParentColorChanged();
}

// Copies the parent's color only while ParentColor is on. ColorChanged is skipped when the colors
// already match, which avoids a repaint and further propagation.
void TControl::ParentColorChanged() {
  if (!FParentColor || !FParent) return;
  if (FColor != FParent->FColor) {
    FColor = FParent->FColor;
    ColorChanged();
  }
}

void TControl::ColorChanged() { Invalidate(); }

void TControl::SetParentFont(bool v) {
  if (v == FParentFont) return;
  FParentFont = v;
  if (v && FParent) ParentFontChanged();
}

// FChangingFont marks the Assign as inherited, so FontChangedHandler keeps FParentFont on. The
// flag is reset on normal and exceptional exit, so a failed Assign does not make later user edits
// look inherited.
void TControl::ParentFontChanged() {
  if (!FParentFont || !FParent) return;
  FChangingFont = true;
  try {
    FFont->Assign(FParent->FFont.get());
  } catch (...) {
    FChangingFont = false;
    throw;
  }
  FChangingFont = false;
}

// A font change made outside ParentFontChanged counts as a user edit and turns ParentFont off.
void TControl::FontChangedHandler(TObject*) {
  if (!FChangingFont) FParentFont = false;
  FontChanged();
}

void TControl::FontChanged() { Invalidate(); }

void TControl::SetText(const std::string& v) {
  if (v == FText) return;
  FText = v;
  TextChanged();
}

// Only a window control with a handle pushes the cursor natively; CreateWnd applies a non-default
// cursor to a handle created later.
void TControl::SetCursor(TCursor v) {
  if (v == FCursor) return;
  FCursor = v;
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    WidgetSet()->SetCursor(w->GetHandle(), v);
}

void TControl::SetAlign(TAlign v) {
  if (v == FAlign) return;
  FAlign = v;
  if (FParent) FParent->Realign();
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
  if (menu == FPopupMenu) return;
  // The menu that was last shown for this control watches it through the same link.
  if (FPopupMenu && FPopupMenu->GetPopupComponent() != this) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = menu;
  // The free notification lets Notification clear FPopupMenu when the menu is removed.
  if (menu) menu->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Clearing the pointer keeps ContextMenu and IsMenuKey from reaching a removed menu.
  if (operation == TOperation::opRemove && component == FPopupMenu) FPopupMenu = nullptr;
}

void TControl::Click() {
  if (FOnClick) FOnClick(this);
}

void TControl::DblClick() {
  if (FOnDblClick) FOnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (FOnMouseDown) FOnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (FOnMouseUp) FOnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (FOnMouseMove) FOnMouseMove(this, shift, x, y);
}

void TControl::Resize() {
  if (FOnResize) FOnResize(this);
}

void TControl::InvalidateControl() {
  if (FParent && FVisible) FParent->InvalidateRect(GetBoundsRect());
}

void TControl::Invalidate() { InvalidateControl(); }

void TControl::Update() {
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

// The end of the parent's list is painted last by PaintControls and hit first by ControlAtPos, so
// the control ends up on top; a window control also raises its native window.
void TControl::BringToFront() {
  if (FParent) {
    auto& list = FParent->FControls;
    list.erase(std::find(list.begin(), list.end(), this));
    list.push_back(this);
  }
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    WidgetSet()->BringToFront(w->GetHandle());
  Invalidate();
}

// The front of the list is painted first and hit last, so the control ends up behind its siblings;
// no native call is made here.
void TControl::SendToBack() {
  if (FParent) {
    auto& list = FParent->FControls;
    list.erase(std::find(list.begin(), list.end(), this));
    list.insert(list.begin(), this);
  }
  Invalidate();
}

bool TControl::GetMouseCapture() const { return gCapture == this; }

// Releasing works only for the control that holds capture, so one control cannot clear another's
// capture.
void TControl::SetMouseCapture(bool capture) {
  if (capture)
    SetCaptureControl(this);
  else if (gCapture == this)
    SetCaptureControl(nullptr);
}

// Wraps the arguments in a TMessage, runs it through the virtual WndProc and returns the Result
// the handlers left.
std::intptr_t TControl::Perform(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  TMessage m;
  m.Msg = msg;
  m.WParam = wParam;
  m.LParam = lParam;
  WndProc(m);
  return m.Result;
}

// CM_CANCELMODE carries the sender control in LParam. WM_CONTEXTMENU packs the screen point as
// signed 16-bit halves, with the low word as X and the high word as Y. The casts keep negative
// values, e.g. a low word of 0xFFFF becomes -1, so (-1,-1) reaches ContextMenu intact as the
// keyboard marker.
void TControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_CANCELMODE: CMCancelMode(reinterpret_cast<TControl*>(m.LParam)); break;
    case WM_CANCELMODE:
      if (GetMouseCapture()) SetMouseCapture(false);
      break;
    case WM_CONTEXTMENU:
      ContextMenu({static_cast<int>(static_cast<std::int16_t>(m.LParam & 0xFFFF)),
                   static_cast<int>(static_cast<std::int16_t>((m.LParam >> 16) & 0xFFFF))});
      break;
    default: break;
  }
}

// Notifies every form on the ancestor chain, innermost first.
void TControl::SendCancelMode(TControl* sender) {
  for (TControl* c = this; c; c = c->FParent)
    if (auto* form = dynamic_cast<TCustomForm*>(c)) form->SendCancelMode(sender);
}

// Cancel mode runs first, and its handlers may destroy this control, hence the alive check. For
// the left button the control may take capture and set csClicked, which DoMouseUp turns into
// Click. A double click fires DblClick before MouseDown and adds ssDouble to the shift passed on.
void TControl::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y, bool doubleClick) {
  auto alive = AliveToken();
  SendCancelMode(this);
  if (alive.expired()) return;
  if (button == mbLeft) {
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
    if (doubleClick && FControlStyle.Contains(csDoubleClicks)) {
      DblClick();
      if (alive.expired()) return;
    }
  }
  if (doubleClick) shift.Include(ssDouble);
  MouseDown(button, shift, x, y);
}

// Capture is released before Click runs. Click fires only if DoMouseDown set csClicked and the
// release point lies in the client rect, e.g. pressing inside and releasing at (-3,5) just clears
// the flag. A right-button release then opens the context menu at the click's screen position.
void TControl::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  auto alive = AliveToken();
  if (button == mbLeft) {
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
    if (FControlState.Contains(csClicked)) {
      FControlState.Exclude(csClicked);
      if (PtInRect(GetClientRect(), {x, y})) Click();
      if (alive.expired()) return;
    }
  }
  MouseUp(button, shift, x, y);
  if (button == mbRight && !alive.expired()) ContextMenu(ClientToScreen({x, y}));
}

// (-1,-1) marks a keyboard request: OnContextPopup gets it unchanged and the menu opens at the
// control's client top-left. A handler setting handled ends processing. Otherwise an auto-popup
// menu is shown; with no such menu, the request goes to the parent with the original screen point.
void TControl::ContextMenu(TPoint screenPos) {
  auto alive = AliveToken();
  bool fromKeyboard = screenPos.X == -1 && screenPos.Y == -1;
  TPoint client = fromKeyboard ? screenPos : ScreenToClient(screenPos);
  bool handled = false;
  if (FOnContextPopup) FOnContextPopup(this, client, handled);
  if (handled || alive.expired()) return;
  if (FPopupMenu && FPopupMenu->GetAutoPopup()) {
    SendCancelMode(nullptr);
    // SendCancelMode can run code that deletes this control or clears its menu, so both are
    // checked again before use.
    if (alive.expired() || !FPopupMenu) return;
    FPopupMenu->SetPopupComponent(this);
    TPoint p = fromKeyboard ? ClientToScreen({0, 0}) : screenPos;
    FPopupMenu->Popup(p.X, p.Y);
    return;
  }
  if (FParent) FParent->ContextMenu(screenPos);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

// During streaming only window controls become parents; other components are ignored.
void TControl::SetParentComponent(TComponent* parent) {
  if (auto* w = dynamic_cast<TWinControl*>(parent)) SetParent(w);
}

// Re-applies the inherited font and color after streaming, now that the parent is known.
void TControl::Loaded() {
  TComponent::Loaded();
  if (FParentFont) ParentFontChanged();
  if (FParentColor) ParentColorChanged();
}

void TControl::DefineProperties(TFiler* filer) {
  TComponent::DefineProperties(filer);
  // Color is written only when it is not inherited and differs from FDefaultColor.
  filer->DefineProperty(
      "Color", [this](TReader& r) { SetColor(ReadColor(r)); }, [this](TWriter& w) { WriteColor(w, FColor); },
      !FParentColor && FColor != FDefaultColor);
  filer->DefineProperty(
      "Cursor",
      [this](TReader& r) {
        // The value type from ReadValue selects between the identifier and the integer form. An
        // unknown identifier raises EConvertError.
        if (r.ReadValue() == TValueType::vaIdent) {
          std::string ident = r.ReadIdent();
          TCursor c;
          if (!IdentToCursor(ident, c)) throw EConvertError(Format(SInvalidCursor, {ident}));
          SetCursor(c);
        } else {
          SetCursor(static_cast<TCursor>(r.ReadInteger()));
        }
      },
      [this](TWriter& w) {
        // Cursors missing from the table have no identifier, so they are written as integers;
        // Cursor is written only when it is not crDefault.
        std::string ident = CursorToIdent(FCursor);
        if (ident.empty())
          w.WriteInteger(FCursor);
        else
          w.WriteIdent(ident);
      },
      FCursor != crDefault);
}

// ------------------------------------------------------------------ TWinControl

const TClassInfo& TWinControl::StaticClass() {
  static const TClassInfo& info =
      TClassBuilder<TWinControl>("TWinControl", &TControl::StaticClass())
          .Prop("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder)
          .Prop("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(0)
          .Prop("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter)
          .Prop("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit)
          .Prop("OnKeyDown", &TWinControl::GetOnKeyDown, &TWinControl::SetOnKeyDown)
          .Prop("OnKeyPress", &TWinControl::GetOnKeyPress, &TWinControl::SetOnKeyPress)
          .Prop("OnKeyUp", &TWinControl::GetOnKeyUp, &TWinControl::SetOnKeyUp)
          .Build();
  return info;
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

// Focus is removed while the parent form can still be reached, and global focus and capture
// pointing into the subtree are cleared. Native handles are destroyed before any child object.
// Children are deleted from the back, each removed first so its own destructor finds no parent to
// detach from. Last, this control leaves its own parent.
TWinControl::~TWinControl() {
  Destroying();
  if (!dynamic_cast<TCustomForm*>(this))
    if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, true);
  // Cleared directly, without the kill-focus message SetNativeFocus would send.
  if (gFocus && ContainsControl(gFocus)) gFocus = nullptr;
  if (gCapture && ContainsControl(gCapture)) SetCaptureControl(nullptr);
  DestroyHandle();
  while (!FControls.empty()) {
    TControl* c = FControls.back();
    RemoveControl(c);
    delete c;
  }
  if (FParent) FParent->RemoveControl(this);
}

// Creates the native window on demand. A child or popup needs its parent's handle first. The
// parent's handle request may already create this window through CreateWnd's child loop, hence the
// second check.
THandle TWinControl::GetHandle() {
  if (!FHandle) {
    if (FParent) {
      TCreateParams p;
      CreateParams(p);
      if (p.Kind == TWindowKind::Child || p.Kind == TWindowKind::Popup) FParent->HandleNeeded();
    }
    if (!FHandle) CreateWnd();
  }
  return FHandle;
}

// Parents a child window to the parent's current handle, which is 0 if the parent has none yet; a
// parentless control gets a top-level window.
void TWinControl::CreateParams(TCreateParams& params) {
  params.Kind = FParent ? TWindowKind::Child : TWindowKind::TopLevel;
  params.Parent = FParent ? FParent->FHandle : 0;
  params.Bounds = GetBoundsRect();
  params.Caption = FText;
}

// CreateParams is non-const, hence the cast; it fills a scratch struct only to read Kind.
TWindowKind TWinControl::WindowKind() const {
  TCreateParams p;
  const_cast<TWinControl*>(this)->CreateParams(p);
  return p.Kind;
}

// Popups are parented to the form's handle, not the direct parent's. The new handle is registered
// in the map, and the enabled state and cursor, which may have been set before any handle existed,
// are applied to it. Child-kind children without handles are then created over a copy of the list;
// popup and top-level children are created on demand.
void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  if (params.Kind == TWindowKind::Popup && FParent) {
    TCustomForm* form = GetParentForm(this);
    params.Parent = form && form->HandleAllocated() ? form->FHandle : 0;
  }
  FControlState.Include(csCreating);
  FHandle = WidgetSet()->CreateWindow(this, params);
  Handles()[FHandle] = this;
  FControlState.Exclude(csCreating);
  if (!FEnabled) WidgetSet()->SetEnabled(FHandle, false);
  if (FCursor != crDefault) WidgetSet()->SetCursor(FHandle, FCursor);
  for (TControl* c : std::vector<TControl*>(FControls))
    if (auto* w = dynamic_cast<TWinControl*>(c); w && !w->FHandle) {
      TCreateParams cp;
      w->CreateParams(cp);
      if (cp.Kind == TWindowKind::Child) w->CreateWnd();
    }
  UpdateNativeVisible();
}

// Children are destroyed in reverse order before this window, with csDestroyingHandle set
// throughout. Only the handles go; the control objects remain and can get new handles later.
void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  FControlState.Include(csDestroyingHandle);
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
    if (auto* w = dynamic_cast<TWinControl*>(*it)) w->DestroyHandle();
  DestroyWnd();
  FControlState.Exclude(csDestroyingHandle);
}

// FHandle is zeroed and the map entry removed before the widget set destroys the window, so code
// called back during destruction finds no handle.
void TWinControl::DestroyWnd() {
  if (!FHandle) return;
  if (gCapture == this) SetCaptureControl(nullptr);
  THandle h = FHandle;
  FHandle = 0;
  Handles().erase(h);
  WidgetSet()->DestroyWindow(h);
}

// For a window already destroyed natively, the handle is forgotten without calling DestroyWindow;
// children are left as they are.
void HandleNativeDestroyed(TWinControl* receiver) {
  if (!receiver || !receiver->FHandle) return;
  Handles().erase(receiver->FHandle);
  receiver->FHandle = 0;
}

// Does nothing for a control without a handle; otherwise it tears down the whole subtree and
// requests a new handle.
void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  DestroyHandle();
  HandleNeeded();
}

void TWinControl::UpdateNativeVisible() {
  if (FHandle) WidgetSet()->SetVisible(FHandle, NativeVisible());
}

// An out-of-range index goes to ListIndexError before the vector is indexed.
TControl* TWinControl::GetControl(int index) const {
  if (index < 0 || index >= GetControlCount()) ListIndexError(index);
  return FControls[static_cast<std::size_t>(index)];
}

// Null and an existing child are no-ops. Inserting an ancestor of this control, which would form a
// cycle, throws EInvalidOperation. Window children also join the end of FTabList. If this control
// has a handle, a child-kind child with a window is reparented, moved and shown or hidden; one
// without a window gets it created now.
void TWinControl::InsertControl(TControl* control) {
  if (!control || control->FParent == this) return;
  if (auto* w = dynamic_cast<TWinControl*>(control); w && w->ContainsControl(this))
    throw EInvalidOperation(Format(SControlParentSelf, {control->GetName()}));
  FControls.push_back(control);
  control->FParent = this;
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    FTabList.push_back(w);
    if (FHandle) {
      TCreateParams cp;
      w->CreateParams(cp);
      if (w->FHandle && cp.Kind == TWindowKind::Child) {
        WidgetSet()->SetParentWindow(w->FHandle, FHandle);
        WidgetSet()->SetBounds(w->FHandle, w->GetBoundsRect());
        w->UpdateNativeVisible();
      } else if (!w->FHandle && cp.Kind == TWindowKind::Child) {
        w->CreateWnd();
      }
    }
  }
  control->InvalidateControl();
}

// Unknown controls are ignored. A window child is defocused through the form unless it is the form
// itself. A child-kind child with a handle loses its native window, while popup and top-level
// children keep theirs. The child then leaves both FControls and FTabList.
void TWinControl::RemoveControl(TControl* control) {
  auto it = std::find(FControls.begin(), FControls.end(), control);
  if (it == FControls.end()) return;
  control->InvalidateControl();
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    if (TCustomForm* form = GetParentForm(this); form && form != w) form->DefocusControl(w, true);
    TCreateParams cp;
    w->CreateParams(cp);
    if (w->FHandle && cp.Kind == TWindowKind::Child) w->DestroyHandle();
  }
  FControls.erase(std::find(FControls.begin(), FControls.end(), control));
  auto t = std::find(FTabList.begin(), FTabList.end(), control);
  if (t != FTabList.end()) FTabList.erase(t);
  control->FParent = nullptr;
}

// Walks up from control, so the result is true for this control itself and for any descendant, and
// false for null.
bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c; c = c->FParent)
    if (c == this) return true;
  return false;
}

// Searches from the end of the list, so overlapping children resolve to the one painted last.
// Hidden children are skipped, and disabled ones are skipped unless allowDisabled is set.
TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled) const {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    if (!c->FVisible || (!allowDisabled && !c->FEnabled)) continue;
    if (PtInRect(c->GetBoundsRect(), p)) return c;
  }
  return nullptr;
}

// While loading, the value recorded by SetTabOrder is reported; otherwise it is the position in
// the parent's FTabList, or -1 with no parent.
int TWinControl::GetTabOrder() const {
  if (HasState(csLoading) && FLoadedTabOrder >= 0) return FLoadedTabOrder;
  if (!FParent) return -1;
  auto& list = FParent->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// While loading, the order is only recorded, and FixupTabList applies it later. An out-of-range
// order puts the control at the end, e.g. 99 among four entries gives 3.
void TWinControl::SetTabOrder(int order) {
  if (HasState(csLoading)) {
    FLoadedTabOrder = order;
    return;
  }
  if (!FParent) return;
  auto& list = FParent->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  int n = static_cast<int>(list.size());
  if (order < 0 || order > n) order = n;
  list.insert(list.begin() + order, this);
}

// Stable sort by loaded order. Entries without one (-1) map to 1<<30, so they go last and keep
// their relative order. The loaded values are then cleared so GetTabOrder reports real positions.
void TWinControl::FixupTabList() {
  std::stable_sort(FTabList.begin(), FTabList.end(), [](TWinControl* a, TWinControl* b) {
    int x = a->FLoadedTabOrder < 0 ? 1 << 30 : a->FLoadedTabOrder;
    int y = b->FLoadedTabOrder < 0 ? 1 << 30 : b->FLoadedTabOrder;
    return x < y;
  });
  for (TWinControl* c : FTabList) c->FLoadedTabOrder = -1;
}

// Depth-first preorder: each control is followed by its tab-ordered descendants, giving the flat
// order used for Tab navigation.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  for (TWinControl* c : FTabList) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

// Walks the flat tab list in a cycle from current and returns the first control that can focus and
// passes the TabStop and direct-child filters. When current is absent, the start makes the first
// step land on entry 0 going forward or on the last entry going back, e.g. with 4 entries start is
// 3 and ++i wraps to 0. After a full lap, with current as the last candidate, it returns null.
TWinControl* TWinControl::FindNextControl(TWinControl* current, bool forward, bool checkTabStop,
                                          bool checkParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  int count = static_cast<int>(list.size());
  auto it = std::find(list.begin(), list.end(), current);
  int start = it == list.end() ? (forward ? count - 1 : 0) : static_cast<int>(it - list.begin());
  int i = start;
  do {
    if (forward) {
      if (++i == count) i = 0;
    } else {
      if (i == 0) i = count;
      --i;
    }
    TWinControl* c = list[static_cast<std::size_t>(i)];
    if (c->CanFocus() && (!checkTabStop || c->FTabStop) && (!checkParent || c->FParent == this))
      return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool forward, bool checkTabStop) {
  if (TWinControl* next = FindNextControl(current, forward, checkTabStop, false)) next->SetFocus();
}

// Needs both the global focus and an allocated handle.
bool TWinControl::Focused() const { return FHandle != 0 && gFocus == this; }

// Needs a parent form, and every control from this one up to, but not including, the form must be
// visible and enabled; the form's own state is not checked.
bool TWinControl::CanFocus() const {
  TCustomForm* form = GetParentForm(this);
  if (!form) return false;
  for (const TControl* c = this; c != form; c = c->FParent)
    if (!c->FVisible || !c->FEnabled) return false;
  return true;
}

// Inside a form, focus goes through the form's active control, and the form is focused only if it
// was not active before. A parentless window focuses itself natively. A child window with no form
// reaches ValidParentForm, which throws.
void TWinControl::SetFocus() {
  if (TCustomForm* form = GetParentForm(this)) {
    bool wasActive = form->GetActive();
    form->SetActiveControl(this);
    if (!wasActive) form->SetFocus();
    return;
  }
  TCreateParams p;
  CreateParams(p);
  if (p.Kind == TWindowKind::Child) ValidParentForm(this);
  HandleNeeded();
  SetNativeFocus(this);
}

void TWinControl::WMSetFocus() {
  if (TCustomForm* form = GetParentForm(this)) form->SetFocusedControl(this);
}

void TWinControl::DoEnter() {
  if (FOnEnter) FOnEnter(this);
}

void TWinControl::DoExit() {
  if (FOnExit) FOnExit(this);
}

void TWinControl::KeyDown(std::uint16_t& key, TShiftState shift) {
  if (FOnKeyDown) FOnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(TKeyChar& key) {
  if (FOnKeyPress) FOnKeyPress(this, key);
}

void TWinControl::KeyUp(std::uint16_t& key, TShiftState shift) {
  if (FOnKeyUp) FOnKeyUp(this, key, shift);
}

// Offers the key to each popup menu from this control up to the root, then to the form. If a
// shortcut handler deletes this control, the key is reported as handled so callers stop using the
// control.
bool TWinControl::IsMenuKey(std::uint16_t key, TShiftState shift) {
  auto alive = AliveToken();
  for (TControl* c = this; c; c = c->FParent) {
    TPopupMenu* menu = c->FPopupMenu;
    if (menu && menu->IsShortCut(key, shift)) return true;
    if (alive.expired()) return true;
  }
  if (TCustomForm* form = GetParentForm(this)) return form->IsShortCut(key, shift);
  return false;
}

// Key-down pre-processing: menu shortcuts first, then Alt+letter or digit accelerators through the
// form's DialogChar. Navigation keys go last to the form's DialogKey unless GetDlgCode claims
// them, e.g. VK_TAB without DLGC_WANTTAB. Setting key to 0 tells KeyMessage the key was consumed.
void TWinControl::CNKeyDown(std::uint16_t& key, TShiftState shift) {
  if (key == 0) return;
  auto alive = AliveToken();
  if (IsMenuKey(key, shift)) {
    key = 0;
    return;
  }
  if (alive.expired()) {
    key = 0;
    return;
  }
  if (shift.Contains(ssAlt) && !shift.Contains(ssCtrl) && ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')))
    if (TCustomForm* form = GetParentForm(this); form && form->DialogChar(key, shift)) {
      key = 0;
      return;
    }
  unsigned mask = 0;
  switch (key) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
    default: break;
  }
  if (mask && !(GetDlgCode() & mask))
    if (TCustomForm* form = GetParentForm(this); form && form->DialogKey(key, shift)) key = 0;
}

// Searches children from the end of the list and skips hidden or disabled ones; the first child
// that takes the accelerator ends the search.
bool TWinControl::DialogChar(std::uint16_t key, TShiftState shift) {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    if (c->FVisible && c->FEnabled && c->DialogChar(key, shift)) return true;
  }
  return false;
}

// Offers the key to visible window children in list order over a copy, so a handler that changes
// the list does not break the loop; enabled state is not checked here.
bool TWinControl::DialogKey(std::uint16_t key, TShiftState shift) {
  for (TControl* c : std::vector<TControl*>(FControls))
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->FVisible && w->DialogKey(key, shift)) return true;
  return false;
}

// Key-down order is CNKeyDown, the form's KeyDown when KeyPreview is on, this control's KeyDown,
// the context-menu keys (Apps or Shift+F10), then DefaultKeyDown; a zeroed key skips the later
// steps. The typed character follows as WM_CHAR unless CNKeyDown consumed the key, the control
// died or a context menu opened; WM_SYSKEYDOWN never sends one.
void TWinControl::KeyMessage(unsigned msg, std::uint16_t key, TShiftState shift, TKeyChar typed) {
  auto alive = AliveToken();
  TCustomForm* form = GetParentForm(this);
  bool preview = form && form != this && form->GetKeyPreview();
  if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
    if (key != 0) {
      std::uint16_t k = key;
      CNKeyDown(k, shift);
      if (k == 0 || alive.expired()) return;
      if (preview) {
        form->KeyDown(k, shift);
        if (alive.expired()) return;
      }
      if (k != 0) KeyDown(k, shift);
      if (alive.expired()) return;
      if (k == VK_APPS || (k == VK_F10 && shift == TShiftState{ssShift})) {
        ContextMenu({-1, -1});
        return;
      }
      if (k != 0) {
        DefaultKeyDown(k, shift);
        if (alive.expired()) return;
      }
    }
    if (typed != 0 && msg == WM_KEYDOWN) KeyMessage(WM_CHAR, 0, shift, typed);
    return;
  }
  if (msg == WM_CHAR) {
    // With KeyPreview, the form's KeyPress sees the character first and may change it or set it to
    // 0, which stops KeyPress and DefaultChar here.
    TKeyChar ch = typed;
    if (preview) {
      form->KeyPress(ch);
      if (alive.expired()) return;
    }
    if (ch != 0) KeyPress(ch);
    if (ch != 0 && !alive.expired()) DefaultChar(ch);
    return;
  }
  if (msg == WM_KEYUP || msg == WM_SYSKEYUP) {
    std::uint16_t k = key;
    if (preview) {
      form->KeyUp(k, shift);
      if (alive.expired()) return;
    }
    if (k != 0) KeyUp(k, shift);
  }
}

// Shift and Ctrl are taken from the current keyboard state, while Alt comes from the message: a
// system-key message or bit 29 of LParam sets it. Only WM_KEYDOWN computes a typed character,
// through KeyToChar; WM_CHAR passes the full keyboard state and WParam as the character.
void TWinControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      TShiftState shift = WidgetSet()->KeyboardState() * TShiftState{ssShift, ssCtrl};
      if (m.Msg == WM_SYSKEYDOWN || m.Msg == WM_SYSKEYUP || (m.LParam & (1 << 29))) shift.Include(ssAlt);
      auto key = static_cast<std::uint16_t>(m.WParam);
      KeyMessage(m.Msg, key, shift, m.Msg == WM_KEYDOWN ? KeyToChar(key, shift) : 0);
      break;
    }
    case WM_CHAR: KeyMessage(WM_CHAR, 0, WidgetSet()->KeyboardState(), static_cast<TKeyChar>(m.WParam)); break;
    case WM_SETFOCUS: WMSetFocus(); break;
    case WM_KILLFOCUS: WMKillFocus(); break;
    case CM_ENTER: DoEnter(); break;
    case CM_EXIT: DoExit(); break;
    default: TControl::WndProc(m); break;
  }
}

// The native window moves after the base class updates the fields. On a size change, anchored
// children shift first and aligned children are laid out after, so alignment sees the new size.
void TWinControl::SetBounds(int left, int top, int width, int height) {
  int oldW = FWidth, oldH = FHeight;
  TControl::SetBounds(left, top, width, height);
  if (FHandle) WidgetSet()->SetBounds(FHandle, GetBoundsRect());
  if (oldW != FWidth || oldH != FHeight) {
    AnchorChildren(oldW, oldH);
    Realign();
  }
}

// Skipped while loading or reading, so streamed child positions stay as written. Anchored left and
// right stretches a child by the width change, and right only moves it; top and bottom do the same
// for height. E.g. growing from 200 to 260 wide moves a right-only child at left 150 to 210, and a
// left-and-right child of width 100 becomes 160 wide.
void TWinControl::AnchorChildren(int oldWidth, int oldHeight) {
  if (HasState(csLoading) || HasState(csReading)) return;
  int dx = FWidth - oldWidth, dy = FHeight - oldHeight;
  for (TControl* c : std::vector<TControl*>(FControls)) {
    if (c->FAlign != alNone) continue;
    TAnchors a = c->FAnchors;
    int l = c->FLeft, t = c->FTop, w = c->FWidth, h = c->FHeight;
    if (a.Contains(akRight)) {
      if (a.Contains(akLeft))
        w += dx;
      else
        l += dx;
    }
    if (a.Contains(akBottom)) {
      if (a.Contains(akTop))
        h += dy;
      else
        t += dy;
    }
    c->SetBounds(l, t, w, h);
  }
}

// Lays out visible aligned children in fixed passes (top, bottom, left, right, client), each
// cutting its slice from the remaining rectangle, in list order within a pass. E.g. in a 300x200
// client, a 30-high alTop and a 50-wide alLeft put the left child at (0,30) sized 50x170 and an
// alClient child at (50,30) sized 250x170. When children overflow, SetBounds clamps the negative
// leftover sizes to 0.
void TWinControl::Realign() {
  if (FAligning || HasState(csLoading)) return;
  FAligning = true;
  TRect r = GetClientRect();
  AdjustClientRect(r);
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* c : std::vector<TControl*>(FControls)) {
      if (c->FAlign != align || !c->FVisible) continue;
      switch (align) {
        case alTop:
          c->SetBounds(r.Left, r.Top, r.Width(), c->FHeight);
          r.Top += c->FHeight;
          break;
        case alBottom:
          c->SetBounds(r.Left, r.Bottom - c->FHeight, r.Width(), c->FHeight);
          r.Bottom -= c->FHeight;
          break;
        case alLeft:
          c->SetBounds(r.Left, r.Top, c->FWidth, r.Height());
          r.Left += c->FWidth;
          break;
        case alRight:
          c->SetBounds(r.Right - c->FWidth, r.Top, c->FWidth, r.Height());
          r.Right -= c->FWidth;
          break;
        default: c->SetBounds(r.Left, r.Top, r.Width(), r.Height()); break;
      }
    }
  }
  FAligning = false;
}

// Unparenting a child-kind window destroys its handle first; popup and top-level windows keep
// theirs.
void TWinControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (!parent && FHandle) {
    TCreateParams p;
    CreateParams(p);
    if (p.Kind == TWindowKind::Child) DestroyHandle();
  }
  TControl::SetParent(parent);
}

// Instead of invalidating an area of the parent, a window control invalidates its whole native
// window, and does nothing without a handle.
void TWinControl::Invalidate() {
  if (FHandle) WidgetSet()->Invalidate(FHandle, nullptr);
}

void TWinControl::InvalidateRect(const TRect& r) {
  if (!FHandle) return;
  // Adds GetClientOffset to turn client coordinates into window coordinates before the widget set
  // repaints.
  TPoint off = GetClientOffset();
  TRect w{r.Left + off.X, r.Top + off.Y, r.Right + off.X, r.Bottom + off.Y};
  WidgetSet()->Invalidate(FHandle, &w);
}

void TWinControl::Update() {
  if (FHandle) WidgetSet()->Update(FHandle);
}

// Adds each window level's client offset; a popup or top-level window counts as a root, so its
// origin is its own position even when it has a parent.
TPoint TWinControl::GetClientOrigin() const {
  TCreateParams p;
  const_cast<TWinControl*>(this)->CreateParams(p);
  TPoint off = GetClientOffset();
  if (p.Kind != TWindowKind::Child || !FParent) return {FLeft + off.X, FTop + off.Y};
  TPoint o = FParent->GetClientOrigin();
  return {o.X + FLeft + off.X, o.Y + FTop + off.Y};
}

// Hiding moves focus away through the form first; native visibility is synced next, and the parent
// then repaints the area.
void TWinControl::VisibleChanged() {
  if (!FVisible && FParent) {
    if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, false);
  }
  UpdateNativeVisible();
  TControl::VisibleChanged();
}

void TWinControl::EnabledChanged() {
  if (!FEnabled && FParent) {
    if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, false);
  }
  if (FHandle) WidgetSet()->SetEnabled(FHandle, FEnabled);
  TControl::EnabledChanged();
  Invalidate();
}

void TWinControl::TextChanged() {
  if (FHandle) WidgetSet()->SetCaption(FHandle, FText);
  Invalidate();
}

// After repainting, each child copies the font only if ParentFont is on, and a window child then
// calls its own FontChanged, which passes the font on to its children.
void TWinControl::FontChanged() {
  Invalidate();
  for (TControl* c : std::vector<TControl*>(FControls)) c->ParentFontChanged();
}

void TWinControl::ColorChanged() {
  Invalidate();
  for (TControl* c : std::vector<TControl*>(FControls)) c->ParentColorChanged();
}

// Adds to the base enumeration the child controls owned by root; children owned by anything else
// are skipped.
void TWinControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const {
  TComponent::GetChildren(proc, root);
  for (TControl* c : FControls)
    if (c->GetOwner() == root) proc(c);
}

// Applies the streamed tab order and then the layout that Realign skipped while loading.
void TWinControl::Loaded() {
  TControl::Loaded();
  FixupTabList();
  Realign();
}

TCanvas* TWinControl::GetWindowCanvas() {
  if (!FWindowCanvas) FWindowCanvas = std::make_unique<TCanvas>();
  return FWindowCanvas.get();
}

// The guard clears the canvas painter even if PaintWindow throws; the explicit reset covers the
// normal path. Graphic children are painted after the window's own content, so they appear above
// it.
void TWinControl::PaintHandler(TPainterBackend& painter) {
  TCanvas* canvas = GetWindowCanvas();
  struct TUnbind {
    TCanvas* Canvas;
    ~TUnbind() { Canvas->SetPainter(nullptr); }
  } unbind{canvas};
  canvas->SetPainter(&painter);
  PaintWindow(canvas);
  canvas->SetPainter(nullptr);
  PaintControls(painter);
}

void TWinControl::PaintWindow(TCanvas* canvas) {
  canvas->GetPainter()->FillRect(GetClientRect(), ColorToRGB(FColor));
}

// Each visible, non-empty graphic child is drawn in list order with the painter state saved. The
// origin moves to the child's position plus the client offset and clipping is limited to the
// child's size, so Paint draws in child coordinates starting at (0,0). The guard unbinds the
// child's canvas and restores the painter even if Paint throws.
void TWinControl::PaintControls(TPainterBackend& painter) {
  for (TControl* c : std::vector<TControl*>(FControls)) {
    auto* g = dynamic_cast<TGraphicControl*>(c);
    if (!g || !g->FVisible || g->FWidth <= 0 || g->FHeight <= 0) continue;
    painter.Save();
    struct TRestore {
      TPainterBackend& P;
      TCanvas* Canvas;
      ~TRestore() {
        Canvas->SetPainter(nullptr);
        P.Restore();
      }
    } restore{painter, g->FCanvas.get()};
    painter.Translate(g->FLeft + GetClientOffset().X, g->FTop + GetClientOffset().Y);
    painter.IntersectClip({0, 0, g->FWidth, g->FHeight});
    g->FCanvas->SetPainter(&painter);
    g->Paint();
  }
}

// ------------------------------------------------------------------ TCustomControl, TGraphicControl

const TClassInfo& TCustomControl::StaticClass() {
  static const TClassInfo& info =
      TClassBuilder<TCustomControl>("TCustomControl", &TWinControl::StaticClass()).Build();
  return info;
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}

void TCustomControl::PaintWindow(TCanvas* canvas) {
  // Controls with csOpaque skip the background fill; Paint then draws on the canvas bound in
  // PaintHandler.
  if (!FControlStyle.Contains(csOpaque)) canvas->GetPainter()->FillRect(GetClientRect(), ColorToRGB(FColor));
  Paint();
}

const TClassInfo& TGraphicControl::StaticClass() {
  static const TClassInfo& info =
      TClassBuilder<TGraphicControl>("TGraphicControl", &TControl::StaticClass()).Build();
  return info;
}

// Each graphic control owns a canvas that PaintControls binds to the parent's painter only while
// Paint runs.
TGraphicControl::TGraphicControl(TComponent* owner)
    : TControl(owner), FCanvas(std::make_unique<TCanvas>()) {}

TGraphicControl::~TGraphicControl() = default;

}  // namespace fw
