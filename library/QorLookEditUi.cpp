#include "library/QorLookEditUi.h"

#include "framework/core/TypInfo.h"
#include "framework/stream/Classes.h"

namespace qor {

// ------------------------------------------------------------------ TQorLookupEdit

const fw::TClassInfo& TQorLookupEdit::StaticClass() {
  static const fw::TClassInfo& info =
      fw::TClassBuilder<TQorLookupEdit>("TQorLookupEdit", &fw::TMaskEdit::StaticClass()).Build();
  return info;
}

TQorLookupEdit::TQorLookupEdit(fw::TComponent* owner) : fw::TMaskEdit(owner) { SetVisible(false); }

void TQorLookupEdit::ShowEdit() {}

void TQorLookupEdit::KeyDown(std::uint16_t& key, fw::TShiftState shift) { fw::TMaskEdit::KeyDown(key, shift); }

void TQorLookupEdit::KeyPress(fw::TKeyChar& key) { fw::TMaskEdit::KeyPress(key); }

void TQorLookupEdit::DoExit() { fw::TMaskEdit::DoExit(); }

// ------------------------------------------------------------------ data links

const fw::TClassInfo& TQorCustomDataSourceLink::StaticClass() {
  static const fw::TClassInfo& info =
      fw::TClassBuilder<TQorCustomDataSourceLink>("TQorCustomDataSourceLink", &fw::TDataSourceLink::StaticClass())
          .Build();
  return info;
}

void TQorCustomDataSourceLink::HideEditWindow() {}

const fw::TClassInfo& TQorDataSourceLink::StaticClass() {
  static const fw::TClassInfo& info =
      fw::TClassBuilder<TQorDataSourceLink>("TQorDataSourceLink", &TQorCustomDataSourceLink::StaticClass()).Build();
  return info;
}

void TQorDataSourceLink::UpdateData() { TQorCustomDataSourceLink::UpdateData(); }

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
}

void TQorDBLookupCombo::SetQorDataField(const std::string& name) {
  if (name != GetDataField() && !name.empty() && !GetDataField().empty()) SetDataField(std::string());
  SetDataField(name);
}

void TQorDBLookupCombo::ShowEditWindow(fw::TKeyChar) {}

void TQorDBLookupCombo::Loaded() { TQorCustomDBLookupCombo::Loaded(); }

void TQorDBLookupCombo::KeyDown(std::uint16_t& key, fw::TShiftState shift) {
  TQorCustomDBLookupCombo::KeyDown(key, shift);
}

void TQorDBLookupCombo::KeyPress(fw::TKeyChar& key) { TQorCustomDBLookupCombo::KeyPress(key); }

void TQorDBLookupCombo::AutoDropDown(fw::TKeyChar) { DropDown(); }

void TQorDBLookupCombo::KeyDownHandler(fw::TObject*, std::uint16_t&, fw::TShiftState) {}

// ------------------------------------------------------------------ registration

void RegisterQorLookComboClasses() {
  fw::RegisterClasses({&TQorCustomDBLookupCombo::StaticClass(), &TQorDBLookupCombo::StaticClass()});
}

}  // namespace qor
