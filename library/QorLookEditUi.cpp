#include "library/QorLookEditUi.h"

#include <memory>

#include "framework/core/Scoped.h"
#include "framework/core/Text.h"
#include "framework/core/TypInfo.h"
#include "framework/data/DataSet.h"
#include "framework/data/Field.h"
#include "framework/stream/Classes.h"
#include "framework/ui/Forms.h"
#include "framework/ui/Graphics.h"
#include "library/QorConst.h"
#include "library/QorDB.h"
#include "library/QorLookMenuUi.h"
#include "library/QorPasUi.h"

namespace qor {

namespace {

/// A digit of a code: "0" to "9".
bool IsCodeDigit(fw::TKeyChar key) { return key >= '0' && key <= '9'; }

/// A letter of a name: Latin letters, and the characters from 192 on (the accented Latin
/// letters and every other alphabet, Cyrillic among them).
bool IsNameLetter(fw::TKeyChar key) {
  return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z') || key >= 192;
}

/// A printable character other than Space.
bool IsTypedChar(fw::TKeyChar key) { return key >= 33 && key != 127; }

/// Gives the combo the focus when it can take it (a combo on a hidden form cannot).
void FocusCombo(TQorDBLookupCombo* combo) {
  if (combo->CanFocus()) combo->SetFocus();
}

/// The typed text as a value of the field's type: a date for date fields, a float for
/// floating-point (and currency) fields, an integer for the other numeric fields, the text
/// itself otherwise. EConvertError when the text does not fit. The search of a column
/// compares values of its own type, so a code typed over a numeric column is converted
/// too (prefix matching applies to text columns).
fw::Variant KeyFromText(const fw::TField* keyField, const std::string& text) {
  if (dynamic_cast<const fw::TDateTimeField*>(keyField)) return fw::Variant::FromText(text, fw::varDate);
  if (dynamic_cast<const fw::TFloatField*>(keyField)) return fw::Variant::FromText(text, fw::varDouble);
  if (dynamic_cast<const fw::TLargeintField*>(keyField)) return fw::Variant::FromText(text, fw::varInt64);
  if (dynamic_cast<const fw::TNumericField*>(keyField)) return fw::Variant::FromText(text, fw::varInteger);
  return fw::Variant(text);
}

}  // namespace

// ------------------------------------------------------------------ TQorLookupEdit

const fw::TClassInfo& TQorLookupEdit::StaticClass() {
  static const fw::TClassInfo& info =
      fw::TClassBuilder<TQorLookupEdit>("TQorLookupEdit", &fw::TMaskEdit::StaticClass()).Build();
  return info;
}

TQorLookupEdit::TQorLookupEdit(fw::TComponent* owner) : fw::TMaskEdit(owner) {
  SetVisible(false);
  // Reached through its combo only, never by tabbing.
  SetTabStop(false);
}

void TQorLookupEdit::ShowEdit() {
  if (FCombo && FCombo->GetOnExit()) {
    FSavedOnExit = FCombo->GetOnExit();
    FCombo->SetOnExit({});
  }
  SetVisible(true);
  SetFocus();
  FEditing = true;
}

unsigned TQorLookupEdit::GetDlgCode() const { return fw::TMaskEdit::GetDlgCode() | fw::DLGC_WANTALLKEYS; }

void TQorLookupEdit::CNKeyDown(std::uint16_t& key, fw::TShiftState shift) {
  if (key == fw::VK_TAB && FCombo) {
    TQorDBLookupCombo* combo = FCombo;
    auto alive = AliveToken();
    FRefused = false;
    FocusCombo(combo);  // leaving the window stores the text
    key = 0;
    if (alive.expired()) return;
    // A refused text keeps the focus on the combo rather than moving on past it.
    if (!FRefused) fw::PostMessage(combo, fw::WM_KEYDOWN, fw::VK_TAB, 0);
  }
  fw::TMaskEdit::CNKeyDown(key, shift);
}

void TQorLookupEdit::KeyPress(fw::TKeyChar& key) {
  const fw::TKeyChar typed = key;
  auto alive = AliveToken();
  fw::TMaskEdit::KeyPress(key);
  if (alive.expired() || (typed != 13 && typed != 27)) return;
  // The character closes the window; it types nothing into it.
  key = 0;
  if (typed == 27) FAcceptOnExit = false;
  FRefused = false;
  SetVisible(false);  // leaving the window stores the text
  TQorDBLookupCombo* combo = FCombo;
  if (!combo || alive.expired()) return;
  auto comboAlive = combo->AliveToken();
  FocusCombo(combo);
  // Enter moves on through the combo's own Enter handling, unless the text was refused.
  if (typed == 13 && !comboAlive.expired() && !alive.expired() && !FRefused) {
    std::uint16_t enter = fw::VK_RETURN;
    combo->KeyDown(enter, {});
  }
}

void TQorLookupEdit::DoExit() {
  fw::TMaskEdit::DoExit();
  if (FSavedOnExit) {
    if (FCombo) FCombo->SetOnExit(FSavedOnExit);
    FSavedOnExit = {};
  }
  if (!FCombo) return;
  FEditing = false;
  // Storing may free the combo, and the window with it.
  fw::TScopeExit done([this, self = AliveToken()] {
    if (self.expired()) return;
    FAcceptOnExit = true;
    SetVisible(false);
  });
  if (GetReadOnly() || !FAcceptOnExit) return;
  TQorDBLookupCombo* combo = FCombo;
  const std::string text = GetText();
  if (auto* field = dynamic_cast<TQorLookField*>(combo->GetField()); field && field->GetSetEditValue()) {
    field->GetSetEditValue()(field, text);
    return;
  }
  if (text.empty()) {
    combo->ChooseKeyValue(fw::Variant());
    return;
  }
  auto alive = combo->AliveToken();
  try {
    const auto& fields = combo->GetListFields();
    const int column = combo->GetEditColumn();
    fw::TField* keyField = combo->GetListKeyField();
    fw::TField* editField =
        column >= 0 && column < static_cast<int>(fields.size()) ? fields[static_cast<std::size_t>(column)] : nullptr;
    if (!keyField || !editField) fw::DatabaseError(SIncorrectInformation);  // the list is gone
    if (combo->ActualOptions().Contains(foValueNotInLookup) &&
        fw::SameText(editField->GetFieldName(), keyField->GetFieldName())) {
      combo->ChooseKeyValue(KeyFromText(keyField, text));
    } else if (combo->GetListLink()->GetDataSet()->Locate(editField->GetFieldName(), KeyFromText(editField, text),
                                                          {fw::loCaseInsensitive, fw::loPartialKey})) {
      combo->ChooseKeyValue(keyField->GetAsVariant());
    } else {
      FRefused = true;
      QorApp()->ShowMessageNoRefresh(SIncorrectValue);
      if (!alive.expired()) FocusCombo(combo);
    }
  } catch (...) {
    if (alive.expired()) throw;
    FRefused = true;
    FocusCombo(combo);
    QorApp()->ShowMessageNoRefresh(SIncorrectInformation);
  }
}

// ------------------------------------------------------------------ data links

const fw::TClassInfo& TQorCustomDataSourceLink::StaticClass() {
  static const fw::TClassInfo& info =
      fw::TClassBuilder<TQorCustomDataSourceLink>("TQorCustomDataSourceLink", &fw::TDataSourceLink::StaticClass())
          .Build();
  return info;
}

void TQorCustomDataSourceLink::HideEditWindow() {
  auto* combo = dynamic_cast<TQorDBLookupCombo*>(GetLookupControl());
  if (!combo) return;
  TQorLookupEdit* edit = combo->GetEditWindow();
  if (!edit || !edit->Focused()) return;
  // Leaving the window is what stores the typed code (its DoExit).
  edit->SetVisible(false);
  FocusCombo(combo);
}

const fw::TClassInfo& TQorDataSourceLink::StaticClass() {
  static const fw::TClassInfo& info =
      fw::TClassBuilder<TQorDataSourceLink>("TQorDataSourceLink", &TQorCustomDataSourceLink::StaticClass()).Build();
  return info;
}

void TQorDataSourceLink::UpdateData() {
  auto* combo = dynamic_cast<TQorDBLookupCombo*>(GetLookupControl());
  if (combo && combo->GetEditWindow() && combo->GetEditWindow()->GetEditing()) HideEditWindow();
  TQorCustomDataSourceLink::UpdateData();
}

// ------------------------------------------------------------------ TQorDBLookupCombo

const fw::TClassInfo& TQorDBLookupCombo::StaticClass() {
  using C = TQorDBLookupCombo;
  static const fw::TClassInfo& info =
      fw::TClassBuilder<C>("TQorDBLookupCombo", &TQorCustomDBLookupCombo::StaticClass())
          .Prop("DataField", &C::GetDataField, &C::SetQorDataField)
          .Prop("OnKeyDown", &C::GetOnKeyDown, &C::SetOnKeyDown)
          .Build();
  return info;
}

TQorDBLookupCombo::TQorDBLookupCombo(fw::TComponent* owner) : TQorCustomDBLookupCombo(owner) {
  SetDataLink(std::make_unique<TQorDataSourceLink>());
  fw::TWinControl::SetOnKeyDown(fw::Method<&TQorDBLookupCombo::KeyDownHandler>(this));
}

TQorDBLookupCombo::~TQorDBLookupCombo() {
  if (TQorLookupEdit* edit = FEditWindow) {
    edit->SetCombo(nullptr);
    delete edit;  // Notification clears FEditWindow
    FEditWindow = nullptr;
  }
}

void TQorDBLookupCombo::Notification(fw::TComponent* component, fw::TOperation operation) {
  TQorCustomDBLookupCombo::Notification(component, operation);
  if (operation == fw::TOperation::opRemove && component == FEditWindow) FEditWindow = nullptr;
}

void TQorDBLookupCombo::SetQorDataField(const std::string& name) {
  if (name != GetDataField() && !name.empty() && !GetDataField().empty()) SetDataField(std::string());
  SetDataField(name);
}

void TQorDBLookupCombo::ShowEditWindow(fw::TKeyChar key) {
  const auto& fields = GetListFields();
  if (fields.empty()) return;
  if (!FEditWindow) {
    std::unique_ptr<TQorLookupEdit> edit;
    try {
      edit = std::make_unique<TQorLookupEdit>(this);
    } catch (...) {
      QorApp()->ShowMessageNoRefresh(SErrorCreateEditKod);
      return;
    }
    try {
      edit->SetCombo(this);
      edit->SetFont(GetFont());
      if (!GetParent()) return;  // nowhere to put it: discarded
      edit->SetParent(GetParent());
      edit->BringToFront();
    } catch (...) {
      return;
    }
    FEditWindow = edit.release();
  }
  TQorLookupEdit* edit = FEditWindow;
  const TQorLookFieldOptions options = ActualOptions();

  // Read-only when the field that receives the key cannot be modified.
  bool readOnly = GetReadOnly();
  if (fw::TField* f = GetField()) {
    fw::TField* target = f->GetLookup() ? f->GetDataSet()->FindField(f->GetKeyFields()) : f;
    readOnly = readOnly || !target || !target->CanModify();
  }
  if (readOnly) key = 0;
  edit->SetReadOnly(readOnly);
  edit->SetText(std::string());

  const int count = static_cast<int>(fields.size());
  int column = options.Contains(foKeyFieldEdit) ? -1 : ActualListFieldIndex();
  if (options.Contains(foAutoCodeName)) {
    if (IsCodeDigit(key))
      column = 0;
    else if (IsNameLetter(key) && count >= 2)
      column = 1;
  }
  if (column >= count) column = 0;

  fw::TField* keyField = GetListKeyField();
  bool keyColumnFound = false;
  for (int i = 0; keyField && i < count; ++i) {
    fw::TField* f = fields[static_cast<std::size_t>(i)];
    if (!fw::SameText(f->GetFieldName(), keyField->GetFieldName())) continue;
    if (column < 0) column = i;
    if (i == column) {
      edit->SetEditMask(f->GetEditMask());
      if (key == 0 && !GetKeyValue().IsNull()) edit->SetText(GetKeyValue().AsString());
      keyColumnFound = true;
    }
    break;
  }
  if (!keyColumnFound) {
    if (column < 0) column = ActualListFieldIndex();
    if (column < 0 || column >= count) column = 0;
    fw::TField* f = fields[static_cast<std::size_t>(column)];
    edit->SetEditMask(f->GetEditMask());
    if (key == 0 && keyField && !GetKeyValue().IsNull() &&
        GetListLink()->GetDataSet()->Locate(keyField->GetFieldName(), GetKeyValue(), {}))
      edit->SetText(f->GetAsString());
  }
  FEditColumn = static_cast<std::int16_t>(column);

  // Over the column, in the parent's coordinates: the face draws a column of
  // DisplayWidth characters in DisplayWidth * C0 + 4 pixels and a 1-pixel separator.
  fw::TCanvas canvas;
  canvas.SetFont(GetFont());
  const int c0 = canvas.TextWidth("0");
  const int top = GetTop();
  const int bottom = top + GetHeight();  // the 3-D border adds the last row
  int left = GetLeft() + (column != 0 ? 2 : 0) + 1;
  for (int i = 0; i < column; ++i) left += fields[static_cast<std::size_t>(i)]->GetDisplayWidth() * c0 + 5;
  int right = left + fields[static_cast<std::size_t>(column)]->GetDisplayWidth() * c0 + 5 + (column == 0 ? 2 : 0);
  const int max = GetLeft() + GetClientWidth() + 1 - GetButtonWidth();
  if (right > max) {
    left = GetLeft() + 1;
    right = max;
  }
  if (column == count - 1) right = max;

  if (fw::TDataSet* ds = GetDataLink()->GetDataSet(); ds && !readOnly && ds->GetState() == fw::dsBrowse) ds->Edit();
  edit->SetBounds(left, top, right - left, bottom - top);
  edit->ShowEdit();
}

void TQorDBLookupCombo::Loaded() {
  TQorCustomDBLookupCombo::Loaded();
  if (!HasState(fw::csDesigning) && !GetPopupMenu()) SetPopupMenu(GetDBLookupPopup());
}

void TQorDBLookupCombo::KeyDown(std::uint16_t& key, fw::TShiftState shift) {
  FSkipSpace = false;
  if ((key == fw::VK_F2 || key == fw::VK_SPACE) && !GetListVisible() && ActualOptions().Contains(foEditWindow)) {
    auto alive = AliveToken();
    const bool space = key == fw::VK_SPACE;
    key = 0;
    ShowEditWindow(0);
    if (alive.expired()) return;
    FSkipSpace = space && FEditWindow && FEditWindow->GetVisible();
  }
  TQorCustomDBLookupCombo::KeyDown(key, shift);
}

void TQorDBLookupCombo::KeyPress(fw::TKeyChar& key) {
  if (FSkipSpace && key == ' ') {
    // The Space that opened the edit window searches nothing.
    FSkipSpace = false;
    key = 0;
    return;
  }
  FSkipSpace = false;
  if (IsTypedChar(key) && !GetListVisible()) {
    auto alive = AliveToken();
    const TQorLookFieldOptions options = ActualOptions();
    if (!options.Contains(foAutoDropDown) && options.Contains(foEditWindow)) {
      ShowEditWindow(key);
      if (alive.expired()) return;
      if (FEditWindow && FEditWindow->GetVisible()) {
        fw::PostMessage(FEditWindow, fw::WM_CHAR, key, 0);
        key = 0;
        return;
      }
    }
    AutoDropDown(key);
    if (alive.expired()) return;
  }
  TQorCustomDBLookupCombo::KeyPress(key);
}

void TQorDBLookupCombo::AutoDropDown(fw::TKeyChar key) {
  if (ActualOptions().Contains(foAutoCodeName)) {
    if (IsCodeDigit(key))
      ChangeListFieldIndex(0);
    else if (IsNameLetter(key))
      ChangeListFieldIndex(1);
  }
  DropDown();
}

void TQorDBLookupCombo::KeyDownHandler(fw::TObject*, std::uint16_t& key, fw::TShiftState shift) {
  if (FOnKeyDown) FOnKeyDown(this, key, shift);
  if (!GetListVisible()) EnterToTab(this, key, shift);
}

// ------------------------------------------------------------------ registration

void RegisterQorLookComboClasses() {
  fw::RegisterClasses({&TQorCustomDBLookupCombo::StaticClass(), &TQorDBLookupCombo::StaticClass()});
}

}  // namespace qor
