/*
 * Lookup controls that show and choose a key from a list dataset, optionally writing it into a
 * field of an edited dataset. The base control owns two data links whose notifications run
 * UpdateDataFields, UpdateListFields, DataLinkRecordChanged and ListLinkDataChanged; each ends in
 * KeyValueChanged, which subclasses override to reposition or repaint. When the data field is a
 * lookup field, the control binds its list link to an internal data source over that field's
 * lookup dataset and takes the key field from the field. The list box draws its rows from the list
 * link's record buffer and scrolls by moving the list dataset's cursor. The combo shows the chosen
 * record's text and drops down a popup list box, configured from its own fields and source.
 */
#include "framework/dbctrls/DBLookup.h"

#include <algorithm>
#include <climits>

#include "framework/core/Consts.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Scoped.h"
#include "framework/core/Text.h"
#include "framework/core/TypInfo.h"
#include "framework/data/DataClasses.h"
#include "framework/stream/Classes.h"
#include "framework/ui/Forms.h"
#include "framework/ui/UiRegister.h"
#include "framework/ui/WidgetSet.h"

namespace fw {

namespace {

/// Keeps the painter's state of a paint step and puts it back, also on errors.
class TPainterState {
 public:
  // Each Save is paired with one Restore in the destructor; copying is deleted so no copy can
  // restore a second time.
  explicit TPainterState(TPainterBackend* painter) : FPainter(painter) { FPainter->Save(); }
  ~TPainterState() { FPainter->Restore(); }
  TPainterState(const TPainterState&) = delete;
  TPainterState& operator=(const TPainterState&) = delete;

