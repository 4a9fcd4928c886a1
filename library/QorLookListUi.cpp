#include "library/QorLookListUi.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "framework/core/Consts.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Scoped.h"
#include "framework/core/Text.h"
#include "framework/core/TypInfo.h"
#include "framework/data/DataSet.h"
#include "framework/data/Field.h"
#include "framework/ui/Controls.h"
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
  // The list dataset closed under the shown list: the list is closed without choosing,
  // once the dataset has finished telling its links (a close-up rebinds links and
  // filters, which must not happen in the middle of that).
  fw::TDataSet* ds = GetDataSet();
  if (combo->GetListVisible() && ds && !ds->GetActive() && combo->HandleAllocated())
    fw::PostMessage(combo, fw::CM_CANCELMODE, 0, 0);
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

namespace {

/// The list field types whose incremental search takes digits.
bool IsNumericType(fw::TFieldType type) {
  switch (type) {
    case fw::ftSmallint:
    case fw::ftInteger:
    case fw::ftWord:
    case fw::ftFloat:
    case fw::ftCurrency:
    case fw::ftAutoInc: return true;
    default: return false;
  }
}

}  // namespace

const fw::TClassInfo& TQorPopupDataList::StaticClass() {
  static const fw::TClassInfo& info =
      fw::TClassBuilder<TQorPopupDataList>("TQorPopupDataList", &fw::TPopupDataList::StaticClass()).Build();
  return info;
}

TQorPopupDataList::TQorPopupDataList(fw::TComponent* owner) : fw::TPopupDataList(owner) {
  if (auto* control = dynamic_cast<fw::TControl*>(owner)) SetFont(control->GetFont());
}

TQorCustomDBLookupCombo* TQorPopupDataList::Combo() const {
  return dynamic_cast<TQorCustomDBLookupCombo*>(GetOwner());
}

int TQorPopupDataList::FontLineHeight() const { return fw::GetTextMetrics(*GetFont()).tmHeight; }

int TQorPopupDataList::HeadAreaHeight() const { return FHeadLine ? FontLineHeight() * FHeadLineCount : 0; }

// The base settles the rows from the height it is given; the head area comes on top of
// the height asked for (not of the height the rows were rounded to).
void TQorPopupDataList::SetBounds(int left, int top, int width, int height) {
  fw::TPopupDataList::SetBounds(left, top, width, height);
  if (!FHeadLine) return;
  fw::TWinControl::SetBounds(left, top, width, height + FontLineHeight() * FHeadLineCount);
}

// Positions over the scroll bar belong to the window as a whole; elsewhere the rows start
// below the head area.
int TQorPopupDataList::RowY(int x, int y) const {
  if (x >= GetClientWidth() && ScrollBarVisible()) return y;
  return y - HeadAreaHeight();
}

void TQorPopupDataList::MouseDown(fw::TMouseButton button, fw::TShiftState shift, int x, int y) {
  fw::TPopupDataList::MouseDown(button, shift, x, RowY(x, y));
}

void TQorPopupDataList::MouseMove(fw::TShiftState shift, int x, int y) {
  fw::TPopupDataList::MouseMove(shift, x, RowY(x, y));
}

void TQorPopupDataList::MouseUp(fw::TMouseButton button, fw::TShiftState shift, int x, int y) {
  if (shift.Contains(fw::ssCtrl))
    if (TQorCustomDBLookupCombo* combo = Combo()) combo->SetImmediateSelect(true);
  fw::TPopupDataList::MouseUp(button, shift, x, RowY(x, y));
}

// The base's key press does not run: the search here replaces it.
void TQorPopupDataList::KeyPress(fw::TKeyChar& key) {
  auto alive = AliveToken();
  if (FOnKeyPress) FOnKeyPress(this, key);
  if (alive.expired()) return;
  IncrementalSearch(key);
  if (key != 8) return;
  std::string text = FSearchText;
  if (!text.empty()) text = fw::Utf8Left(text, fw::Utf8Length(text) - 1);
  SetSearchText(text);
  TQorCustomDBLookupCombo* combo = Combo();
  if (text.empty()) {
    if (combo) SetKeyValue(combo->GetKeyValue());
  } else if (FListActive && FListField && FKeyField) {
    // Not guarded: a dataset that refuses the search says so to the caller.
    if (LocateSearchText(text)) SetKeyValue(FKeyField->GetAsVariant());
  }
  if (combo) combo->Invalidate();
}

// A navigation key ends the search: the combo's face drops the search text at once, and
// the list dataset is put back where the face's painting may have moved it.
void TQorPopupDataList::KeyDown(std::uint16_t& key, fw::TShiftState shift) {
  if (key >= fw::VK_PRIOR && key <= fw::VK_DOWN && !FSearchText.empty()) {
    SetSearchText("");
    TQorCustomDBLookupCombo* combo = Combo();
    fw::TDataSet* ds = FListActive ? FListLink->GetDataSet() : nullptr;
    if (combo && ds) {
      fw::TBookmark mark = ds->GetBookmark();
      combo->Repaint();
      if (ds->GetActive() && ds->BookmarkValid(mark)) ds->GotoBookmark(mark);
      ds->FreeBookmark(mark);
    } else if (combo) {
      combo->Repaint();
    }
  }
  fw::TPopupDataList::KeyDown(key, shift);
}

