// The lookup combo's drop-down cycle: from the drop-down that starts it to the close-up
// that does not show the list again, with the walk of the lookup levels, the descent of a
// tree, the lookup filter and the tree filter on the list dataset (each taken back
// exactly), and the head lines that record each step.
#include "library/QorLookComboUi.h"

#include "framework/core/Consts.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Text.h"
#include "framework/data/DataSet.h"
#include "framework/data/DataSource.h"
#include "framework/data/Field.h"
#include "framework/ui/Forms.h"
#include "library/QorDBFun.h"
#include "library/QorLookListUi.h"
#include "library/QorPasUi.h"

namespace qor {

namespace {

fw::TDataSet* ListDataSetOf(const fw::TListSourceLink* link) { return link ? link->GetDataSet() : nullptr; }

}  // namespace

/*
** The base drop-down event, run by DropDown before the list is filled and shown: so what
** it changes (binding, filters, width) is what the list shows. A drop-down that finds no
** level walk and no tree filter under way starts a cycle: the key is remembered, and
** either the walk of the levels begins (the data source put aside, level 0 bound) or the
** lookup filter goes on. The top of a tree is filtered whenever no tree filter is on.
** A failure undoes the cycle before it goes on, so the combo keeps its binding.
*/
void TQorCustomDBLookupCombo::DropDownHandler(fw::TObject* sender) {
  auto alive = AliveToken();
  if (fw::Application) fw::Application->ProcessMessages();
  if (alive.expired()) return;
  if (FOnDropDown) FOnDropDown(sender);
  if (alive.expired()) return;
  TQorPopupDataList* list = GetQorDataList();
  list->SetHeadLine(ActualHeadLine());
  list->SetHeadLineCount(FHeadLineCount);
  try {
    if (ActualOptions().Contains(foAutoDropDownWidth)) {
      fw::TCanvas* canvas = GetCanvas();
      canvas->SetFont(GetFont());
      SetDropDownWidth(canvas->TextWidth("0") * (static_cast<std::int16_t>(DropDownChars()) + 3));
    }
    TQorLookField* look = dynamic_cast<TQorLookField*>(GetField());
    if (GetLookupMode() && look) {
      if (FDropDownField != look) {
        FDropDownField = look;
        look->FreeNotification(this);
      }
      if (look->GetListFieldIndex() != GetListFieldIndex()) ChangeListFieldIndex(look->GetListFieldIndex());
    }
    if (FLevelIndex < 0 && !FLevelFilterOn) {
      FSavedKeyValue = GetKeyValue();
      TQorLookupLevelCol* levels = ActualLevels();
      if (levels && levels->GetCount() > 0) {
        FSavedDataSource = GetDataSource();
        if (FSavedDataSource) FSavedDataSource->FreeNotification(this);
        SetDataSource(nullptr);
        ++FLevelIndex;
        SetLevel(true);
      } else if (!ActualFilterKey().empty() || HasFilterEvent()) {
        std::string key = ActualFilterKey();
        fw::TField* data = GetField();
        if (data && data->GetDataSet() && !key.empty())
          if (fw::TField* source = data->GetDataSet()->FindField(key)) key = source->GetAsString();
        ApplyLookupFilter(key);
      }
    }
    if (!FLevelFilterOn) ApplyLevelFilter("");
  } catch (...) {
    AbortCycle();
    throw;
  }
}

/*
** Width of the list in characters: the display fields of the edited lookup field, else
** the list source's columns (none in lookup mode).
*/
int TQorCustomDBLookupCombo::DropDownChars() const {
  fw::TDataSet* edited = GetDataSource() ? GetDataSource()->GetDataSet() : nullptr;
  if (!GetDataField().empty() && edited) {
    fw::TField* f = edited->FindField(GetDataField());
    if (f && f->GetLookup()) {
      if (auto* look = dynamic_cast<TQorLookField*>(f)) return look->DisplayFieldsWidth();
      return LookupResultWidth(f);
    }
  }
  fw::TDataSource* source = GetListSource();
  return source ? FieldsDisplayWidth(source->GetDataSet(), GetListField()) : 0;
}

/*
** The combo's close-up. One close-up decides (CloseUpLevels) whether the cycle goes on
** with the list shown again (the next level, the children of a tree node) or ends: then
** the base chooses the highlighted key when accepted, the cycle's state goes, and an
** Enter that closed the list moves on as a Tab. A failure on the way ends the cycle with
** the combo's own binding and the list dataset's filter restored.
*/
void TQorCustomDBLookupCombo::CloseUp(bool accept) {
  if (!GetListVisible()) return;
  auto alive = AliveToken();
  FReopen = false;
  try {
    CloseUpLevels(accept);
  } catch (...) {
    if (!alive.expired()) AbortCycle();
    throw;
  }
  if (alive.expired()) return;
  if (FReopen) {
    fw::TDBLookupComboBox::CloseUp(false);
    if (alive.expired()) return;
    FPendingKey = 0;
    DropDown();
    return;
  }
  fw::TDBLookupComboBox::CloseUp(accept);
  if (alive.expired()) return;
  FDropDownField = nullptr;
  FHeadLines->Clear();
  EnterToTab(this, FPendingKey, FPendingShift);
  FPendingKey = 0;
}

void TQorCustomDBLookupCombo::SyncListRecord() {
  fw::TDataSet* ds = ListDataSetOf(GetListLink());
  fw::TField* key = GetListKeyField();
  const fw::Variant& chosen = GetDataList()->GetKeyValue();
  if (!ds || !key || chosen.IsNull() || ValuesEqual(key->GetAsVariant(), chosen)) return;
  try {
    ds->Locate(key->GetFieldName(), chosen, {});
  } catch (const fw::Exception&) {
    // The dataset stays where it is: its current record is then the one taken.
  }
}

/*
** The decisions of one close-up. The highlighted row gives the key and the head line of
** this step. On a tree, an accepted record with children shows them (the list reopens);
** otherwise the tree filter goes. The lookup filter goes. On a level walk, an accept binds
** the next level (or gives the combo its own list back after the last level) filtered by
** the key chosen here and reopens; a cancel gives the combo its own binding back.
*/
void TQorCustomDBLookupCombo::CloseUpLevels(bool accept) {
  GetQorDataList()->SetSearchText("");
  SyncListRecord();
  fw::TField* keyField = GetListKeyField();
  std::string key = GetListActive() && keyField ? keyField->GetAsString() : std::string();
  std::string row;
  if (GetListActive()) {
    for (std::size_t i = 0; i < GetListFields().size(); ++i) {
      fw::TField* f = GetListFields()[i];
      std::string text = f->GetDisplayText();
      int width = std::max(0, f->GetDisplayWidth());
      if (fw::Utf8Length(text) > static_cast<std::size_t>(width)) text = fw::Utf8Left(text, static_cast<std::size_t>(width));
      if (i > 0) row += ':';
      row += text;
    }
  }
  FHeadLines->Add(row);
  if (FLevelFilterOn) {
    if (accept && !FImmediateSelect) {
      ApplyLevelFilter(key);
      fw::TDataSet* ds = ListDataSetOf(GetListLink());
      if (ds && !(ds->GetBOF() && ds->GetEOF())) {
        FPendingKey = 0;
        FReopen = true;
        return;
      }
    }
    RestoreLevelFilter(accept);
  }
  FImmediateSelect = false;
  RestoreLookupFilter();
  if (FLevelIndex < 0) return;
  int count = ActualLevels() ? ActualLevels()->GetCount() : 0;
  if (accept) {
    if (FLevelIndex > count - 1) {
      FLevelIndex = -1;
      return;
    }
    ++FLevelIndex;
    if (FLevelIndex > count - 1)
      RestoreLevelBinding();
    else
      SetLevel(false);
    ApplyLookupFilter(key);
    FReopen = true;
  } else {
    if (FLevelIndex <= count - 1) RestoreLevelBinding();
    FLevelIndex = -1;
  }
}

/*
** Binds the combo's list to the level at LevelIndex: its result fields as columns, its
** key field as key, its dataset through the lookup source, and its current record's key
** as KeyValue. The first level remembers the combo's own columns, key field and list
** source. The list link is unbound while the names change, so that they are never
** resolved against the dataset of the previous level.
*/
void TQorCustomDBLookupCombo::SetLevel(bool first) {
  TQorLookupLevelItem* item = ActualLevels()->GetItem(FLevelIndex);
  if (first) {
    FSavedListField = GetListField();
    FSavedKeyField = GetKeyField();
    if (!FDropDownField) {
      FSavedListSource = GetListSource();
      if (FSavedListSource) FSavedListSource->FreeNotification(this);
    }
  }
  // A level whose dataset was freed (or never set) cannot be shown.
  fw::TDataSet* ds = item->GetDataSet();
  if (!ds || item->GetKeyField().empty() || item->GetResultFields().empty())
    fw::DatabaseErrorFmt(fw::SLookupInfoError, {GetName()});
  FListLink->SetDataSource(nullptr);
  SetListField(item->GetResultFields());
  SetKeyField(item->GetKeyField());
  if (!ds->GetActive()) ds->Open();
  fw::Variant value = ds->FieldByName(item->GetKeyField())->GetAsVariant();
  GetLookupSource()->SetDataSet(ds);
  FListLink->SetDataSource(GetLookupSource());
  SetKeyValue(value);
}

/*
** Gives the combo back its own list and data binding after a level walk: its columns
** and key field, its list source, and its data source (which brings lookup mode and the
** key back from the data field), or the key of the cycle's start without one.
*/
void TQorCustomDBLookupCombo::RestoreLevelBinding() {
  GetDataList()->SetListSource(nullptr);
  FListLink->SetDataSource(nullptr);
  GetLookupSource()->SetDataSet(nullptr);
  SetListField(FSavedListField);
  SetKeyField(FSavedKeyField);
  if (!FDropDownField) SetListSource(FSavedListSource);
  FSavedListSource = nullptr;
  if (fw::TDataSource* source = FSavedDataSource) {
    FSavedDataSource = nullptr;
    SetDataSource(source);
  } else {
    SetKeyValue(FSavedKeyValue);
  }
}

/*
** The lookup filter: "<filter field>=<value>" (Null as null, the value unquoted), joined
** with the expression of OnFilter, laid over the list dataset's own filter. A filter the
** dataset refuses leaves its Filter and Filtered as they were.
*/
void TQorCustomDBLookupCombo::ApplyLookupFilter(const std::string& value) {
  std::string v = value.empty() ? "null" : value;
  std::string field = ActualFilterField();
  std::string filter = field.empty() ? std::string() : field + "=" + v;
  if (HasFilterEvent()) {
    std::string extra = FDropDownField ? FDropDownField->GetOnFilter()(FDropDownField) : FOnFilter(this);
    filter = AndFilters(filter, extra);
  }
  fw::TDataSet* ds = ListDataSetOf(GetListLink());
  if (filter.empty() || !ds) return;
  bool savedFiltered = ds->GetFiltered();
  std::string savedFilter = ds->GetFilter();
  try {
    ds->SetFilter(AndFilters(savedFilter, filter));
    ds->SetFiltered(true);
  } catch (...) {
    try {
      ds->SetFilter(savedFilter);
      ds->SetFiltered(savedFiltered);
    } catch (...) {
    }
    throw;
  }
  FLookupFilterOn = true;
  FSavedFiltered = savedFiltered;
  FSavedFilter = savedFilter;
}

void TQorCustomDBLookupCombo::RestoreLookupFilter() {
  if (!FLookupFilterOn) return;
  FLookupFilterOn = false;
  if (fw::TDataSet* ds = ListDataSetOf(GetListLink())) {
    ds->SetFilter(FSavedFilter);
    ds->SetFiltered(FSavedFiltered);
  }
}

/*
** The tree filter: the records whose level-up field holds the value (the top of the tree
** for an empty value). Laid over the filter found when the first tree filter went on;
** a deeper step keeps that base and adds that the parent is not null.
*/
void TQorCustomDBLookupCombo::ApplyLevelFilter(const std::string& value) {
  std::string up = ActualLevelUp();
  fw::TDataSet* ds = ListDataSetOf(GetListLink());
  if (up.empty() || !ds) return;
  std::string v = value.empty() ? "null" : value;
  if (FLevelFilterOn) {
    ds->SetFilter(AndFilters(FSavedLevelFilter, "(" + up + "=" + v + ") and (" + up + "<>null)"));
    return;
  }
  bool savedFiltered = ds->GetFiltered();
  std::string savedFilter = ds->GetFilter();
  try {
    ds->SetFilter(AndFilters(savedFilter, "(" + up + "=" + v + ")"));
    ds->SetFiltered(true);
  } catch (...) {
    try {
      ds->SetFilter(savedFilter);
      ds->SetFiltered(savedFiltered);
    } catch (...) {
    }
    throw;
  }
  FSavedLevelFiltered = savedFiltered;
  FSavedLevelFilter = savedFilter;
  FLevelFilterOn = true;
}

void TQorCustomDBLookupCombo::RestoreLevelFilter(bool accept) {
  if (!FLevelFilterOn) return;
  FLevelFilterOn = false;
  if (fw::TDataSet* ds = ListDataSetOf(GetListLink())) {
    ds->SetFilter(FSavedLevelFilter);
    ds->SetFiltered(FSavedLevelFiltered);
  }
  if (!accept && !ValuesEqual(FSavedKeyValue, GetKeyValue())) SetKeyValue(FSavedKeyValue);
}

void TQorCustomDBLookupCombo::AbortCycle() noexcept {
  auto step = [](auto&& action) {
    try {
      action();
    } catch (...) {
      // The next steps still run: each puts back a part of its own.
    }
  };
  step([this] { fw::TDBLookupComboBox::CloseUp(false); });
  step([this] { RestoreLevelFilter(false); });
  step([this] { RestoreLookupFilter(); });
  // On a level (not yet on the final list, which has the combo's binding back already),
  // the combo's own list and data binding come back.
  int count = ActualLevels() ? ActualLevels()->GetCount() : 0;
  if (FLevelIndex >= 0 && FLevelIndex <= count - 1) step([this] { RestoreLevelBinding(); });
  FLevelIndex = -1;
  FLevelFilterOn = false;
  FLookupFilterOn = false;
  FReopen = false;
  FImmediateSelect = false;
  FDropDownField = nullptr;
  FPendingKey = 0;
  FHeadLines->Clear();
}

}  // namespace qor