 private:
  TPainterBackend* FPainter;
};

/// The ";" list of the names of the fields.
std::string FieldNames(const std::vector<TField*>& fields) {
  // Keeps the fields' order, e.g. id and Name give "id;Name"; an empty vector gives an empty
  // string.
  std::string names;
  for (TField* f : fields) {
    if (!names.empty()) names += ';';
    names += f->GetFieldName();
  }
  return names;
}

/// Height of a text line of the font: the text height of "0".
int LineHeightOf(const TFont* font) {
  // Measured on a temporary canvas; the result is at least 1 because list box code divides heights
  // by it.
  TCanvas canvas;
  canvas.SetFont(font);
  return std::max(1, canvas.TextHeight("0"));
}

}  // namespace

// ------------------------------------------------------------------ links

const TClassInfo& TDataSourceLink::StaticClass() {
  // Built once, on first call, through the function-local static.
  static const TClassInfo& info = TClassBuilder<TDataSourceLink>("TDataSourceLink", &TDataLink::StaticClass()).Build();
  return info;
}

// Activation or deactivation of the edited dataset re-resolves the data and master fields.
void TDataSourceLink::ActiveChanged() {
  if (FDBLookupControl) FDBLookupControl->DataLinkActiveChanged();
}

void TDataSourceLink::LayoutChanged() {
  // A layout change counts as a change of every field, so the key is read again from the master
  // field.
  if (FDBLookupControl) FDBLookupControl->DataLinkRecordChanged(nullptr);
}

void TDataSourceLink::RecordChanged(TField* field) {
  // DataLinkRecordChanged ignores any field but the master field.
  if (FDBLookupControl) FDBLookupControl->DataLinkRecordChanged(field);
}

void TDataSourceLink::FocusControl(TField* field) {
  TDBLookupControl* c = FDBLookupControl;
  // Only the control's own data or master field moves focus here, and only when the control can
  // take it.
  if (c && field && (field == c->FDataField || field == c->FMasterField) && c->CanFocus()) c->SetFocus();
}

const TClassInfo& TListSourceLink::StaticClass() {
  static const TClassInfo& info = TClassBuilder<TListSourceLink>("TListSourceLink", &TDataLink::StaticClass()).Build();
  return info;
}

void TListSourceLink::ActiveChanged() {
  // Both activation and layout changes rebuild the resolved key and list fields.
  if (FDBLookupControl) FDBLookupControl->UpdateListFields();
}

void TListSourceLink::LayoutChanged() {
  if (FDBLookupControl) FDBLookupControl->UpdateListFields();
}

void TListSourceLink::DataSetChanged() {
  // Dataset-wide and record changes alike refresh the list's cached row state.
  if (FDBLookupControl) FDBLookupControl->ListLinkDataChanged();
}

void TListSourceLink::RecordChanged(TField*) {
  if (FDBLookupControl) FDBLookupControl->ListLinkDataChanged();
}

// ------------------------------------------------------------------ TDBLookupControl

const TClassInfo& TDBLookupControl::StaticClass() {
  // DataField, ListField and the others have no declared default; ListFieldIndex and ReadOnly
  // default to 0.
  static const TClassInfo& info =
      TClassBuilder<TDBLookupControl>("TDBLookupControl", &TCustomControl::StaticClass())
          .Prop("DataField", &TDBLookupControl::GetDataField, &TDBLookupControl::SetDataField)
          .Prop("DataSource", &TDBLookupControl::GetDataSource, &TDBLookupControl::SetDataSource)
          .Prop("KeyField", &TDBLookupControl::GetKeyField, &TDBLookupControl::SetKeyField)
          .Prop("ListField", &TDBLookupControl::GetListField, &TDBLookupControl::SetListField)
          .Prop("ListFieldIndex", &TDBLookupControl::GetListFieldIndex, &TDBLookupControl::SetListFieldIndex)
          .Default(0)
          .Prop("ListSource", &TDBLookupControl::GetListSource, &TDBLookupControl::SetListSource)
          .Prop("ReadOnly", &TDBLookupControl::GetReadOnly, &TDBLookupControl::SetReadOnly)
          .Default(0)
          .Build();
  return info;
}

// The internal lookup source has no owner and is bound to a dataset only in lookup mode.
TDBLookupControl::TDBLookupControl(TComponent* owner)
    : TCustomControl(owner),
      FDataLink(std::make_unique<TDataSourceLink>()),
      FListLink(std::make_unique<TListSourceLink>()),
      FLookupSource(std::make_unique<TDataSource>(nullptr)) {
  InitColor(clWindow);
  FTabStop = true;
  // A click chooses through SelectKeyValue, which fires OnClick itself.
  FControlStyle.Exclude(csClickEvents);
  FDataLink->SetLookupControl(this);
  FListLink->SetLookupControl(this);
}

TDBLookupControl::~TDBLookupControl() {
  // The links go first, told nothing: the control is no longer whole for their calls.
  FDataLink->SetLookupControl(nullptr);
  FListLink->SetLookupControl(nullptr);
  // The list link, which may be bound to the internal lookup source, is destroyed before that
  // source.
  FDataLink.reset();
  FListLink.reset();
  FLookupSource.reset();
}

TDataSource* TDBLookupControl::GetDataSource() const { return FDataLink->GetDataSource(); }

// Sources are watched (free notification) before they are bound, so that an error of the
// binding never leaves an unwatched reference; a source that neither link uses any more
// is let go afterwards.
void TDBLookupControl::WatchSource(TDataSource* oldSource, TDataSource* newSource) {
  if (newSource) newSource->FreeNotification(this);
  // A source still read by either link keeps its notification; e.g. one source serving both links
  // stays watched when only the data link drops it.
  if (oldSource && oldSource != newSource && oldSource != FDataLink->GetDataSource() &&
      oldSource != FListLink->GetDataSource())
    oldSource->RemoveFreeNotification(this);
}

void TDBLookupControl::SetDataSource(TDataSource* source) {
  // Setting the same source again changes nothing.
  TDataSource* old = FDataLink->GetDataSource();
  if (source == old) return;
  if (source) source->FreeNotification(this);
  // The new source was watched above, so the exit step only releases the old one; it runs even if
  // binding throws.
  TScopeExit done([&] { WatchSource(old, nullptr); });
  FDataLink->SetDataSource(source);
}

void TDBLookupControl::SetDataField(const std::string& name) {
  // An unchanged name skips re-resolving the fields.
  if (name == FDataFieldName) return;
  FDataFieldName = name;
  UpdateDataFields();
}

TDataSource* TDBLookupControl::GetListSource() const {
  // In lookup mode the internal source is not reported, so it is never streamed or exposed as the
  // list source.
  return FLookupMode ? nullptr : FListLink->GetDataSource();
}

void TDBLookupControl::SetListSource(TDataSource* source) {
  // Throws in lookup mode, where the list comes from the lookup field.
  CheckNotLookup();
  TDataSource* old = FListLink->GetDataSource();
  if (source == old) return;
  if (source) source->FreeNotification(this);
  TScopeExit done([&] { WatchSource(old, nullptr); });
  FListLink->SetDataSource(source);
}

void TDBLookupControl::SetKeyField(const std::string& name) {
  // Throws in lookup mode, where the key field comes from the lookup field.
  CheckNotLookup();
  if (name == FKeyFieldName) return;
  FKeyFieldName = name;
  UpdateListFields();
}

// Allowed in lookup mode too: the named fields become extra columns after the lookup result
// fields.
void TDBLookupControl::SetListField(const std::string& names) {
  if (names == FListFieldName) return;
  FListFieldName = names;
  UpdateListFields();
}

void TDBLookupControl::SetListFieldIndex(int index) {
  // Negative indexes clamp to 0.
  if (index < 0) index = 0;
  if (index == FListFieldIndex) return;
  FListFieldIndex = index;
  // The search column changes among the fields already resolved (in lookup mode the
  // lookup result field stays the list field).
  if (FListActive && !FLookupMode && !FListFields.empty()) {
    // An index past the end falls back to the first field, e.g. with Name;id an index of 1 gives
    // id and 5 gives Name.
    FListField = FListFieldIndex < static_cast<int>(FListFields.size()) ? FListFields[static_cast<std::size_t>(FListFieldIndex)]
                                                                     : FListFields.front();
    KeyValueChanged();
  }
}

bool TDBLookupControl::GetReadOnly() const { return FDataLink->GetReadOnly(); }

void TDBLookupControl::SetReadOnly(bool value) { FDataLink->SetReadOnly(value); }

void TDBLookupControl::SetKeyValue(const Variant& value) {
  // An equal value does nothing, so no repaint or repositioning happens.
  if (value == FKeyValue) return;
  FKeyValue = value;
  KeyValueChanged();
}

// The base control only repaints; the list box relocates its cursor and the combo refreshes its
// text.
void TDBLookupControl::KeyValueChanged() { Invalidate(); }

// Raises an error when the edited dataset is the list dataset or is linked to the list source, so
// writing the key cannot move the list it came from.
void TDBLookupControl::CheckNotCircular() const {
  TDataSource* list = GetListSource();
  TDataSet* listDataSet = list ? list->GetDataSet() : nullptr;
  TDataSet* edited = FDataLink->GetActive() ? FDataLink->GetDataSet() : nullptr;
  if (edited && listDataSet && (edited == listDataSet || edited->IsLinkedTo(list))) DatabaseError(SCircularDataLink);
}

void TDBLookupControl::CheckNotLookup() const {
  if (FLookupMode) DatabaseError(SPropDefByLookup);
}

// Returns non-null or throws; a null dataset counts as a missing field.
TField* TDBLookupControl::FieldOf(TDataSet* dataSet, const std::string& name) const {
  TField* field = dataSet ? dataSet->FindField(name) : nullptr;
  if (!field) DatabaseErrorFmt(SFieldNotFound, {GetName(), name});
  return field;
}

void TDBLookupControl::DataLinkActiveChanged() { UpdateDataFields(); }

// Fields are cleared first so a failed bind never leaves stale ones; on error, lookup mode is left
// and the key is reset before the exception is rethrown.
void TDBLookupControl::UpdateDataFields() {
  FDataField = nullptr;
  FMasterField = nullptr;
  try {
    if (FDataLink->GetActive() && !FDataFieldName.empty()) {
      CheckNotCircular();
      TDataSet* ds = FDataLink->GetDataSet();
      TField* data = FieldOf(ds, FDataFieldName);
      // For a lookup field the key lives in its key field(s) of the same dataset; for a plain
      // field the field itself is the master.
      FMasterField = data->GetLookup() ? FieldOf(ds, data->GetKeyFields()) : data;
      FDataField = data;
    }
  } catch (...) {
    FDataField = nullptr;
    FMasterField = nullptr;
    SetLookupMode(false);
    DataLinkRecordChanged(nullptr);
    throw;
  }
  // Lookup mode follows whether the resolved data field is a lookup field.
  SetLookupMode(FDataField && FDataField->GetLookup());
  DataLinkRecordChanged(nullptr);
}

void TDBLookupControl::SetLookupMode(bool value) {
  // Leaving lookup mode clears the key field name and unbinds the list from the internal source;
  // leaving it when not in it does nothing.
  if (!value) {
    if (!FLookupMode) return;
    FLookupMode = false;
    FKeyFieldName.clear();
    FListLink->SetDataSource(nullptr);
    FLookupSource->SetDataSet(nullptr);
    return;
  }
  // (Re-)entering lookup mode binds the list anew even when the control was in lookup
  // mode already: the data field may be another lookup field.
  FListLink->SetDataSource(nullptr);
  // The list link is unbound first and rebound last, so any list rebuild the binding causes
  // already sees the new key field name and lookup mode.
  FMasterField = FieldOf(FDataField->GetDataSet(), FDataField->GetKeyFields());
  FLookupSource->SetDataSet(FDataField->GetLookupDataSet());
  FKeyFieldName = FDataField->GetLookupKeyFields();
  FLookupMode = true;
  FListLink->SetDataSource(FLookupSource.get());
}

void TDBLookupControl::DataLinkRecordChanged(TField* field) {
  // A null field means every field changed; a change of any other field leaves the key alone.
  if (field && field != FMasterField) return;
  // Without a master field the key becomes a null Variant.
  SetKeyValue(FMasterField ? FMasterField->GetAsVariant() : Variant());
}

void TDBLookupControl::UpdateListFields() {
  // Everything is reset first; fields are resolved only when the list link is active and a key
  // field name is set.
  FListActive = false;
  FKeyField = nullptr;
  FListField = nullptr;
  FListFields.clear();
  try {
    if (FListLink->GetActive() && !FKeyFieldName.empty()) {
      CheckNotCircular();
      TDataSet* ds = FListLink->GetDataSet();
      TField* key = FieldOf(ds, FKeyFieldName);
      std::vector<TField*> fields;
      try {
        // A bad name in the list is reported as a missing field naming the control and the whole
        // ";" list.
        fields = ds->GetFieldList(FListFieldName);
      } catch (const EDatabaseError&) {
        DatabaseErrorFmt(SFieldNotFound, {GetName(), FListFieldName});
      }
      TField* listField = nullptr;
      if (FLookupMode) {
        // The lookup result field(s) lead the columns and the first is the list field.
        std::vector<TField*> result;
        try {
          result = ds->GetFieldList(FDataField->GetLookupResultField());
        } catch (const EDatabaseError&) {
          DatabaseErrorFmt(SFieldNotFound, {GetName(), FDataField->GetLookupResultField()});
        }
        if (result.empty()) DatabaseErrorFmt(SFieldNotFound, {GetName(), FDataField->GetLookupResultField()});
        // Result fields are inserted at the front in their own order, skipping any already listed;
        // e.g. list "id;Name" with result Title gives Title, id, Name, while result Name keeps id,
        // Name.
        std::size_t at = 0;
        for (TField* f : result)
          if (std::find(fields.begin(), fields.end(), f) == fields.end()) fields.insert(fields.begin() + static_cast<std::ptrdiff_t>(at++), f);
        listField = result.front();
      } else {
        // With no list fields named, the key field is the only column and the list field.
        if (fields.empty()) fields.push_back(key);
        listField = FListFieldIndex < static_cast<int>(fields.size()) ? fields[static_cast<std::size_t>(FListFieldIndex)]
                                                                      : fields.front();
      }
      // Members are set only after every step that can throw has passed, so a failure leaves the
      // control inactive.
      FKeyField = key;
      FListFields = std::move(fields);
      FListField = listField;
      FListActive = true;
    }
  } catch (...) {
    // Subclasses react to the cleared fields before the error is rethrown.
    KeyValueChanged();
    throw;
  }
  KeyValueChanged();
}

bool TDBLookupControl::CanModify() const {
  // A control without a data source may always choose; a bound one needs a modifiable master
  // field.
  return FListActive && !GetReadOnly() &&
         (!FDataLink->GetDataSource() || (FMasterField && FMasterField->CanModify()));
}

void TDBLookupControl::SelectKeyValue(const Variant& value) {
  // Writing the field or setting the key can run user handlers that free the control; the token
  // tells Repaint and Click to be skipped then.
  auto alive = AliveToken();
  if (FMasterField) {
    // The key is written only when the dataset enters edit mode; the control's own key is not set
    // here.
    if (FDataLink->Edit()) FMasterField->SetAsVariant(value);
  } else {
    SetKeyValue(value);
  }
  if (alive.expired()) return;
  Repaint();
  Click();
}

bool TDBLookupControl::LocateKey() {
  // Null key, no key field or an inactive list gives false without touching the dataset.
  if (FKeyValue.IsNull() || !FKeyField || !FListLink->GetActive()) return false;
  try {
    // When found, the list dataset's cursor is left on the record; errors of Locate count as not
    // found.
    return FListLink->GetDataSet()->Locate(FKeyField->GetFieldName(), FKeyValue, {});
  } catch (const Exception&) {
    return false;
  }
}

void TDBLookupControl::ProcessSearchKey(TKeyChar key) {
  // Searching needs a string list field of data or internal-calculated kind, and a key field.
  if (!FListField || !FKeyField || FListField->GetDataType() != ftString) return;
  if (FListField->GetFieldKind() != fkData && FListField->GetFieldKind() != fkInternalCalc) return;
  // Locate searches partial and case-insensitive on the list field; the record found becomes the
  // chosen key.
  auto search = [this](const std::string& text) {
    TDataSet* ds = FListLink->GetDataSet();
    if (!ds->Locate(FListField->GetFieldName(), Variant(text), {loCaseInsensitive, loPartialKey})) return false;
    Variant key = FKeyField->GetAsVariant();
    // If the record found is the one already chosen, nothing is written.
    if (key == FKeyValue) return true;  // the longer text still finds the chosen record
    // While locked, a list box's KeyValueChanged does not re-locate, so the cursor stays on the
    // record just found.
    TRestore<bool> lock(FLockPosition, true);
    SelectKeyValue(key);
    return true;
  };
  // Escape clears the search text without searching.
  if (key == 27) {
    FSearchText.clear();
  } else if (key == 8) {
    if (FSearchText.empty()) return;
    // Backspace drops the last UTF-8 character and searches again for the remaining text, if any.
    FSearchText = Utf8Left(FSearchText, Utf8Length(FSearchText) - 1);
    if (!FSearchText.empty() && CanModify()) search(FSearchText);
  } else if (key >= 32 && key != 127 && CanModify() && Utf8Length(FSearchText) < 32) {
    std::string text = FSearchText;
    Utf8Append(text, key);
    // The text grows only when the longer text finds a record, e.g. "Person 000123" plus "4" stays
    // "Person 000123" if no name starts with "Person 0001234".
    if (search(text)) FSearchText = text;
  }
  Invalidate();
}

void TDBLookupControl::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  // The link check returns early once the destructor has reset the links.
  if (operation != TOperation::opRemove || !FDataLink) return;
  if (component == FDataLink->GetDataSource()) SetDataSource(nullptr);
  // The internal lookup source is never let go here; only an external list source is unbound.
  if (component == FListLink->GetDataSource() && component != FLookupSource.get()) FListLink->SetDataSource(nullptr);
}

