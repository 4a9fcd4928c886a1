#include "library/QorLookComboUi.h"

#include "framework/core/TypInfo.h"
#include "framework/stream/Classes.h"
#include "framework/core/Filer.h"
#include "framework/core/Text.h"
#include <algorithm>
#include <vector>

#include "framework/core/Consts.h"
#include "framework/core/Exceptions.h"
#include "framework/data/DataSet.h"
#include "framework/data/DataSource.h"
#include "framework/data/Field.h"
#include "library/QorConst.h"
#include "library/QorDBFun.h"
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
  GetDataList()->SetOnMouseUp(fw::Method<&TQorCustomDBLookupCombo::QorListMouseUp>(this));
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
  // References a drop-down cycle keeps for its end.
  if (component == FSavedDataSource) FSavedDataSource = nullptr;
  if (component == FSavedListSource) FSavedListSource = nullptr;
  if (component == FDropDownField) FDropDownField = nullptr;
}

// ------------------------------------------------------------------ settings in force

namespace {

TQorLookField* LookFieldOf(fw::TField* field) { return dynamic_cast<TQorLookField*>(field); }

}  // namespace

bool TQorCustomDBLookupCombo::ActualHeadLine() const {
  TQorLookField* f = LookFieldOf(GetField());
  return f ? f->GetHeadLine() : FHeadLine;
}

fw::TColor TQorCustomDBLookupCombo::ActualHeadColor() const {
  TQorLookField* f = LookFieldOf(GetField());
  return f ? f->GetHeadColor() : FHeadColor;
}

TQorLookFieldOptions TQorCustomDBLookupCombo::ActualOptions() const {
  TQorLookField* f = LookFieldOf(GetField());
  return f ? f->GetOptions() : FOptions;
}

int TQorCustomDBLookupCombo::ActualListFieldIndex() const {
  TQorLookField* f = LookFieldOf(GetField());
  return f ? f->GetListFieldIndex() : GetListFieldIndex();
}

bool TQorCustomDBLookupCombo::ValidLevelIndex() const {
  TQorLookupLevelCol* levels = ActualLevels();
  return levels && FLevelIndex >= 0 && FLevelIndex <= levels->GetCount() - 1;
}

std::string TQorCustomDBLookupCombo::ActualFilterField() const {
  if (ValidLevelIndex()) return ActualLevels()->GetItem(FLevelIndex)->GetFilterField();
  TQorLookField* f = LookFieldOf(GetField());
  if (GetLookupMode() && f) return f->GetLookupFilterField();
  return FLookupFilterField;
}

std::string TQorCustomDBLookupCombo::ActualFilterKey() const {
  if (ValidLevelIndex()) return {};
  return FDropDownField ? FDropDownField->GetLookupFilterKey() : FLookupFilterKey;
}

std::string TQorCustomDBLookupCombo::ActualLevelUp() const {
  if (ValidLevelIndex()) return {};
  TQorLookField* f = LookFieldOf(GetField());
  if (GetLookupMode() && f) return f->GetLookupLevelUp();
  return FLookupLevelUp;
}

std::string TQorCustomDBLookupCombo::ActualLevelDown() const {
  if (ValidLevelIndex()) return {};
  TQorLookField* f = LookFieldOf(GetField());
  if (GetLookupMode() && f) return f->GetLookupLevelDown();
  return FLookupLevelDown;
}

TQorLookupLevelCol* TQorCustomDBLookupCombo::ActualLevels() const {
  return FDropDownField ? FDropDownField->GetLookupLevels() : FLookupLevels.get();
}

bool TQorCustomDBLookupCombo::HasFilterEvent() const {
  if (ValidLevelIndex()) return false;
  return FDropDownField ? static_cast<bool>(FDropDownField->GetOnFilter()) : static_cast<bool>(FOnFilter);
}

bool TQorCustomDBLookupCombo::FieldHasFilter() const {
  TQorLookField* f = LookFieldOf(GetField());
  return f && (!f->GetLookupFilterKey().empty() || f->GetOnFilter());
}

// ------------------------------------------------------------------ levels and choices

/*
** Checks the combo's own levels (never a lookup field's): each needs a dataset, a key field
** and result fields; its dataset is opened when closed; the key field and every result
** field must exist. Raises "Lookup information for field '%s' is incomplete" or
** "%s: Field '%s' not found", naming the combo.
*/
void TQorCustomDBLookupCombo::CheckLevels() {
  for (int i = 0; i < FLookupLevels->GetCount(); ++i) {
    TQorLookupLevelItem* item = FLookupLevels->GetItem(i);
    fw::TDataSet* ds = item->GetDataSet();
    if (!ds || item->GetKeyField().empty() || item->GetResultFields().empty())
      fw::DatabaseErrorFmt(fw::SLookupInfoError, {GetName()});
    if (!ds->GetActive()) ds->Open();
    if (!ds->FindField(item->GetKeyField())) fw::DatabaseErrorFmt(fw::SFieldNotFound, {GetName(), item->GetKeyField()});
    try {
      CheckFieldNames(ds, item->GetResultFields());
    } catch (const fw::Exception&) {
      fw::DatabaseErrorFmt(fw::SFieldNotFound, {GetName(), item->GetResultFields()});
    }
  }
}