void TQorPopupDataList::IncrementalSearch(fw::TKeyChar key) {
  if (!FListField || FListField->GetFieldKind() != fw::fkData) return;
  fw::TFieldType type = FListField->GetDataType();
  if (type != fw::ftString && !(IsNumericType(type) && key >= '0' && key <= '9')) return;
  if (key == 27) {
    SetSearchText("");
    return;
  }
  if (key < 32) return;
  if (!CanModify() || !FKeyField) return;
  if (fw::Utf8Length(FSearchText) >= 32) return;
  std::string text = FSearchText;
  fw::Utf8Append(text, key);
  auto alive = AliveToken();
  try {
    if (LocateSearchText(text)) {
      // The record found is the list dataset's current one: the key is shown where it is.
      fw::TRestore<bool> lock(FLockPosition, true);
      ChooseKeyValue(FKeyField->GetAsVariant());
      if (alive.expired()) return;
      SetSearchText(text);
    } else if (IsNumericType(type) && fw::Utf8Length(FSearchText) < 8) {
      // Digits gather although no record starts with them yet.
      SetSearchText(text);
    }
  } catch (...) {
    // A search the dataset refuses leaves the choice as it was.
  }
  if (alive.expired()) return;
  if (TQorCustomDBLookupCombo* combo = Combo()) combo->Invalidate();
}

// A text column is searched for the first value that starts with the text in any case.
// A numeric column holds numbers, not texts: the digits typed are the number looked for,
// and the dataset finds it by its key index instead of comparing every row as text.
bool TQorPopupDataList::LocateSearchText(const std::string& text) {
  fw::TDataSet* ds = FListLink->GetDataSet();
  const std::string& name = FListField->GetFieldName();
  if (FListField->GetDataType() == fw::ftString)
    return ds->Locate(name, fw::Variant(text), {fw::loCaseInsensitive, fw::loPartialKey});
  fw::Variant number;
  switch (FListField->GetDataType()) {
    case fw::ftFloat:
    case fw::ftCurrency: number = fw::Variant(std::stod(text)); break;
    default: number = fw::Variant(static_cast<std::int64_t>(std::stoll(text))); break;
  }
  return ds->Locate(name, number, {});
}

void TQorPopupDataList::ChooseKeyValue(const fw::Variant& value) {
  auto alive = AliveToken();
  if (FMasterField) {
    if (FDataLink->Edit()) FMasterField->SetAsVariant(value);
  } else {
    SetKeyValue(value);
  }
  if (alive.expired()) return;
  Repaint();
  Click();
}