std::string TDBLookupControl::GetAccessibleName() const {
  // A bound data field's label comes first, then the list field's, else an empty name.
  if (FDataField) return FDataField->GetDisplayLabel();
  return FListField ? FListField->GetDisplayLabel() : std::string();
}

void TDBLookupControl::WMSetFocus() {
  FHasFocus = true;
  TCustomControl::WMSetFocus();
  Invalidate();
}

void TDBLookupControl::WMKillFocus() {
  FHasFocus = false;
  // Losing focus ends the search, so the next typing starts a new text.
  FSearchText.clear();
  TCustomControl::WMKillFocus();
  Invalidate();
}

TRect TDBLookupControl::GetClientRect() const {
  int b = BorderWidth();
  // Client coordinates lie inside the border and never go negative.
  return {0, 0, std::max(0, FWidth - 2 * b), std::max(0, FHeight - 2 * b)};
}

void TDBLookupControl::PaintBorder(TCanvas* canvas) { Frame3D(canvas, {0, 0, FWidth, FHeight}, true); }

void TDBLookupControl::PaintWindow(TCanvas* canvas) {
  int b = BorderWidth();
  // The border is drawn in whole-window coordinates before the painter is moved.
  if (b > 0) PaintBorder(canvas);
  TPainterBackend* painter = canvas->GetPainter();
  // Translation and clip are undone when this scope ends, also if painting throws.
  TPainterState state(painter);
  painter->Translate(b, b);
  painter->IntersectClip(GetClientRect());
  TCustomControl::PaintWindow(canvas);
}

