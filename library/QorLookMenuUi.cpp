/*
 * Builds the right-click menu shared by field-bound lookup combos, and plugs control creation for
 * lookup fields into framework hooks. The menu puts three entries and a separator ahead of the
 * inherited field-control items. Each time it is updated, UpdateItems refills those entries with
 * one sub-item per list column and checks the searched and sorted columns. A sub-item's position
 * is its column index, so the click handlers pass it to the combo's search column or to the list
 * dataset's order. The unit's start routine installs the creation hooks, and GetDBLookupPopup
 * creates the one shared menu only once the units have started.
 */
#include "library/QorLookMenuUi.h"

#include <memory>
#include <string>

#include "framework/core/Text.h"
#include "framework/core/TypInfo.h"
#include "framework/data/DataSet.h"
#include "framework/data/Field.h"
#include "framework/dbctrls/DBLookup.h"
#include "library/QorConst.h"
#include "library/QorDBFun.h"
#include "library/QorLook.h"
#include "library/QorLookEditUi.h"
#include "library/QorLookUi.h"

namespace qor {

namespace {

// Positions of the three entries relative to the offset UpdateItems receives; they match the
// insertion order in the constructor.
enum { kSearchByItem, kOrderByItem, kSearchAndOrderByItem };

/// The combo a menu serves when it is a field-bound lookup combo, else null.
TQorDBLookupCombo* ComboOf(const fw::TPopupMenu* menu) {
  return dynamic_cast<TQorDBLookupCombo*>(menu->GetPopupComponent());
}

/// The open list dataset of a combo, or null.
fw::TDataSet* ListDataSetOf(const TQorDBLookupCombo* combo) {
  fw::TListSourceLink* link = combo ? combo->GetListLink() : nullptr;
  fw::TDataSet* ds = link ? link->GetDataSet() : nullptr;
  return ds && ds->GetActive() ? ds : nullptr;
}

/// The list column of a clicked sub-item (its position in its submenu), or -1 when the
/// sender is no menu item or the combo has no such column.
int ColumnOf(const TQorDBLookupCombo* combo, fw::TObject* sender) {
  auto* item = dynamic_cast<fw::TMenuItem*>(sender);
  if (!combo || !item) return -1;
  // AddFieldItems inserts sub-items in list-field order, so the menu index is the column index; a
  // count that has changed since the menu was filled yields -1 instead of an out-of-range column.
  int column = item->GetMenuIndex();
  return column >= 0 && column < static_cast<int>(combo->GetListFields().size()) ? column : -1;
}

}  // namespace

// ------------------------------------------------------------------ TPopupMenuQorDBLookup

const fw::TClassInfo& TPopupMenuQorDBLookup::StaticClass() {
  static const fw::TClassInfo& info =
      fw::TClassBuilder<TPopupMenuQorDBLookup>("TPopupMenuQorDBLookup", &TPopupMenuQorDBFieldControls::StaticClass())
          .Build();
  return info;
}

TPopupMenuQorDBLookup::TPopupMenuQorDBLookup(fw::TComponent* owner)
    : TPopupMenuQorDBFieldControls(owner), ItemOffset(4) {
  int index = 0;
  for (const char* caption : {SSearchBy, SOrderBy, SSearchAndOrderBy}) {
    // The unique_ptr frees the item if Insert throws; once inserted, it is released to the menu.
    auto item = std::make_unique<fw::TMenuItem>(nullptr);
    item->SetCaption(caption);
    GetItems()->Insert(index++, item.get());
    item.release();
  }
  AddItem(index, "-", nullptr, 0);
}

void TPopupMenuQorDBLookup::ClearSubItems(fw::TMenuItem* item) {
  while (item->GetCount() > 0) delete item->GetItem(0);
}

void TPopupMenuQorDBLookup::AddFieldItems(fw::TMenuItem* item, const std::vector<fw::TField*>& fields,
                                          int checkedIndex, fw::TNotifyEvent onClick) {
  int index = 0;
  for (fw::TField* field : fields) {
    auto sub = std::make_unique<fw::TMenuItem>(nullptr);
    sub->SetCaption(field->GetDisplayLabel().empty() ? field->GetFieldName() : field->GetDisplayLabel());
    sub->SetOnClick(onClick);
    // A checkedIndex of -1 matches no position, so no sub-item is checked.
    sub->SetChecked(index == checkedIndex);
    item->Insert(index++, sub.get());
    sub.release();
  }
}

void TPopupMenuQorDBLookup::UpdateItems(int offset) {
  // The inherited items sit after this menu's four, so the base receives the offset shifted past
  // them.
  TPopupMenuQorDBFieldControls::UpdateItems(offset + ItemOffset);
  TQorDBLookupCombo* combo = ComboOf(this);
  fw::TDataSet* list = ListDataSetOf(combo);
  // With no open list or only one column there is nothing to choose, and the entries are left as
  // they were.
  if (!list || combo->GetListFields().size() <= 1) return;
  const std::vector<fw::TField*>& fields = combo->GetListFields();
  fw::TMenuItem* searchBy = Item(offset + kSearchByItem);
  fw::TMenuItem* orderBy = Item(offset + kOrderByItem);
  fw::TMenuItem* both = Item(offset + kSearchAndOrderByItem);
  // The column the list is sorted by: its field name is the whole order.
  const std::string order = fw::UpperCase(GetDataSetOrder(list));
  int sortIndex = -1;
  // Only an order made of a single field name matches. For example, an order of "NAME" checks the
  // column whose field is named name, while "NAME;CODE" checks no column.
  if (!order.empty())
    for (std::size_t i = 0; i < fields.size() && sortIndex < 0; ++i)
      if (fw::UpperCase(fields[i]->GetFieldName()) == order) sortIndex = static_cast<int>(i);
  const int searchIndex = combo->ActualListFieldIndex();
  using M = TPopupMenuQorDBLookup;
  ClearSubItems(searchBy);
  AddFieldItems(searchBy, fields, searchIndex, fw::Method<&M::SearchByClick>(this));
  searchBy->SetEnabled(true);
  ClearSubItems(orderBy);
  AddFieldItems(orderBy, fields, sortIndex, fw::Method<&M::OrderByClick>(this));
  orderBy->SetEnabled(true);
  ClearSubItems(both);
  // The combined entry is checked only when searching and sorting use the same column; otherwise
  // none of its sub-items is checked.
  if (searchIndex != sortIndex) sortIndex = -1;
  AddFieldItems(both, fields, sortIndex, fw::Method<&M::SearchAndOrderByClick>(this));
  both->SetEnabled(true);
}

void TPopupMenuQorDBLookup::SearchByClick(fw::TObject* sender) {
  TQorDBLookupCombo* combo = ComboOf(this);
  int column = ColumnOf(combo, sender);
  if (column >= 0) combo->ChangeListFieldIndex(column);
}

void TPopupMenuQorDBLookup::OrderByClick(fw::TObject* sender) {
  TQorDBLookupCombo* combo = ComboOf(this);
  int column = ColumnOf(combo, sender);
  fw::TDataSet* list = combo && combo->GetListLink() ? combo->GetListLink()->GetDataSet() : nullptr;
  if (column >= 0 && list) SetDataSetOrder(list, combo->GetListFields()[column]->GetFieldName(), false, false);
}

void TPopupMenuQorDBLookup::SearchAndOrderByClick(fw::TObject* sender) {
  // The search column changes first, then the list is reordered by the same column.
  SearchByClick(sender);
  OrderByClick(sender);
}

// ------------------------------------------------------------------ control-creation hooks

TFieldPrepareHook PreviousFieldPrepareHook = nullptr;

namespace {

/// The field as a lookup TQorLookField, or null.
TQorLookField* LookupLookField(fw::TField* field) {
  auto* look = dynamic_cast<TQorLookField*>(field);
  // A TQorLookField that is not of lookup kind gets the plain treatment below.
  return look && look->GetFieldKind() == fw::fkLookup ? look : nullptr;
}

}  // namespace

fw::TControl* CreateDBTextForField(fw::TComponent* owner, fw::TField* field) {
  auto text = std::make_unique<TQorDBText>(owner);
  if (TQorLookField* look = LookupLookField(field)) text->SetLookField(look->GetLookupResultField());
  return text.release();
}

fw::TControl* CreateComboForLookupField(fw::TComponent* owner, fw::TField* field) {
  auto combo = std::make_unique<TQorDBLookupCombo>(owner);
  combo->SetPopupMenu(GetDBLookupPopup());
  if (TQorLookField* look = LookupLookField(field)) {
    combo->SetListField(look->GetLookupResultField());
    // The head settings, levels and options come from the field, so a combo created for it starts
    // out as the field describes.
    combo->SetListFieldIndex(look->GetListFieldIndex());
    combo->SetHeadColor(look->GetHeadColor());
    combo->SetHeadLine(look->GetHeadLine());
    combo->SetLookupLevelUp(look->GetLookupLevelUp());
    combo->SetLookupLevelDown(look->GetLookupLevelDown());
    combo->SetLookupFilterField(look->GetLookupFilterField());
    combo->GetLookupLevels()->Assign(look->GetLookupLevels());
    combo->SetOptions(look->GetOptions());
  }
  return combo.release();
}

fw::TControl* CreateComboForField(fw::TComponent* owner, fw::TField* field) {
  auto combo = std::make_unique<TQorDBLookupCombo>(owner);
  combo->SetPopupMenu(GetDBLookupPopup());
  if (auto* look = dynamic_cast<TQorLookField*>(field)) {
    combo->SetHeadColor(look->GetHeadColor());
    combo->SetHeadLine(look->GetHeadLine());
  }
  return combo.release();
}

void PrepareLookFieldDefaults(fw::TField* field, fw::TComponent* owner, fw::TControl* control) {
  // The hook that was installed before this one runs first, and the TQorLookField defaults are set
  // after it.
  if (PreviousFieldPrepareHook) PreviousFieldPrepareHook(field, owner, control);
  if (TQorLookField* look = LookupLookField(field)) {
    look->BuildResultFields();
    // With several display fields, the second one (index 1) becomes the searched column. For
    // example, with three display fields the search uses index 1.
    if (look->GetDisplayFieldCount() > 1) look->SetListFieldIndex(1);
  }
}

// ------------------------------------------------------------------ the unit

namespace {

TPopupMenuQorDBLookup* gLookupPopup = nullptr;

/// The start of the unit: its routines go into the control-creation hooks. A start after
/// an end finds its own routine in FieldPrepareHook and keeps the routine it saved first.
void InitQorLookMenuUnit() {
  DBTextForFieldHook = &CreateDBTextForField;
  ComboForLookupFieldHook = &CreateComboForLookupField;
  ComboForFieldHook = &CreateComboForField;
  // Without this check, a second start would save PrepareLookFieldDefaults as its own predecessor,
  // and the routine would then call itself without end.
  if (FieldPrepareHook != &PrepareLookFieldDefaults) {
    PreviousFieldPrepareHook = FieldPrepareHook;
    FieldPrepareHook = &PrepareLookFieldDefaults;
  }
}

/// The end of the unit: the shared lookup menu is freed; the hooks stay.
void DoneQorLookMenuUnit() {
  delete gLookupPopup;
  gLookupPopup = nullptr;
}

// Registers the unit while statics are initialised; the comma expression gives a constant that
// GetDBLookupPopup refers to.
const bool kUnitAdded = (AddUnit(&InitQorLookMenuUnit, &DoneQorLookMenuUnit), true);

}  // namespace

TPopupMenuQorDBLookup* GetDBLookupPopup() {
  (void)kUnitAdded;
  // Starts the units first, so the creation hooks are in place before the shared menu exists.
  EnsureUnitsStarted();
  // One menu serves every combo; DoneQorLookMenuUnit frees it and clears the pointer, so a later
  // call creates it again.
  if (!gLookupPopup) gLookupPopup = new TPopupMenuQorDBLookup(nullptr);
  return gLookupPopup;
}

}  // namespace qor