void TQorCustomDBLookupCombo::UpdateListFields() {
  try {
    GetQorListLink()->RebuildListFields();
  } catch (...) {
    KeyValueChanged();
    throw;
  }
  KeyValueChanged();
}

/*
** The search column: an index past the last column means the first. The columns are
** resolved anew (the face follows) and a TQorLookField data field keeps the choice.
*/
void TQorCustomDBLookupCombo::ChangeListFieldIndex(int index) {
  FListFieldIndex = index > static_cast<int>(FListFields.size()) - 1 ? 0 : std::max(0, index);
  GetQorListLink()->ActiveChanged();
  if (TQorLookField* f = LookFieldOf(GetField())) f->SetListFieldIndex(FListFieldIndex);
}

void TQorCustomDBLookupCombo::ChooseKeyValue(const fw::Variant& value) { SelectKeyValue(value); }

TOnEditDataEvent TQorCustomDBLookupCombo::GetEditDataHandler() const {
  if (TQorLookField* f = LookFieldOf(GetField()))
    if (f->GetOnEditData()) return f->GetOnEditData();
  if (FOnEditData) return FOnEditData;
  fw::TDataSet* list = GetListLink() ? GetListLink()->GetDataSet() : nullptr;
  if (!list) return {};
  const fw::TPropInfo* prop = fw::GetPropInfo(list, "OnEditData");
  if (!prop || prop->Kind != fw::TTypeKind::tkMethod) return {};
  return TOnEditDataEvent::FromMethod(fw::GetMethodProp(list, prop));
}

namespace {

/// The dataset of a data source that a component publishes under that name, or null.
fw::TDataSet* PublishedSourceDataSet(const fw::TObject* component, const char* name) {
  const fw::TPropInfo* prop = fw::GetPropInfo(component, name);
  if (!prop || prop->Kind != fw::TTypeKind::tkClass) return nullptr;
  auto* source = dynamic_cast<fw::TDataSource*>(fw::GetObjectProp(component, prop));
  return source ? source->GetDataSet() : nullptr;
}

}  // namespace

/*
** The edit-data call. While the edited record is being edited, its dataset and the chain
** of its masters carry the Tag 80 (so the automatic refresh neither re-reads nor opens
** them while the edit form is up) and get their old tags back afterwards, in the order
** they were marked, whatever the handler does. A TFieldReturn carries the key field name
** and the current key to the handler; when the handler set ValueReturned, the returned
** key is written into the key field of the edited record (put into edit state first), or
** into KeyValue without a data field. The handler's exceptions are swallowed.
*/
void TQorCustomDBLookupCombo::EditData() {
  TOnEditDataEvent handler = GetEditDataHandler();
  if (!handler) return;
  auto alive = AliveToken();
  fw::TField* f = GetField();
  std::vector<TItemDataSet> marked;
  if (f && f->GetDataSet() &&
      (f->GetDataSet()->GetState() == fw::dsEdit || f->GetDataSet()->GetState() == fw::dsInsert)) {
    for (fw::TDataSet* d = f->GetDataSet(); d;) {
      // A chain of masters that leads back to a marked dataset ends there.
      if (std::any_of(marked.begin(), marked.end(), [d](const TItemDataSet& m) { return m.DataSet == d; })) break;
      marked.push_back({d, d->GetTag()});
      d->SetTag(80);
      fw::TDataSet* next = PublishedSourceDataSet(d, "MasterSource");
      if (!fw::GetPropInfo(d, "MasterSource")) next = PublishedSourceDataSet(d, "DataSource");
      d = next;
    }
  }
  auto result = std::make_unique<TFieldReturn>(nullptr);
  result->FieldName = f && f->GetLookup() ? f->GetLookupKeyFields() : GetKeyField();
  result->Value = GetKeyValue();
  ValueReturned = false;
  try {
    handler(this, tsEditLookup, result.get());
  } catch (...) {
    // The edit form's failure is its own; the combo goes on with what was returned.
  }
  for (const TItemDataSet& m : marked) m.DataSet->SetTag(m.Tag);
  if (alive.expired() || !ValueReturned || GetReadOnly()) return;
  f = GetField();
  if (f) {
    if (f->GetLookup()) f = f->GetDataSet()->FindField(f->GetKeyFields());
    if (f && f->CanModify()) {
      fw::TDataSet* ds = f->GetDataSet();
      if (ds->GetState() != fw::dsEdit && ds->GetState() != fw::dsInsert) ds->Edit();
      f->SetAsVariant(result->Value);
    }
  } else {
    SetKeyValue(result->Value);
  }
}

void TQorCustomDBLookupCombo::Loaded() {
  fw::TDBLookupComboBox::Loaded();
  if (GetListLink()->GetActive() && GetListKeyField()) CheckLevels();
}

}  // namespace qor