void TDBLookupControl::SetDataLink(std::unique_ptr<TDataSourceLink> link) {
  TDataSource* source = FDataLink->GetDataSource();
  // The new link takes the old one's buffer count and read-only state.
  link->SetBufferCount(FDataLink->GetBufferCount());
  link->SetReadOnly(FDataLink->GetReadOnly());
  // The old link is detached from the control before unbinding, so its unbinding reaches no
  // control; it is destroyed at the move.
  FDataLink->SetLookupControl(nullptr);
  FDataLink->SetDataSource(nullptr);
  FDataLink = std::move(link);
  FDataLink->SetLookupControl(this);
  // The new link is bound to the old link's source.
  FDataLink->SetDataSource(source);
}

void TDBLookupControl::SetListLink(std::unique_ptr<TListSourceLink> link) {
  TDataSource* source = FListLink->GetDataSource();
  // Same steps as SetDataLink, for the list link.
  link->SetBufferCount(FListLink->GetBufferCount());
  link->SetReadOnly(FListLink->GetReadOnly());
  FListLink->SetLookupControl(nullptr);
  FListLink->SetDataSource(nullptr);
  FListLink = std::move(link);
  FListLink->SetLookupControl(this);
  FListLink->SetDataSource(source);
}

// ------------------------------------------------------------------ TDBLookupListBox

const TClassInfo& TDBLookupListBox::StaticClass() {
  // RowCount is not streamed because it follows from the height.
  static const TClassInfo& info =
      TClassBuilder<TDBLookupListBox>("TDBLookupListBox", &TDBLookupControl::StaticClass())
          .Prop("RowCount", &TDBLookupListBox::GetRowCount, &TDBLookupListBox::SetRowCount)
          .Stored(false)
          .Build();
  return info;
}

TDBLookupListBox::TDBLookupListBox(TComponent* owner) : TDBLookupControl(owner) {
  FControlStyle.Include(csOpaque);
  // The default height is rounded down to whole rows by the overriding SetBounds.
  SetBounds(FLeft, FTop, 121, 97);
}

int TDBLookupListBox::GetTextHeight() const { return LineHeightOf(GetFont()); }

void TDBLookupListBox::SetRowCount(int rows) {
  // Rows are clamped to 1..100; e.g. 7 rows at text height 16 and border width 2 give a height of
  // 7*16+4 = 116.
  rows = std::clamp(rows, 1, 100);
  SetBounds(FLeft, FTop, FWidth, rows * GetTextHeight() + 2 * BorderWidth());
}

void TDBLookupListBox::SetBounds(int left, int top, int width, int height) {
  int th = GetTextHeight();
  int border = 2 * BorderWidth();
  // Rows come from the height by floor division; e.g. height 97, text height 16, border width 2
  // give 93/16 = 5 rows and a height of 84.
  int rows = std::clamp((height - border) / th, 1, 100);
  if (rows != FRowCount) {
    FRowCount = rows;
    // The list link's buffer holds exactly as many records as rows are visible.
    FListLink->SetBufferCount(rows);
  }
  TDBLookupControl::SetBounds(left, top, width, rows * th + border);
}

void TDBLookupListBox::FontChanged() {
  TDBLookupControl::FontChanged();
  // A new font keeps the row count and recomputes the height.
  if (FRowCount > 0) SetRowCount(FRowCount);
}

void TDBLookupListBox::Loaded() {
  TDBLookupControl::Loaded();
  // After loading, the height is recomputed from the row count.
  SetRowCount(FRowCount);
}

bool TDBLookupListBox::ScrollBarVisible() const {
  TDataSet* ds = FListActive ? FListLink->GetDataSet() : nullptr;
  // The scroll bar shows only when the list dataset holds more records than the visible rows.
  return ds && ds->GetRecordCount() > FRowCount;
}

TRect TDBLookupListBox::GetClientRect() const {
  TRect r = TDBLookupControl::GetClientRect();
  // The scroll bar's width is taken from the right of the client area.
  if (ScrollBarVisible()) r.Right = std::max(0, r.Right - ScrollBarWidth);
  return r;
}

void TDBLookupListBox::KeyValueChanged() {
  // The list dataset goes to the key's record, or to its first record when the key is not found;
  // skipped while a selection made from the current record holds the lock.
  if (FListActive && !FLockPosition && !LocateKey()) FListLink->GetDataSet()->First();
  Invalidate();
}

void TDBLookupListBox::UpdateListFields() {
  try {
    TDBLookupControl::UpdateListFields();
  } catch (...) {
    // Row state is refreshed whether or not resolving the fields failed.
    ListLinkDataChanged();
    throw;
  }
  ListLinkDataChanged();
}

void TDBLookupListBox::ListLinkDataChanged() {
  if (FListActive && FListLink->GetActive()) {
    // Caches the buffer's active record (at least 0) and record count for painting.
    FRecordIndex = std::max(0, FListLink->GetActiveRecord());
    FRecordCount = FListLink->GetRecordCount();
    // With no key and the cursor at BOF, nothing counts as selected and Paint puts the focus on
    // the first row.
    FKeySelected = !FKeyValue.IsNull() || !FListLink->GetDataSet()->GetBOF();
  } else {
    FRecordIndex = 0;
    FRecordCount = 0;
    FKeySelected = false;
  }
  Invalidate();
}

void TDBLookupListBox::SelectCurrent() {
  // The key is taken from the current record under the lock, so the cursor is not moved again.
  TRestore<bool> lock(FLockPosition, true);
  SelectKeyValue(FKeyField->GetAsVariant());
}

void TDBLookupListBox::MoveSelection(int delta) {
  if (!CanModify() || delta == 0) return;
  FSearchText.clear();
  TDataSet* ds = FListLink->GetDataSet();
  // INT_MIN and INT_MAX stand for Home and End.
  if (delta == INT_MIN) {
    ds->First();
  } else if (delta == INT_MAX) {
    ds->Last();
  } else {
    // Start from the highlighted record: in the visible rows, else found by its key.
    int keyRow = -1;
    if (!FKeyValue.IsNull()) {
      int current = FListLink->GetActiveRecord();
      // The active record is walked over the buffer to find the key's row and set back afterwards.
      for (int i = 0; i < FListLink->GetRecordCount() && keyRow < 0; ++i) {
        FListLink->SetActiveRecord(i);
        if (FKeyField->GetAsVariant() == FKeyValue) keyRow = i;
      }
      FListLink->SetActiveRecord(current);
    }
    if (keyRow >= 0) {
      // E.g. key in row 3, active record 1, delta +1: MoveBy(2) reaches the key's record, then
      // MoveBy(1) the next.
      ds->MoveBy(keyRow - FListLink->GetActiveRecord());
      ds->MoveBy(delta);
    } else if (LocateKey()) {
      ds->MoveBy(delta);
    } else {
      ds->First();  // nothing chosen yet: the first record is the one to start with
    }
  }
  SelectCurrent();
}

