#include "library/QorLookComboUi.h"

#include "framework/core/TypInfo.h"
#include "framework/stream/Classes.h"
#include "framework/core/Filer.h"
#include "framework/core/Text.h"
#include "library/QorConst.h"
#include "library/QorLookListUi.h"

namespace qor {

const fw::TClassInfo& TQorCustomDBLookupCombo::StaticClass() {
  using C = TQorCustomDBLookupCombo;
  static const fw::TClassInfo& info =
      fw::TClassBuilder<C>("TQorCustomDBLookupCombo", &fw::TDBLookupComboBox::StaticClass())
          .Prop("HeadLine", &C::GetHeadLine, &C::SetHeadLine).Default(1)
          .Prop("HeadColor", &C::GetHeadColor, &C::SetHeadColor)
          .Prop("HeadLineCount", &C::GetHeadLineCount, &C::SetHeadLineCount).Default(1)
          .ReadOnlyProp("LookupLevels", &C::GetLookupLevels).Stored(false)
          .Prop("LookupFilterField", &C::GetLookupFilterField, &C::SetLookupFilterField)
          .Prop("LookupLevelUp", &C::GetLookupLevelUp, &C::SetLookupLevelUp)
          .Prop("LookupLevelDown", &C::GetLookupLevelDown, &C::SetLookupLevelDown)
          .Prop("LookupFilterKey", &C::GetLookupFilterKey, &C::SetLookupFilterKey)
          .Prop("Options", &C::GetOptions, &C::SetOptions).Default(DefaultLookFieldOptions)
          .Prop("OnEditData", &C::GetOnEditData, &C::SetOnEditData)
          .Prop("OnDropDown", &C::GetOnDropDown, &C::SetOnDropDown)
          .Prop("OnFilter", &C::GetOnFilter, &C::SetOnFilter)
          .Prop("OnSetFont", &C::GetOnSetFont, &C::SetOnSetFont)
          .Build();
  return info;
}

TQorCustomDBLookupCombo::TQorCustomDBLookupCombo(fw::TComponent* owner)
    : fw::TDBLookupComboBox(owner),
      FHeadLines(std::make_unique<fw::TStringList>()),
      FLookupLevels(std::make_unique<TQorLookupLevelCol>(this)) {
  FOptions = TQorLookFieldOptions::FromInt(DefaultLookFieldOptions);
  SetDataList(new TQorPopupDataList(this));
  SetListLink(std::make_unique<TQorListSourceLink>());
  fw::TDBLookupComboBox::SetOnDropDown([this](fw::TObject* sender) { DropDownHandler(sender); });
}

TQorCustomDBLookupCombo::~TQorCustomDBLookupCombo() {
  FHeadLines.reset();
  FLookupLevels.reset();
}

void TQorCustomDBLookupCombo::SetHeadLineCount(std::int16_t value) {
  if (value >= 1) FHeadLineCount = value;
}

TQorListSourceLink* TQorCustomDBLookupCombo::GetQorListLink() const {
  return static_cast<TQorListSourceLink*>(GetListLink());
}

TQorPopupDataList* TQorCustomDBLookupCombo::GetQorDataList() const {
  return static_cast<TQorPopupDataList*>(GetDataList());
}

void TQorCustomDBLookupCombo::DefineProperties(fw::TFiler* filer) {
  fw::TDBLookupComboBox::DefineProperties(filer);
  filer->DefineProperty(
      "LookupLevelsData",
      [this](fw::TReader& reader) {
        if (reader.ReadValue() != fw::TValueType::vaCollection)
          throw fw::EConvertError(fw::Format(SLookupLevelsDataNotCollection, {GetName()}));
        reader.ReadCollection(FLookupLevels.get());
      },
      [this](fw::TWriter& writer) { writer.WriteCollection(FLookupLevels.get()); },
      FLookupLevels->GetCount() > 0);
}

void TQorCustomDBLookupCombo::Notification(fw::TComponent* component, fw::TOperation operation) {
  fw::TDBLookupComboBox::Notification(component, operation);
  if (operation != fw::TOperation::opRemove || !FLookupLevels) return;
  for (int i = 0; i < FLookupLevels->GetCount(); ++i)
    if (FLookupLevels->LevelDataSet(i) == component) FLookupLevels->SetLevelDataSet(i, nullptr);
}

// ---- to be filled in: the settings in force, the drop-down cycle, keys, mouse and face

bool TQorCustomDBLookupCombo::ActualHeadLine() const { return FHeadLine; }
fw::TColor TQorCustomDBLookupCombo::ActualHeadColor() const { return FHeadColor; }
TQorLookFieldOptions TQorCustomDBLookupCombo::ActualOptions() const { return FOptions; }
int TQorCustomDBLookupCombo::ActualListFieldIndex() const { return GetListFieldIndex(); }
std::string TQorCustomDBLookupCombo::ActualFilterField() const { return FLookupFilterField; }
std::string TQorCustomDBLookupCombo::ActualFilterKey() const { return FLookupFilterKey; }
std::string TQorCustomDBLookupCombo::ActualLevelUp() const { return FLookupLevelUp; }
std::string TQorCustomDBLookupCombo::ActualLevelDown() const { return FLookupLevelDown; }
TQorLookupLevelCol* TQorCustomDBLookupCombo::ActualLevels() const { return FLookupLevels.get(); }
bool TQorCustomDBLookupCombo::HasFilterEvent() const { return static_cast<bool>(FOnFilter); }
bool TQorCustomDBLookupCombo::FieldHasFilter() const { return false; }
void TQorCustomDBLookupCombo::CheckLevels() {}
void TQorCustomDBLookupCombo::ChangeListFieldIndex(int index) { SetListFieldIndex(index); }
void TQorCustomDBLookupCombo::ChooseKeyValue(const fw::Variant& value) { SelectKeyValue(value); }
TOnEditDataEvent TQorCustomDBLookupCombo::GetEditDataHandler() const { return FOnEditData; }
void TQorCustomDBLookupCombo::EditData() {}
void TQorCustomDBLookupCombo::CloseUp(bool accept) { fw::TDBLookupComboBox::CloseUp(accept); }
void TQorCustomDBLookupCombo::Loaded() { fw::TDBLookupComboBox::Loaded(); }
void TQorCustomDBLookupCombo::KeyDown(std::uint16_t& key, fw::TShiftState shift) {
  fw::TDBLookupComboBox::KeyDown(key, shift);
}
void TQorCustomDBLookupCombo::KeyPress(fw::TKeyChar& key) { fw::TDBLookupComboBox::KeyPress(key); }
void TQorCustomDBLookupCombo::MouseDown(fw::TMouseButton button, fw::TShiftState shift, int x, int y) {
  fw::TDBLookupComboBox::MouseDown(button, shift, x, y);
}
void TQorCustomDBLookupCombo::CMCancelMode(fw::TControl* sender) { fw::TDBLookupComboBox::CMCancelMode(sender); }
void TQorCustomDBLookupCombo::WMKillFocus() { fw::TDBLookupComboBox::WMKillFocus(); }
void TQorCustomDBLookupCombo::Paint() { fw::TDBLookupComboBox::Paint(); }
void TQorCustomDBLookupCombo::DropDownHandler(fw::TObject* sender) {
  if (FOnDropDown) FOnDropDown(sender);
}
int TQorCustomDBLookupCombo::DropDownChars() const { return 0; }
void TQorCustomDBLookupCombo::CloseUpLevels(bool) {}
void TQorCustomDBLookupCombo::SetLevel(bool) {}
void TQorCustomDBLookupCombo::RestoreLevelBinding() {}
void TQorCustomDBLookupCombo::ApplyLookupFilter(const std::string&) {}
void TQorCustomDBLookupCombo::RestoreLookupFilter() {}
void TQorCustomDBLookupCombo::ApplyLevelFilter(const std::string&) {}
void TQorCustomDBLookupCombo::RestoreLevelFilter(bool) {}
void TQorCustomDBLookupCombo::QorListMouseUp(fw::TObject*, fw::TMouseButton, fw::TShiftState, int, int) {}

}  // namespace qor