// Rows are drawn from the list link's buffer as the base draws them, below the head area,
// with the tree mark cell before the first column and the combo's per-row font event.
void TQorPopupDataList::Paint() {
  fw::TCanvas* c = GetCanvas();
  c->SetFont(GetFont());
  const int cw = c->TextWidth("0");
  const int rh = c->TextHeight("0");
  const int clientWidth = GetClientWidth();
  const int last = static_cast<int>(FListFields.size()) - 1;
  const fw::TColor textColor = IsEnabledInTree() ? GetFont()->GetColor() : fw::clGrayText;
  c->GetPen()->SetColor(fw::ColorToRGB(GetColor()) != fw::ColorToRGB(fw::clBtnFace) ? fw::clBtnFace
                                                                                     : fw::clBtnShadow);
  TQorCustomDBLookupCombo* combo = Combo();
  fw::TField* treeField = nullptr;
  if (combo) {
    std::string levelDown = combo->ActualLevelDown();
    fw::TDataSet* listSet = combo->GetListLink()->GetDataSet();
    if (!levelDown.empty() && listSet) treeField = listSet->FindField(levelDown);
  }
  const int markWidth = treeField ? c->TextWidth("+") + 1 : 0;
  const std::string headText = combo ? combo->GetHeadText() : std::string();
  const fw::TStrings* headLines = combo ? combo->GetHeadLines() : nullptr;
  const int headLineCount = headLines ? headLines->GetCount() : 0;
  const int headHeight = FHeadLine ? FHeadLineCount * rh : 0;

  // The width of column j whose left edge is `right`.
  auto columnWidth = [&](int j, int right) {
    return j < last ? FListFields[static_cast<std::size_t>(j)]->GetDisplayWidth() * cw + 4 : clientWidth - right;
  };
  // One centred head row; an empty text fills it.
  auto headRow = [&](const fw::TRect& r, const std::string& text) {
    c->TextRect(r, text.empty() ? 0 : (clientWidth - c->TextWidth(text)) / 2, r.Top, text);
  };

  if (FHeadLine && combo) {
    c->GetFont()->SetColor(textColor);
    c->GetBrush()->SetColor(combo->ActualHeadColor());
    fw::TRect r{0, 0, clientWidth, FHeadLineCount * rh};
    if (!headText.empty()) {
      // The text broken into rows of as many characters as "0"s fit across.
      const std::size_t perRow = static_cast<std::size_t>(std::max(1, clientWidth / std::max(1, cw)));
      const std::size_t length = fw::Utf8Length(headText);
      std::size_t from = 0;
      for (int k = 0; k < FHeadLineCount; ++k) {
        r.Bottom = r.Top + rh;
        std::string slice;
        if (from < length) {
          std::string rest = fw::Utf8Left(headText, std::min(length, from + perRow));
          slice = rest.substr(fw::Utf8Left(headText, from).size());
        }
        headRow(r, slice);
        from += perRow;
        r.Top += rh;
      }
      c->MoveTo(0, r.Bottom - 1);
      c->LineTo(clientWidth, r.Bottom - 1);
    } else if (headLineCount > 0) {
      // The last lines of the cycle, bottom-aligned, each underlined.
      const int first = headLineCount - FHeadLineCount;
      for (int k = 0; k < FHeadLineCount; ++k) {
        r.Bottom = r.Top + rh;
        if (k + first < 0) {
          headRow(r, "");
        } else {
          headRow(r, headLines->Get(k + first));
          c->MoveTo(0, r.Bottom - 1);
          c->LineTo(clientWidth, r.Bottom - 1);
        }
        r.Top += rh;
      }
    } else {
      // Column titles, each over the whole head height; row 0's separators run up here.
      r.Right = 0;
      for (int j = 0; j <= last; ++j) {
        fw::TField* f = FListFields[static_cast<std::size_t>(j)];
        int w = columnWidth(j, r.Right);
        const std::string& title = f->GetDisplayLabel();
        int x = (w - c->TextWidth(title)) / 2;
        r.Left = r.Right;
        r.Right += w;
        if (j == 0) r.Right += markWidth;
        c->TextRect(r, r.Left + x, r.Top, title);
        if (j < last) {
          ++r.Right;
          if (r.Right >= clientWidth) break;
        }
      }
    }
  }

  // The buffer's records as they are now (a change may not have been told yet).
  const int records = FListActive ? std::min(FRecordCount, FListLink->GetRecordCount()) : 0;
  const int current = records ? FListLink->GetActiveRecord() : 0;
  const bool separatorsThroughHead = headText.empty() && headLineCount == 0;
  for (int i = 0; i < FRowCount; ++i) {
    c->GetFont()->SetColor(textColor);
    c->GetBrush()->SetColor(GetColor());
    bool selected = !FKeySelected && i == 0;
    fw::TRect r{0, i * rh + headHeight, 0, i * rh + headHeight + rh};
    if (i < records) {
      FListLink->SetActiveRecord(i);
      if (!FKeyValue.IsNull() && ValuesEqual(FKeyField->GetAsVariant(), FKeyValue)) {
        c->GetFont()->SetColor(fw::clHighlightText);
        c->GetBrush()->SetColor(fw::clHighlight);
        selected = true;
      }
      if (treeField) {
        r.Left = 0;
        r.Right = markWidth;
        bool hasChildren = false;
        try {
          hasChildren = !treeField->IsNull() && treeField->GetAsInteger() > 0;
        } catch (const fw::Exception&) {
          hasChildren = false;  // a count that is no number marks nothing
        }
        c->TextRect(r, r.Left + 1, r.Top, hasChildren ? "+" : "");
      }
      if (combo && combo->GetOnSetFont()) combo->GetOnSetFont()(this, FKeyField, c->GetFont());
      for (int j = 0; j <= last; ++j) {
        fw::TField* f = FListFields[static_cast<std::size_t>(j)];
        int w = columnWidth(j, r.Right);
        std::string s = f->GetDisplayText();
        int x = 2;
        switch (f->GetAlignment()) {
          case fw::taRightJustify: x = w - c->TextWidth(s) - 3; break;
          case fw::taCenter: x = (w - c->TextWidth(s)) / 2; break;
          default: break;
        }
        r.Left = r.Right;
        r.Right += w;
        c->TextRect(r, r.Left + x, r.Top, s);
        if (j < last) {
          c->MoveTo(r.Right, i == 0 && separatorsThroughHead ? 0 : r.Top);
          c->LineTo(r.Right, r.Bottom);
          ++r.Right;
          if (r.Right >= clientWidth) break;
        }
      }
    }
    r.Left = 0;
    r.Right = clientWidth;
    if (i >= records) c->FillRect(r);
    if (selected && (FHasFocus || FPopup)) c->DrawFocusRect(r);
  }
  if (records != 0) FListLink->SetActiveRecord(current);
}

}  // namespace qor