void TDBLookupListBox::KeyDown(std::uint16_t& key, TShiftState shift) {
  TDBLookupControl::KeyDown(key, shift);
  if (key == 0 || !FListActive) return;
  // A page is one row less than the visible rows, so one row stays in view; 7 rows give 6.
  int page = std::max(1, FRowCount - 1);
  int delta = 0;
  switch (key) {
    case VK_UP:
    case VK_LEFT: delta = -1; break;
    case VK_DOWN:
    case VK_RIGHT: delta = 1; break;
    case VK_PRIOR: delta = -page; break;
    case VK_NEXT: delta = page; break;
    case VK_HOME: delta = INT_MIN; break;
    case VK_END: delta = INT_MAX; break;
    default: return;
  }
  MoveSelection(delta);
  // Setting the key to 0 marks it consumed.
  key = 0;
}

void TDBLookupListBox::KeyPress(TKeyChar& key) {
  TDBLookupControl::KeyPress(key);
  // A key the base call set to 0 is not searched.
  if (key != 0) ProcessSearchKey(key);
}

void TDBLookupListBox::SelectItemAt(int x, int y) {
  int count = FListActive ? FListLink->GetRecordCount() : 0;
  if (count == 0) return;
  int th = GetTextHeight();
  // y is clamped into the client area, so presses above or below pick the first or last row.
  y = std::clamp(y, 0, std::max(0, GetClientHeight() - 1));
  // E.g. text height 16 and y 40 give row 2, capped at the last buffered record.
  int row = std::min(y / th, count - 1);
  FListLink->GetDataSet()->MoveBy(row - FListLink->GetActiveRecord());
  SelectCurrent();
}

void TDBLookupListBox::StopTracking() { FTracking = false; }

int TDBLookupListBox::FirstVisible() const {
  TDataSet* ds = FListLink->GetDataSet();
  if (!ds) return 0;
  // Zero-based index of the top row: RecNo 50 with active record 3 gives 46; at least 0.
  return std::max(0, ds->GetRecNo() - 1 - std::max(0, FListLink->GetActiveRecord()));
}

void TDBLookupListBox::ScrollRows(int rows) {
  int count = FListActive ? FListLink->GetRecordCount() : 0;
  if (rows == 0 || count == 0) return;
  TDataSet* ds = FListLink->GetDataSet();
  int index = FListLink->GetActiveRecord();
  // Negative rows move the cursor that many records above the top row, positive ones past the
  // bottom row; e.g. 7 rows, active record 2 and +1 give MoveBy(5), one past the last row.
  if (rows < 0)
    ds->MoveBy(rows - index);
  else
    ds->MoveBy(count - 1 - index + rows);
}

// The scroll bar lies right of the client area, over its whole height: an arrow button at
// each end and the thumb in the track between them.
TRect TDBLookupListBox::ThumbRect() const {
  int h = GetClientHeight();
  // Arrow height is capped at half the height so both arrows fit.
  int arrow = std::min(ScrollBarWidth, h / 2);
  int track = h - 2 * arrow;
  TDataSet* ds = FListLink->GetDataSet();
  int total = ds ? ds->GetRecordCount() : 0;
  // An empty rect means no thumb: no track, or every record fits.
  if (track <= 0 || total <= FRowCount) return {};
  // The thumb is proportional to the visible share, at least 8 pixels; e.g. track 80, 7 rows,
  // 1,000,000 records give 0, raised to 8.
  int thumb = std::clamp(static_cast<int>(static_cast<long long>(track) * FRowCount / total), std::min(8, track), track);
  // The product is taken in long long so a large first-visible index cannot overflow int.
  int top = arrow + static_cast<int>(static_cast<long long>(track - thumb) * FirstVisible() / (total - FRowCount));
  top = std::clamp(top, arrow, arrow + track - thumb);
  int left = GetClientWidth();
  return {left, top, left + ScrollBarWidth, top + thumb};
}

TDBLookupListBox::TScrollPart TDBLookupListBox::ScrollPartAt(int y) const {
  int h = GetClientHeight();
  int arrow = std::min(ScrollBarWidth, h / 2);
  // y is in client coordinates: arrows at the ends, page areas above and below the thumb.
  if (y < arrow) return TScrollPart::LineUp;
  if (y >= h - arrow) return TScrollPart::LineDown;
  TRect thumb = ThumbRect();
  if (y < thumb.Top) return TScrollPart::PageUp;
  if (y >= thumb.Bottom) return TScrollPart::PageDown;
  return TScrollPart::Thumb;
}

void TDBLookupListBox::ThumbTo(int y) {
  TRect thumb = ThumbRect();
  if (thumb.IsEmpty()) return;
  int h = GetClientHeight();
  int arrow = std::min(ScrollBarWidth, h / 2);
  int room = h - 2 * arrow - thumb.Height();
  TDataSet* ds = FListLink->GetDataSet();
  int total = ds->GetRecordCount();
  // Inverse of ThumbRect: e.g. room 72, y 36 past the arrow, total minus rows 999,993 give first
  // 499,996.
  int first = room <= 0 ? 0
                        : static_cast<int>(static_cast<long long>(std::clamp(y - arrow, 0, room)) * (total - FRowCount) / room);
  int current = FirstVisible();
  if (first == current) return;
  // The cursor goes to the first (or last) record of the wanted window; the link's window
  // follows it to that edge.
  int target = first < current ? first : first + FRowCount - 1;
  ds->MoveBy(target - (ds->GetRecNo() - 1));
}

void TDBLookupListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    FSearchText.clear();
    // The popup list never takes focus; a standalone list box takes it first and stops if that
    // freed the control or focus was refused.
    if (!FPopup) {
      auto alive = AliveToken();
      if (!Focused() && CanFocus()) SetFocus();
      if (alive.expired()) return;
      if (!FHasFocus) return;
    }
    if (x >= GetClientWidth() && ScrollBarVisible()) {
      // The scroll bar is the window's own: the press goes no further.
      FScrolling = ScrollPartAt(y);
      int page = std::max(1, FRowCount - 1);
      switch (FScrolling) {
        case TScrollPart::LineUp: ScrollRows(-1); break;
        case TScrollPart::LineDown: ScrollRows(1); break;
        case TScrollPart::PageUp: ScrollRows(-page); break;
        case TScrollPart::PageDown: ScrollRows(page); break;
        // The grip is the press's offset within the thumb, kept while dragging.
        case TScrollPart::Thumb: FThumbGrip = y - ThumbRect().Top; break;
        case TScrollPart::None: break;
      }
      return;
    }
    if (CanModify()) {
      // Tracking continues the selection on moves and finishes it on release.
      FTracking = true;
      SelectItemAt(x, y);
    }
  }
  TDBLookupControl::MouseDown(button, shift, x, y);
}

