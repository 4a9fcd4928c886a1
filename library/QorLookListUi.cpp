#include "library/QorLookListUi.h"

#include <algorithm>

#include "framework/core/Consts.h"
#include "framework/core/Exceptions.h"
#include "framework/core/TypInfo.h"
#include "framework/data/DataSet.h"
#include "framework/data/Field.h"
#include "library/QorLook.h"
#include "library/QorLookComboUi.h"

namespace qor {

// ------------------------------------------------------------------ TQorListSourceLink

const fw::TClassInfo& TQorListSourceLink::StaticClass() {
  static const fw::TClassInfo& info =
      fw::TClassBuilder<TQorListSourceLink>("TQorListSourceLink", &fw::TListSourceLink::StaticClass()).Build();
  return info;
}

/*
** The list dataset was opened, closed or exchanged, or its fields changed. The combo's
** columns are resolved anew; then its face text is recomputed from them: a KeyValue that
** is set is put to Null and back, and each of the two changes makes the combo read its
** text again. A Null KeyValue only needs a repaint.
*/
void TQorListSourceLink::ActiveChanged() {
  auto* combo = dynamic_cast<TQorCustomDBLookupCombo*>(GetLookupControl());
  if (!combo) {
    fw::TListSourceLink::ActiveChanged();
    return;
  }
  auto refresh = [combo] {
    if (combo->GetKeyValue().IsNull()) {
      combo->Invalidate();
      return;
    }
    fw::Variant key = combo->GetKeyValue();
    combo->SetKeyValue(fw::Variant());
    combo->SetKeyValue(key);
  };
  try {
    RebuildListFields();
  } catch (...) {
    refresh();
    throw;
  }
  refresh();
}

void TQorListSourceLink::LayoutChanged() { ActiveChanged(); }

/*
** Resolution of the combo's key field and columns. Step by step: the list goes inactive
** first, so that any error below leaves it so; nothing is resolved without an active link
** and a key field name; while no level is walked the combo's own tree fields must be
** fields of the list dataset and its levels are checked (not while it is being loaded:
** Loaded checks them once everything is read); the columns come from ListField, and in
** lookup mode from the lookup field: all display result fields of a TQorLookField, or the
** framework lookup field's result field put in front.
*/
void TQorListSourceLink::RebuildListFields() {
  auto* c = dynamic_cast<TQorCustomDBLookupCombo*>(GetLookupControl());
  if (!c) return;
  c->FListActive = false;
  c->FKeyField = nullptr;
  c->FListField = nullptr;
  c->FListFields.clear();
  if (!GetActive() || c->FKeyFieldName.empty()) return;
  c->CheckNotCircular();
  fw::TDataSet* ds = GetDataSet();
  if (c->GetLevelIndex() < 0) {
    for (const std::string* name : {&c->GetLookupLevelUp(), &c->GetLookupLevelDown()})
      if (!name->empty() && !ds->FindField(*name)) fw::DatabaseErrorFmt(fw::SFieldNotFound, {c->GetName(), *name});
    if (!c->GetComponentState().Contains(fw::csLoading)) c->CheckLevels();
  }
  fw::TField* key = c->FieldOf(ds, c->FKeyFieldName);
  auto fieldsOf = [c, ds](const std::string& names) {
    try {
      return ds->GetFieldList(names);
    } catch (const fw::Exception&) {
      fw::DatabaseErrorFmt(fw::SFieldNotFound, {c->GetName(), names});
    }
  };
  std::vector<fw::TField*> fields = fieldsOf(c->FListFieldName);
  auto atIndex = [c](const std::vector<fw::TField*>& list) {
    int i = c->FListFieldIndex;
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)] : list.front();
  };
  fw::TField* listField = nullptr;
  if (c->FLookupMode && c->FDataField) {
    if (auto* look = dynamic_cast<TQorLookField*>(c->FDataField)) {
      fields = fieldsOf(look->GetLookupResultField());
      if (fields.empty()) fw::DatabaseErrorFmt(fw::SFieldNotFound, {c->GetName(), look->GetLookupResultField()});
      listField = atIndex(fields);
    } else {
      listField = c->FieldOf(ds, c->FDataField->GetLookupResultField());
      if (std::find(fields.begin(), fields.end(), listField) == fields.end()) fields.insert(fields.begin(), listField);
    }
  } else {
    if (fields.empty()) fields.push_back(key);
    listField = atIndex(fields);
  }
  c->FKeyField = key;
  c->FListFields = std::move(fields);
  c->FListField = listField;
  c->FListActive = true;
}

// ------------------------------------------------------------------ TQorPopupDataList

const fw::TClassInfo& TQorPopupDataList::StaticClass() {
  static const fw::TClassInfo& info =
      fw::TClassBuilder<TQorPopupDataList>("TQorPopupDataList", &fw::TPopupDataList::StaticClass()).Build();
  return info;
}

TQorPopupDataList::TQorPopupDataList(fw::TComponent* owner) : fw::TPopupDataList(owner) {}

TQorCustomDBLookupCombo* TQorPopupDataList::Combo() const {
  return dynamic_cast<TQorCustomDBLookupCombo*>(GetOwner());
}

void TQorPopupDataList::IncrementalSearch(fw::TKeyChar key) { ProcessSearchKey(key); }

void TQorPopupDataList::ChooseKeyValue(const fw::Variant& value) { SelectKeyValue(value); }

int TQorPopupDataList::FontLineHeight() const { return GetTextHeight(); }

int TQorPopupDataList::HeadAreaHeight() const { return FHeadLine ? FontLineHeight() * FHeadLineCount : 0; }

void TQorPopupDataList::SetBounds(int left, int top, int width, int height) {
  fw::TPopupDataList::SetBounds(left, top, width, height);
}

void TQorPopupDataList::KeyDown(std::uint16_t& key, fw::TShiftState shift) { fw::TPopupDataList::KeyDown(key, shift); }

void TQorPopupDataList::KeyPress(fw::TKeyChar& key) { fw::TPopupDataList::KeyPress(key); }

void TQorPopupDataList::MouseDown(fw::TMouseButton button, fw::TShiftState shift, int x, int y) {
  fw::TPopupDataList::MouseDown(button, shift, x, y);
}

void TQorPopupDataList::MouseMove(fw::TShiftState shift, int x, int y) { fw::TPopupDataList::MouseMove(shift, x, y); }

void TQorPopupDataList::MouseUp(fw::TMouseButton button, fw::TShiftState shift, int x, int y) {
  fw::TPopupDataList::MouseUp(button, shift, x, y);
}

void TQorPopupDataList::Paint() { fw::TPopupDataList::Paint(); }

}  // namespace qor
