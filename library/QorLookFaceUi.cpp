// The lookup combo's keys, mouse and face: Ctrl+Enter, Ctrl+Z, Alt+F1 and Up/Down on the
// closed combo; clicks that focus before they open; the face painted column by column
// like a row of the drop-down list, with the search column marked, the search text in
// blue and a key missing from the list in red.
#include "library/QorLookComboUi.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Text.h"
#include "framework/data/DataSet.h"
#include "framework/data/Field.h"
#include "framework/ui/Graphics.h"
#include "library/QorLookListUi.h"

namespace qor {

/*
** Keys, before the base's handling (which fires OnKeyDown, moves a closed list on Up and
** Down, and passes other keys to the open list). PendingKey remembers an Enter in the open
** list, so that the close-up ending the cycle turns it into a Tab.
*/
void TQorCustomDBLookupCombo::KeyDown(std::uint16_t& key, fw::TShiftState shift) {
  auto alive = AliveToken();
  FPendingKey = 0;
  bool visible = GetListVisible();
  bool alt = shift.Contains(fw::ssAlt), ctrl = shift.Contains(fw::ssCtrl);
  switch (key) {
    case fw::VK_UP:
    case fw::VK_DOWN:
      if (visible && alt) {
        CloseUp(true);
        key = 0;
      } else if (!visible && !alt && (FieldHasFilter() || !ActualOptions().Contains(foUpDownInClose))) {
        key = 0;
      }
      break;
    case fw::VK_RETURN:
      if (visible && ctrl) {
        FImmediateSelect = true;
        fw::TKeyChar enter = 13;
        KeyPress(enter);
        key = 0;
      } else if (visible) {
        FPendingShift = shift;
        FPendingKey = fw::VK_RETURN;
      } else if (ctrl) {
        key = 0;
        DropDown();
      }
      break;
    case 'Z':
      if (shift == fw::TShiftState{fw::ssCtrl}) {
        key = 0;
        if (visible) {
          CloseUp(false);
          if (alive.expired()) return;
          ChangeListFieldIndex(ActualListFieldIndex() + 1);
          DropDown();
        } else {
          ChangeListFieldIndex(ActualListFieldIndex() + 1);
        }
      }
      break;
    case fw::VK_F1:
      if (alt) {
        key = 0;
        EditData();
      }
      break;
    default: break;
  }
  if (alive.expired()) return;
  fw::TDBLookupComboBox::KeyDown(key, shift);
}

void TQorCustomDBLookupCombo::KeyPress(fw::TKeyChar& key) {
  auto alive = AliveToken();
  if (GetListVisible() && (key == 13 || key == 27)) {
    CloseUp(key == 13);
    key = 0;
  }
  if (alive.expired()) return;
  fw::TDBLookupComboBox::KeyPress(key);
}

/*
** The first click on an unfocused combo only focuses it, unless it hits the button; a
** click while the list is shown closes it without choosing and does not open it again.
** Alt+click calls the edit form and nothing else.
*/
void TQorCustomDBLookupCombo::MouseDown(fw::TMouseButton button, fw::TShiftState shift, int x, int y) {
  auto alive = AliveToken();
  FPendingKey = 0;
  if (button == fw::mbLeft && shift.Contains(fw::ssAlt)) {
    EditData();
    return;
  }
  bool noDrop = false;
  if (button == fw::mbLeft) {
    if (!GetHasFocus()) {
      int cw = GetClientWidth();
      noDrop = !fw::PtInRect({cw - GetButtonWidth(), 0, cw, GetClientHeight()}, {x, y});
    }
    if (!Focused() && CanFocus()) SetFocus();
    if (alive.expired() || !GetHasFocus()) return;
    if (GetListVisible()) {
      CloseUp(false);
      if (alive.expired()) return;
      noDrop = true;
    }
  }
  bool hidden = noDrop && FListActive;
  if (hidden) FListActive = false;
  try {
    fw::TDBLookupComboBox::MouseDown(button, shift, x, y);
  } catch (...) {
    if (hidden && !alive.expired()) FListActive = true;
    throw;
  }
  if (hidden && !alive.expired()) FListActive = true;
}

void TQorCustomDBLookupCombo::QorListMouseUp(fw::TObject*, fw::TMouseButton button, fw::TShiftState, int x, int y) {
  if (button == fw::mbLeft) CloseUp(fw::PtInRect(GetDataList()->GetClientRect(), {x, y}));
}

void TQorCustomDBLookupCombo::CMCancelMode(fw::TControl* sender) {
  if (sender != this && sender != GetDataList()) CloseUp(false);
}

void TQorCustomDBLookupCombo::WMKillFocus() {
  auto alive = AliveToken();
  CloseUp(false);
  if (alive.expired()) return;
  fw::TDBLookupComboBox::WMKillFocus();
}

/*
** The face: one column per list field, as wide as in the drop-down list, the last one up
** to the button. The column texts come, first match, from the search text of the open
** list (in the search column), the lookup field's result values, the lookup field's text
** (painted as a copy), the base's text (one column), the record of KeyValue in the list
** dataset, or KeyValue itself in the key column (red unless foValueNotInLookup allows a
** key that the list lacks). Colours set on the way stay for what is drawn after them.
** Without an open list dataset the base draws the face.
*/
void TQorCustomDBLookupCombo::Paint() {
  fw::TDataSet* ds = nullptr;
  try {
    ds = GetListLink() ? GetListLink()->GetDataSet() : nullptr;
    if (ds && !ds->GetActive()) ds = nullptr;
  } catch (...) {
    ds = nullptr;
  }
  if (!ds) {
    fw::TDBLookupComboBox::Paint();
    return;
  }
  fw::TCanvas* c = GetCanvas();
  c->SetFont(GetFont());
  if (FOnSetFont) FOnSetFont(this, GetListKeyField(), c->GetFont());
  fw::TColor color = GetColor();
  c->GetBrush()->SetColor(color);
  const std::string search = GetQorDataList()->GetSearchText();
  if (!search.empty() && fw::ColorToRGB(color) != fw::clBlue) c->GetFont()->SetColor(fw::clBlue);
  bool paintCopy = FControlState.Contains(fw::csPaintCopy);
  bool selected = GetHasFocus() && !GetListVisible() && !paintCopy;
  c->GetPen()->SetColor(fw::ColorToRGB(color) != fw::ColorToRGB(fw::clBtnFace) ? fw::clBtnFace : fw::clBtnShadow);
  if (selected) {
    c->GetFont()->SetColor(fw::clHighlightText);
    c->GetBrush()->SetColor(fw::clHighlight);
  }
  if (!IsEnabledInTree()) c->GetFont()->SetColor(fw::clGrayText);
  const int cw = GetClientWidth(), ch = GetClientHeight();
  const int w0 = c->TextWidth("0");
  const std::vector<fw::TField*>& fields = GetListFields();
  const int last = static_cast<int>(fields.size()) - 1;
  const int col = ActualListFieldIndex();
  fw::TField* data = GetField();
  auto* look = dynamic_cast<TQorLookField*>(data);

  std::vector<std::string> recordTexts;
  enum { KeyMissing, Search, LookResult, LookCopy, BaseText, ListRecord } mode = KeyMissing;
  if (!search.empty()) {
    mode = Search;
  } else if (look && look->GetDataSet() && look->GetDataSet()->GetState() != fw::dsSetKey) {
    mode = LookResult;
  } else if (data && last == 0 && paintCopy && data->GetLookup()) {
    mode = LookCopy;
  } else if (data && last == 0) {
    mode = BaseText;
  } else if (!GetKeyValue().IsNull() && !FKeyFieldName.empty()) {
    // The record of KeyValue becomes the list dataset's current one; while the list is
    // shown, its highlighted row is put back as the current record once the texts are read.
    fw::TBookmark mark = GetListVisible() ? ds->GetBookmark() : fw::NoBookmark;
    try {
      if (ds->Locate(FKeyFieldName, GetKeyValue(), {})) {
        mode = ListRecord;
        for (fw::TField* f : fields) recordTexts.push_back(f->GetDisplayText());
      }
    } catch (const fw::Exception&) {
    }
    if (mark != fw::NoBookmark) {
      try {
        ds->GotoBookmark(mark);
      } catch (const fw::Exception&) {
      }
    }
  }

  fw::TRect r{0, 0, 1, ch};
  for (int i = 0; i <= last; ++i) {
    fw::TField* f = fields[static_cast<std::size_t>(i)];
    int w = i < last ? f->GetDisplayWidth() * w0 + 4 : cw - r.Right - GetButtonWidth();
    std::string text;
    switch (mode) {
      case Search: text = i == col ? search : std::string(); break;
      case LookResult:
        look->CurrentResultIndex = i;
        text = look->GetDisplayText();
        break;
      case LookCopy: text = data->GetDisplayText(); break;
      case BaseText: text = GetText(); break;
      case ListRecord: text = recordTexts[static_cast<std::size_t>(i)]; break;
      case KeyMissing:
        if (!GetKeyValue().IsNull() && fw::SameText(FKeyFieldName, f->GetFieldName())) {
          text = GetKeyValue().AsString();
          if (!ActualOptions().Contains(foValueNotInLookup) && fw::ColorToRGB(color) != fw::clRed)
            c->GetFont()->SetColor(fw::clRed);
        }
        break;
    }
    int x = 2;
    switch (f->GetAlignment()) {
      case fw::taRightJustify: x = w - c->TextWidth(text) - 3; break;
      case fw::taCenter: x = (w - c->TextWidth(text)) / 2; break;
      default: break;
    }
    r.Left = r.Right;
    r.Right += w;
    c->TextRect(r, r.Left + x, 2, text);
    if (i < last) {
      c->MoveTo(r.Right, r.Top);
      c->LineTo(r.Right, r.Bottom);
      ++r.Right;
      if (r.Right >= cw) break;
    }
    if (GetHasFocus() && i == col) {
      c->MoveTo(r.Left + 1, ch - 3);
      c->LineTo(r.Left + 13, ch - 3);
    }
  }
  if (mode == LookResult) look->CurrentResultIndex = -1;
  int b = cw - GetButtonWidth();
  if (selected) c->DrawFocusRect({1, 0, b, ch});
  unsigned state = fw::DFCS_SCROLLCOMBOBOX;
  if (!GetListActive())
    state |= fw::DFCS_INACTIVE;
  else if (FPressed)
    state |= fw::DFCS_FLAT | fw::DFCS_PUSHED;
  fw::DrawFrameControl(c, {b, 0, cw, ch}, fw::DFC_SCROLL, state);
}

}  // namespace qor