void TDBLookupListBox::MouseMove(TShiftState shift, int x, int y) {
  if (FScrolling == TScrollPart::Thumb) {
    // The grip offset keeps the thumb under the same point of the pointer.
    ThumbTo(y - FThumbGrip);
    return;
  }
  if (FScrolling != TScrollPart::None) return;
  if (FTracking && FListActive) {
    // Held above or below the rows, the list scrolls a record per move.
    SelectItemAt(x, y);
    // Outside the rows, each move steps one record and selects it when the cursor moved.
    if (y < 0 || y >= GetClientHeight()) {
      TDataSet* ds = FListLink->GetDataSet();
      if (ds->MoveBy(y < 0 ? -1 : 1) != 0) SelectCurrent();
    }
  }
  TDBLookupControl::MouseMove(shift, x, y);
}

void TDBLookupListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (FScrolling != TScrollPart::None) {
    // Only the left button ends scrolling; every release during scrolling is swallowed.
    if (button == mbLeft) FScrolling = TScrollPart::None;
    return;
  }
  if (FTracking) {
    StopTracking();
    // Releasing outside the client area keeps the last tracked selection.
    if (PtInRect(GetClientRect(), {x, y})) SelectItemAt(x, y);
  }
  TDBLookupControl::MouseUp(button, shift, x, y);
}

// Rows are drawn from the list link's buffer: the link's active record walks the visible
// records and goes back to the current one afterwards.
void TDBLookupListBox::Paint() {
  TCanvas* c = GetCanvas();
  c->SetFont(GetFont());
  // Column widths and row height come from the width and height of "0".
  int cw = c->TextWidth("0");
  int rh = c->TextHeight("0");
  int clientWidth = GetClientWidth();
  int last = static_cast<int>(FListFields.size()) - 1;
  // The buffer's records as they are now (a change may not have been told yet).
  int records = FListActive ? std::min(FRecordCount, FListLink->GetRecordCount()) : 0;
  int current = records ? FListLink->GetActiveRecord() : 0;
  TColor textColor = IsEnabledInTree() ? GetFont()->GetColor() : clGrayText;
  // Separator lines use the button face colour unless the background is that colour.
  c->GetPen()->SetColor(ColorToRGB(FColor) != ColorToRGB(clBtnFace) ? clBtnFace : clBtnShadow);
  for (int i = 0; i < FRowCount; ++i) {
    c->GetFont()->SetColor(textColor);
    c->GetBrush()->SetColor(FColor);
    // Each row starts in normal colours; the first row carries the focus when nothing counts as
    // selected.
    bool selected = !FKeySelected && i == 0;
    TRect r{0, i * rh, 0, i * rh + rh};
    if (i < records) {
      FListLink->SetActiveRecord(i);
      // The row holding the chosen key is drawn highlighted.
      if (!FKeyValue.IsNull() && FKeyField->GetAsVariant() == FKeyValue) {
        c->GetFont()->SetColor(clHighlightText);
        c->GetBrush()->SetColor(clHighlight);
        selected = true;
      }
      for (int j = 0; j <= last; ++j) {
        TField* f = FListFields[static_cast<std::size_t>(j)];
        // Each column is its display width times the width of "0" plus 4, e.g. 10*7+4 = 74; the
        // last column takes what is left.
        int w = j < last ? f->GetDisplayWidth() * cw + 4 : clientWidth - r.Right;
        std::string s = f->GetDisplayText();
        int x = 2;
        switch (f->GetAlignment()) {
          case taRightJustify: x = w - c->TextWidth(s) - 3; break;
          case taCenter: x = (w - c->TextWidth(s)) / 2; break;
          default: break;
        }
        r.Left = r.Right;
        r.Right += w;
        c->TextRect(r, r.Left + x, r.Top, s);
        if (j < last) {
          c->MoveTo(r.Right, r.Top);
          c->LineTo(r.Right, r.Bottom);
          ++r.Right;
          // Columns stop once the client width is reached.
          if (r.Right >= clientWidth) break;
        }
      }
    }
    r.Left = 0;
    r.Right = clientWidth;
    // Rows past the buffered records are filled with the background.
    if (i >= records) c->FillRect(r);
    // The focus rectangle shows on the selected row only when focused or in a popup.
    if (selected && (FHasFocus || FPopup)) c->DrawFocusRect(r);
  }
  // Painting leaves the link's active record where it was.
  if (records != 0) FListLink->SetActiveRecord(current);
}

int TDBLookupListBox::GetAccessibleItemCount() const {
  // Counts the same rows that Paint draws.
  return FListActive ? std::min(FRecordCount, FListLink->GetRecordCount()) : 0;
}

// The rows are read from the list link's buffer as Paint reads them; the link's active
// record goes back to where it was.
std::string TDBLookupListBox::GetAccessibleItemText(int index) const {
  if (index < 0 || index >= GetAccessibleItemCount()) return {};
  int current = FListLink->GetActiveRecord();
  TScopeExit back([&] { FListLink->SetActiveRecord(current); });
  FListLink->SetActiveRecord(index);
  std::string text;
  for (TField* f : FListFields) {
    if (!text.empty()) text += ", ";
    text += f->GetDisplayText();
  }
  return text;
}

bool TDBLookupListBox::GetAccessibleItemSelected(int index) const {
  // With no key or an index out of range, no row is selected.
  if (FKeyValue.IsNull() || !FKeyField || index < 0 || index >= GetAccessibleItemCount()) return false;
  int current = FListLink->GetActiveRecord();
  TScopeExit back([&] { FListLink->SetActiveRecord(current); });
  FListLink->SetActiveRecord(index);
  return FKeyField->GetAsVariant() == FKeyValue;
}

void TDBLookupListBox::PaintWindow(TCanvas* canvas) {
  // The base call restored the painter, so the scroll bar is drawn in whole-window coordinates,
  // offset by the border.
  TDBLookupControl::PaintWindow(canvas);
  if (!ScrollBarVisible()) return;
  int b = BorderWidth();
  TRect client = GetClientRect();
  int h = client.Height();
  int arrow = std::min(ScrollBarWidth, h / 2);
  int left = b + client.Right, right = left + ScrollBarWidth, top = b, bottom = b + h;
  canvas->GetBrush()->SetColor(clScrollBar);
  canvas->FillRect({left, top, right, bottom});
  unsigned up = FScrolling == TScrollPart::LineUp ? DFCS_PUSHED : 0;
  unsigned down = FScrolling == TScrollPart::LineDown ? DFCS_PUSHED : 0;
  DrawFrameControl(canvas, {left, top, right, top + arrow}, DFC_SCROLL, DFCS_SCROLLUP | up);
  DrawFrameControl(canvas, {left, bottom - arrow, right, bottom}, DFC_SCROLL, DFCS_SCROLLDOWN | down);
  TRect thumb = ThumbRect();
  // ThumbRect is in client coordinates and is shifted by the border here.
  if (!thumb.IsEmpty())
    DrawFrameControl(canvas, {thumb.Left + b, thumb.Top + b, thumb.Right + b, thumb.Bottom + b}, DFC_BUTTON,
                     DFCS_BUTTONPUSH);
}

// ------------------------------------------------------------------ TPopupDataList

const TClassInfo& TPopupDataList::StaticClass() {
  static const TClassInfo& info =
      TClassBuilder<TPopupDataList>("TPopupDataList", &TDBLookupListBox::StaticClass()).Build();
  return info;
}

TPopupDataList::TPopupDataList(TComponent* owner) : TDBLookupListBox(owner) {
  // The popup flag skips focus taking in MouseDown and keeps the focus rectangle shown in Paint.
  FPopup = true;
  FTabStop = false;
  FVisible = false;
}

std::string TPopupDataList::GetAccessibleName() const {
  // The owner's name is used, which for a combo's list is the combo.
  if (auto* owner = dynamic_cast<const TControl*>(GetOwner())) return owner->GetAccessibleName();
  return TDBLookupListBox::GetAccessibleName();
}

void TPopupDataList::CreateParams(TCreateParams& params) {
  TDBLookupListBox::CreateParams(params);
  // The list is created as a popup window.
  params.Kind = TWindowKind::Popup;
}

void TPopupDataList::PaintBorder(TCanvas* canvas) {
  // A single frame line in the window-frame colour replaces the 3D border.
  canvas->GetBrush()->SetColor(clWindowFrame);
  canvas->FrameRect({0, 0, FWidth, FHeight});
}

// ------------------------------------------------------------------ TDBLookupComboBox

const TClassInfo& TDBLookupComboBox::StaticClass() {
  // DropDownRows defaults to 7; a DropDownWidth of 0 means the combo's own width.
  static const TClassInfo& info =
      TClassBuilder<TDBLookupComboBox>("TDBLookupComboBox", &TDBLookupControl::StaticClass())
          .Prop("DropDownRows", &TDBLookupComboBox::GetDropDownRows, &TDBLookupComboBox::SetDropDownRows)
          .Default(7)
          .Prop("DropDownWidth", &TDBLookupComboBox::GetDropDownWidth, &TDBLookupComboBox::SetDropDownWidth)
          .Default(0)
          .Prop("OnCloseUp", &TDBLookupComboBox::GetOnCloseUp, &TDBLookupComboBox::SetOnCloseUp)
          .Prop("OnDropDown", &TDBLookupComboBox::GetOnDropDown, &TDBLookupComboBox::SetOnDropDown)
          .Build();
  return info;
}

TDBLookupComboBox::TDBLookupComboBox(TComponent* owner) : TDBLookupControl(owner) {
  FControlStyle.Include(csOpaque);
  FWidth = 145;
  FHeight = 21;
  // The combo owns its popup list and frees it in its destructor.
  SetDataList(new TPopupDataList(this));
}

TDBLookupComboBox::~TDBLookupComboBox() {
  // The pointer is cleared so no later call reaches the freed list.
  delete FDataList;
  FDataList = nullptr;
}

void TDBLookupComboBox::SetDataList(TPopupDataList* list) {
  TPopupDataList* old = FDataList;
  FDataList = list;
  // The new list starts hidden and its releases reach ListMouseUp; the old list is freed only
  // after the swap.
  list->SetVisible(false);
  list->SetParent(this);
  list->SetOnMouseUp(Method<&TDBLookupComboBox::ListMouseUp>(this));
  delete old;
}

unsigned TDBLookupComboBox::GetDlgCode() const {
  // While the list is open, all keys are wanted so Enter and Escape reach KeyPress.
  return DLGC_WANTARROWS | DLGC_WANTCHARS | (FListVisible ? DLGC_WANTALLKEYS : 0);
}

void TDBLookupComboBox::KeyValueChanged() {
  UpdateDisplayText();
  Invalidate();
}

void TDBLookupComboBox::UpdateDisplayText() {
  std::string text;
  if (FLookupMode) {
    // In lookup mode the text is the lookup field's own display text.
    if (FDataField) text = FDataField->GetDisplayText();
  } else if (FListActive && FListField && LocateKey()) {
    text = FListField->GetDisplayText();
  }
  // The text follows the list field's alignment.
  FAlignment = FListField ? FListField->GetAlignment() : taLeftJustify;
  SetText(text);
}

void TDBLookupComboBox::DropDown() {
  if (FListVisible || !FListActive) return;
  auto alive = AliveToken();
  if (FOnDropDown) FOnDropDown(this);
  // Whatever the drop-down event changed is what the list shows.
  if (alive.expired() || FListVisible || !FListActive) return;
  TDataSet* ds = FListLink->GetDataSet();
  FDataList->SetColor(FColor);
  FDataList->SetFont(GetFont());
  FDataList->SetWidth(FDropDownWidth > 0 ? FDropDownWidth : FWidth);
  // The list is read-only when the combo cannot modify its key.
  FDataList->SetReadOnly(!CanModify());
  int rows = std::max(1, FDropDownRows);
  int count = ds ? ds->GetRecordCount() : 0;
  // Rows are capped at the record count, e.g. 7 rows over 3 records give 3.
  if (count > 0 && rows > count) rows = count;
  FDataList->SetRowCount(rows);
  FDataList->SetKeyValue(FKeyValue);
  FDataList->SetKeyField(FKeyFieldName);
  FDataList->SetListField(FieldNames(FListFields));
  auto at = std::find(FListFields.begin(), FListFields.end(), FListField);
  FDataList->SetListFieldIndex(at == FListFields.end() ? 0 : static_cast<int>(at - FListFields.begin()));
  // The list source is bound last, after the key, key field, list fields and search column are
  // set.
  FDataList->SetListSource(FListLink->GetDataSource());
  // Below the control, or above it when the screen has no room below.
  TPoint p = FParent ? FParent->ClientToScreen({FLeft, FTop}) : TPoint{FLeft, FTop};
  TSize screen = WidgetSet()->ScreenSize();
  int w = FDataList->GetWidth(), h = FDataList->GetHeight();
  int y = p.Y + FHeight;
  // E.g. screen height 768, control bottom 700, list 116 high: 816 exceeds 768, so the list goes
  // above the control.
  if (y + h > screen.cy) y = p.Y - h;
  // x is kept on screen, at 0 at the least.
  int x = std::max(0, std::min(p.X, screen.cx - w));
  // Moved without a new size: the list's own SetBounds has settled its height.
  FDataList->TWinControl::SetBounds(x, y, w, h);
  FDataList->HandleNeeded();
  FListVisible = true;
  FDataList->SetVisible(true);
  FDataList->BringToFront();
  Invalidate();
}

void TDBLookupComboBox::CloseUp(bool accept) {
  if (!FListVisible) return;
  TControl* capture = GetCaptureControl();
  if (capture == this || capture == FDataList) SetCaptureControl(nullptr);
  FTracking = false;
  FPressed = false;
  // The popup's key is read before its source is unbound.
  Variant listValue = FDataList->GetKeyValue();
  FDataList->SetVisible(false);
  FListVisible = false;
  FDataList->SetListSource(nullptr);
  FDataList->SetSearchText("");
  Invalidate();
  FSearchText.clear();
  auto alive = AliveToken();
  // Only an accepted close with a modifiable key writes the popup's key.
  if (accept && CanModify()) SelectKeyValue(listValue);
  if (alive.expired()) return;
  // OnCloseUp is skipped if selecting freed the control.
  if (FOnCloseUp) FOnCloseUp(this);
}

void TDBLookupComboBox::ListMouseUp(TObject*, TMouseButton button, TShiftState, int x, int y) {
  // A release inside the list accepts; outside it cancels.
  if (button == mbLeft) CloseUp(PtInRect(FDataList->GetClientRect(), {x, y}));
}

void TDBLookupComboBox::KeyDown(std::uint16_t& key, TShiftState shift) {
  auto alive = AliveToken();
  TDBLookupControl::KeyDown(key, shift);
  // Stops if the base key handler freed the control or consumed the key.
  if (alive.expired() || key == 0) return;
  if (FListActive && (key == VK_UP || key == VK_DOWN)) {
    // Alt with Up or Down opens or accepts the list.
    if (shift.Contains(ssAlt)) {
      if (FListVisible)
        CloseUp(true);
      else
        DropDown();
      key = 0;
    } else if (!FListVisible) {
      if (CanModify()) {
        TDataSet* ds = FListLink->GetDataSet();
        // With the list closed, Up or Down moves one record from the key's record, or to the first
        // record when the key is not found, and selects it.
        if (!LocateKey())
          ds->First();
        else
          ds->MoveBy(key == VK_UP ? -1 : 1);
        SelectKeyValue(FKeyField->GetAsVariant());
      }
      key = 0;
    }
  } else if (FListActive && key == VK_F4 && !shift.Contains(ssAlt)) {
    if (FListVisible)
      CloseUp(true);
    else
      DropDown();
    key = 0;
  }
  if (alive.expired()) return;
  // Keys not handled here go to the open list for its own movement.
  if (key != 0 && FListVisible) FDataList->KeyDown(key, shift);
}

void TDBLookupComboBox::KeyPress(TKeyChar& key) {
  auto alive = AliveToken();
  TDBLookupControl::KeyPress(key);
  if (alive.expired() || key == 0) return;
  if (FListVisible) {
    // Enter accepts and Escape cancels the open list; other characters go to the list's search.
    if (key == 13 || key == 27) {
      CloseUp(key == 13);
      key = 0;
    } else {
      FDataList->KeyPress(key);
    }
  } else {
    // With the list closed, typing searches in the combo itself.
    ProcessSearchKey(key);
  }
}

void TDBLookupComboBox::TrackButton(int x, int y) {
  int cw = GetClientWidth();
  // The button looks pressed only while tracking and with the pointer over the button area.
  bool pressed = FTracking && PtInRect({cw - FButtonWidth, 0, cw, GetClientHeight()}, {x, y});
  if (pressed == FPressed) return;
  FPressed = pressed;
  Invalidate();
}

void TDBLookupComboBox::StopTracking() {
  if (!FTracking) return;
  // Passing a point outside forces the released look.
  TrackButton(-1, -1);
  FTracking = false;
  SetMouseCapture(false);
}

void TDBLookupComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    auto alive = AliveToken();
    if (!Focused() && CanFocus()) SetFocus();
    // Stops if focusing freed the control or focus was refused.
    if (alive.expired() || !FHasFocus) return;
    if (FListVisible) {
      // A press while open closes without accepting.
      CloseUp(false);
    } else if (FListActive) {
      SetMouseCapture(true);
      FTracking = true;
      TrackButton(x, y);
      DropDown();
    }
    if (alive.expired()) return;
  }
  TDBLookupControl::MouseDown(button, shift, x, y);
}

void TDBLookupComboBox::MouseMove(TShiftState shift, int x, int y) {
  if (FTracking) {
    TrackButton(x, y);
    if (FListVisible) {
      // Dragged into the list: the list takes the press over (and the capture with it).
      TPoint p = FDataList->ScreenToClient(ClientToScreen({x, y}));
      if (PtInRect(FDataList->GetClientRect(), p)) {
        StopTracking();
        shift.Include(ssLeft);
        FDataList->DoMouseDown(mbLeft, shift, p.X, p.Y, false);
        return;
      }
    }
  }
  TDBLookupControl::MouseMove(shift, x, y);
}

void TDBLookupComboBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  StopTracking();
  TDBLookupControl::MouseUp(button, shift, x, y);
}

void TDBLookupComboBox::CMCancelMode(TControl* sender) {
  // Cancel mode from another control closes the list without accepting.
  if (sender != this && sender != FDataList) CloseUp(false);
}

void TDBLookupComboBox::WMKillFocus() {
  TDBLookupControl::WMKillFocus();
  // Losing focus closes the list without accepting.
  CloseUp(false);
}

void TDBLookupComboBox::Paint() {
  TCanvas* c = GetCanvas();
  c->SetFont(GetFont());
  c->GetBrush()->SetColor(FColor);
  // The field is highlighted when focused with the list closed, and never in a paint copy.
  bool selected = FHasFocus && !FListVisible && !FControlState.Contains(csPaintCopy);
  if (selected) {
    c->GetFont()->SetColor(clHighlightText);
    c->GetBrush()->SetColor(clHighlight);
  }
  if (!IsEnabledInTree()) c->GetFont()->SetColor(clGrayText);
  std::string text = FText;
  TAlignment alignment = FAlignment;
  // A paint copy of a lookup field shows the field's own text and alignment instead of the cached
  // text.
  if (FControlState.Contains(csPaintCopy) && FDataField && FDataField->GetLookup()) {
    text = FDataField->GetDisplayText();
    alignment = FDataField->GetAlignment();
  }
  int cw = GetClientWidth(), ch = GetClientHeight();
  int w = cw - FButtonWidth;
  int x = 2;
  switch (alignment) {
    case taRightJustify: x = w - c->TextWidth(text) - 3; break;
    case taCenter: x = (w - c->TextWidth(text)) / 2; break;
    default: break;
  }
  TRect r{1, 1, w - 1, ch - 1};
  // Text is vertically centred, at least 1 pixel from the top.
  c->TextRect(r, x, std::max(1, (ch - c->TextHeight("0")) / 2), text);
  if (selected) c->DrawFocusRect(r);
  unsigned state = DFCS_SCROLLCOMBOBOX;
  // An inactive list draws the button inactive; a tracked press draws it pushed.
  if (!FListActive)
    state |= DFCS_INACTIVE;
  else if (FPressed)
    state |= DFCS_FLAT | DFCS_PUSHED;
  DrawFrameControl(c, {w, 0, cw, ch}, DFC_SCROLL, state);
}

// ------------------------------------------------------------------ registration

void RegisterDBLookupClasses() {
  // UI and data classes are registered before the lookup controls.
  RegisterUiClasses();
  RegisterDataClasses();
  RegisterClasses({&TDBLookupListBox::StaticClass(), &TDBLookupComboBox::StaticClass()});
}

}  // namespace fw
