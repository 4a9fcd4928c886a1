/*
 * Implements the popup menus of data-aware controls: a base menu of record commands, and three
 * subclasses that insert their own items in front of it and so shift the parent's items by their
 * ItemOffset. On each popup or shortcut, Prepare disables every top-level item, finds the served
 * control's active dataset through its published DataSource, and calls the virtual UpdateItems(0).
 * Each class passes offset + ItemOffset to its parent's UpdateItems before enabling its own items.
 * The found dataset is held under a free notification, so it is dropped when freed. One shared
 * instance of each subclass is made on first request and freed by the unit's end routine.
 */
#include "library/QorPopupUi.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <typeinfo>

#include "framework/controls/StdCtrls.h"
#include "framework/core/Consts.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Scoped.h"
#include "framework/core/TypInfo.h"
#include "framework/data/DataSet.h"
#include "framework/data/DataSource.h"
#include "framework/data/Field.h"
#include "framework/dbctrls/DBCtrls.h"
#include "framework/ui/Clipbrd.h"
#include "framework/ui/Forms.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/UiDialogs.h"
#include "library/QorConst.h"
#include "library/QorDB.h"
#include "library/QorDBFun.h"
#include "library/QorPas.h"
#include "library/QorTable.h"

namespace qor {

namespace {

/// Shortcuts of the record and navigation items.
constexpr fw::TShortCut kInsertShortCut = fw::scCtrl | fw::VK_ADD;        // 16491
constexpr fw::TShortCut kDeleteShortCut = fw::scCtrl | fw::VK_SUBTRACT;   // 16493
constexpr fw::TShortCut kPostShortCut = fw::scCtrl | 'S';                 // 16467
constexpr fw::TShortCut kRefreshShortCut = fw::VK_F5;                     // 116
constexpr fw::TShortCut kFirstShortCut = fw::scCtrl | fw::VK_HOME;        // 16420
constexpr fw::TShortCut kPriorShortCut = fw::scCtrl | fw::VK_PRIOR;       // 16417
constexpr fw::TShortCut kNextShortCut = fw::scCtrl | fw::VK_NEXT;         // 16418
constexpr fw::TShortCut kLastShortCut = fw::scCtrl | fw::VK_END;          // 16419

// Positions of the record items relative to the offset of their class.
enum { kInsertItem, kDeleteItem, kEditItem, kPostItem, kCancelItem, kRefreshItem, kCloneItem };
// Positions of the navigation items.
enum { kFirstItem, kPriorItem, kNextItem, kLastItem };
// Positions of the memo items.
enum { kMemoCopyItem, kMemoInsertItem, kMemoSelectAllItem };
// Positions of the image items.
enum { kLoadItem, kSaveItem, kScaleItem, kImageCopyItem, kImageInsertItem, kImageClearItem };

// Edit and insert are the two states in which Post and Cancel apply.
bool Editing(const fw::TDataSet* ds) {
  return ds->GetState() == fw::dsEdit || ds->GetState() == fw::dsInsert;
}

/// Puts the field's dataset into edit state unless it is editing or inserting already.
void EditFieldDataSet(fw::TField* field) {
  // A field with no dataset is left as it is; a dataset already editing or inserting is not
  // touched.
  fw::TDataSet* ds = field->GetDataSet();
  if (ds && !Editing(ds)) ds->Edit();
}

/// The whole content of a file; raises an error naming it when it cannot be read.
std::string ReadWholeFile(const std::string& fileName) {
  // Binary mode keeps the bytes as stored, so picture data is not changed by line-end translation;
  // the error text carries the system's reason from errno.
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw fw::Exception(fw::Format(SCannotReadFile, {fileName, std::strerror(errno)}));
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only bad() is tested after the read, so reaching the end of the file does not count as a
  // failure.
  if (in.bad()) throw fw::Exception(fw::Format(SCannotReadFile, {fileName, std::strerror(errno)}));
  return data;
}

/// Writes a new file with the bytes; raises an error naming it when that fails.
void WriteWholeFile(const std::string& fileName, const std::string& data) {
  // trunc empties an existing file, so a shorter picture leaves none of the old bytes behind.
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  // Each step runs only while the stream is still good; close is inside the chain, so a failure
  // while flushing also reaches the error below.
  if (out) out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (out) out.close();
  if (!out) throw fw::Exception(fw::Format(SCannotWriteFile, {fileName, std::strerror(errno)}));
}

/// The image control a menu serves, or null.
fw::TDBImage* ImageOf(const fw::TPopupMenu* menu) { return dynamic_cast<fw::TDBImage*>(menu->GetPopupComponent()); }

/// The blob field an image control shows, or null.
fw::TField* BlobFieldOf(const fw::TDBImage* image) {
  // A null image and a field that is not a blob both give null, so callers test only the result.
  fw::TField* field = image ? image->GetField() : nullptr;
  return field && field->IsBlob() ? field : nullptr;
}

}  // namespace

// ------------------------------------------------------------------ TPopupMenuQorDBControls

const fw::TClassInfo& TPopupMenuQorDBControls::StaticClass() {
  // Built once on first call; it names the class with TPopupMenu as parent and adds no properties.
  static const fw::TClassInfo& info =
      fw::TClassBuilder<TPopupMenuQorDBControls>("TPopupMenuQorDBControls", &fw::TPopupMenu::StaticClass()).Build();
  return info;
}

TPopupMenuQorDBControls::TPopupMenuQorDBControls(fw::TComponent* owner) : fw::TPopupMenu(owner) {
  EnsureUnitsStarted();
  // Runs before a shortcut's own item, so Prepare refreshes the enabled states first.
  GetItems()->SetOnClick(fw::Method<&TPopupMenuQorDBControls::ShortCutStep>(this));
  SetOnPopup(fw::Method<&TPopupMenuQorDBControls::PopupStep>(this));
  using M = TPopupMenuQorDBControls;
  // Each item goes in at its enum index; subclasses later insert their items at the front, which
  // moves these to offset + ItemOffset.
  AddItem(kInsertItem, SInsertRecord, fw::Method<&M::InsertRecordClick>(this), kInsertShortCut);
  AddItem(kDeleteItem, SDeleteRecord, fw::Method<&M::DeleteRecordClick>(this), kDeleteShortCut);
  AddItem(kEditItem, SEditRecord, fw::Method<&M::EditRecordClick>(this), 0);
  AddItem(kPostItem, SPostEdit, fw::Method<&M::PostEditClick>(this), kPostShortCut);
  AddItem(kCancelItem, SCancelEdit, fw::Method<&M::CancelEditClick>(this), 0);
  AddItem(kRefreshItem, SRefreshData, fw::Method<&M::RefreshDataClick>(this), kRefreshShortCut);
  AddItem(kCloneItem, SCloneRecord, fw::Method<&M::CloneRecordClick>(this), 0);
  // Hidden and never enabled by UpdateItems, so after Prepare disables them their shortcuts do
  // nothing.
  Item(kInsertItem)->SetVisible(false);
  Item(kDeleteItem)->SetVisible(false);
}

// Clearing the dataset removes the free notification, so the dataset no longer refers to this
// menu.
TPopupMenuQorDBControls::~TPopupMenuQorDBControls() { SetPopupDataSet(nullptr); }

fw::TMenuItem* TPopupMenuQorDBControls::AddItem(int index, const std::string& caption, fw::TNotifyEvent onClick,
                                                fw::TShortCut shortCut) {
  // The unique_ptr frees the item if Insert throws; once inserted, the root item frees it, so
  // ownership is released.
  auto item = std::make_unique<fw::TMenuItem>(nullptr);
  item->SetCaption(caption);
  item->SetOnClick(onClick);
  if (shortCut != 0) item->SetShortCut(shortCut);
  GetItems()->Insert(index, item.get());
  return item.release();
}

void TPopupMenuQorDBControls::SetPopupDataSet(fw::TDataSet* dataSet) {
  // The same dataset needs no change, so the notification is not removed and added again.
  if (dataSet == FPopupDataSet) return;
  // The old dataset stops notifying this menu before the new one is registered.
  if (FPopupDataSet) FPopupDataSet->RemoveFreeNotification(this);
  FPopupDataSet = dataSet;
  if (dataSet) dataSet->FreeNotification(this);
}

void TPopupMenuQorDBControls::Notification(fw::TComponent* component, fw::TOperation operation) {
  fw::TPopupMenu::Notification(component, operation);
  // A freed dataset is forgotten, so later clicks see null instead of a dangling pointer.
  if (operation == fw::TOperation::opRemove && component == FPopupDataSet) FPopupDataSet = nullptr;
}

fw::TDataSet* TPopupMenuQorDBControls::FindDataSet(bool fromActiveControl) {
  if (fromActiveControl) {
    // Without a Screen, or when the focused control uses another menu, a shortcut finds no
    // dataset, and UpdateItems leaves every item disabled.
    fw::TWinControl* active = fw::Screen ? fw::Screen->GetActiveControl() : nullptr;
    if (!active || active->GetPopupMenu() != this) return nullptr;
    // PopupComponent is set so that the memo and image menus, which read it, serve the focused
    // control.
    SetPopupComponent(active);
  }
  fw::TComponent* control = GetPopupComponent();
  if (!control) return nullptr;
  // The data source is read as a published property, so any control class that publishes a
  // class-typed DataSource is served; a property of another kind gives null.
  const fw::TPropInfo* prop = fw::GetPropInfo(control, "DataSource");
  if (!prop || prop->Kind != fw::TTypeKind::tkClass) return nullptr;
  auto* source = dynamic_cast<fw::TDataSource*>(fw::GetObjectProp(control, prop));
  fw::TDataSet* ds = source ? source->GetDataSet() : nullptr;
  // A closed dataset counts as none.
  return ds && ds->GetActive() ? ds : nullptr;
}

void TPopupMenuQorDBControls::Prepare(bool fromActiveControl) {
  fw::TMenuItem* root = GetItems();
  // UpdateItems only ever enables, so everything it skips stays off; with no dataset found, every
  // item stays disabled.
  for (int i = 0; i < root->GetCount(); ++i) root->GetItem(i)->SetEnabled(false);
  SetPopupDataSet(FindDataSet(fromActiveControl));
  // Virtual, so the menu's actual class runs, and each level passes its parent offset +
  // ItemOffset.
  UpdateItems(0);
}

void TPopupMenuQorDBControls::PopupStep(fw::TObject*) { Prepare(false); }

void TPopupMenuQorDBControls::ShortCutStep(fw::TObject*) { Prepare(true); }

void TPopupMenuQorDBControls::UpdateItems(int offset) {
  fw::TDataSet* ds = FPopupDataSet;
  if (!ds) return;
  // A dataset that cannot be modified gets only Refresh.
  if (ds->CanModify()) {
    bool clone = true;
    // Actions is read as an ordinal bit set, and bit 1 << daClone decides.
    if (const fw::TPropInfo* prop = fw::GetPropInfo(ds, "Actions"))
      clone = (fw::GetOrdProp(ds, prop) & (1 << daClone)) != 0;
    Item(offset + kCloneItem)->SetEnabled(clone);
    // BOF and EOF together mean an empty dataset, so there is no record to edit.
    Item(offset + kEditItem)->SetEnabled(ds->GetState() == fw::dsBrowse && !(ds->GetBOF() && ds->GetEOF()));
    Item(offset + kPostItem)->SetEnabled(Editing(ds));
    Item(offset + kCancelItem)->SetEnabled(Editing(ds));
  }
  Item(offset + kRefreshItem)->SetEnabled(true);
}

bool TPopupMenuQorDBControls::ActionPermitted(int action) {
  // Starts true, so a dataset without a matching OnAction, or one with an empty handler, permits
  // the action.
  bool actionNeed = true;
  const fw::TPropInfo* prop = fw::GetPropInfo(FPopupDataSet, "OnAction");
  // The event's signature is compared by typeid before the conversion, so a property of another
  // event type is never called with wrong arguments.
  if (prop && prop->Kind == fw::TTypeKind::tkMethod && prop->EventSignature &&
      *prop->EventSignature == typeid(TOnDataSetActionEvent::Signature)) {
    auto handler = TOnDataSetActionEvent::FromMethod(fw::GetMethodProp(FPopupDataSet, prop));
    // The handler vetoes by setting actionNeed to false.
    if (handler) handler(this, FPopupDataSet, static_cast<TQorDataSetAction>(action), actionNeed);
  }
  return actionNeed;
}

void TPopupMenuQorDBControls::InsertRecordClick(fw::TObject*) {
  fw::TDataSet* ds = FPopupDataSet;
  // Checked again here because the item can also be reached by its shortcut.
  if (!ds || !ds->CanModify()) return;
  if (ActionPermitted(daInsert)) ds->Insert();
}

void TPopupMenuQorDBControls::DeleteRecordClick(fw::TObject*) {
  fw::TDataSet* ds = FPopupDataSet;
  if (!ds || !ds->CanModify()) return;
  if (!ActionPermitted(daDelete)) return;
  // The form that comes back active after the question must not re-read its datasets.
  QorApp()->DisableRefresh();
  // The guard turns refresh back on even when the dialog or Delete throws.
  fw::TScopeExit enable([] { QorApp()->EnableRefresh(); });
  // The caption is read by published property name.
  std::string caption = GetStrPropByName(ds, "Caption");
  std::string question = caption.empty() ? std::string(fw::SDeleteRecordQuestion)
                                         : caption + '\n' + fw::SDeleteRecordQuestion;
  fw::TModalResult answer =
      fw::MessageDlg(question, fw::mtConfirmation, fw::MsgDlgButton(fw::mbOK) | fw::MsgDlgButton(fw::mbCancel), 0);
  // The held dataset is compared again after the modal dialog; if it changed or was freed
  // meanwhile (Notification clears it), nothing is deleted.
  if (answer != fw::mrCancel && FPopupDataSet == ds) ds->Delete();
}

void TPopupMenuQorDBControls::EditRecordClick(fw::TObject*) {
  fw::TDataSet* ds = FPopupDataSet;
  // Nothing happens in edit or insert state.
  if (ds && ds->CanModify() && ds->GetState() == fw::dsBrowse) ds->Edit();
}

void TPopupMenuQorDBControls::PostEditClick(fw::TObject*) {
  if (fw::TDataSet* ds = FPopupDataSet; ds && Editing(ds)) ds->Post();
}

void TPopupMenuQorDBControls::CancelEditClick(fw::TObject*) {
  if (fw::TDataSet* ds = FPopupDataSet; ds && Editing(ds)) ds->Cancel();
}

void TPopupMenuQorDBControls::RefreshDataClick(fw::TObject*) {
  if (FPopupDataSet) RefreshDataSet(FPopupDataSet);
}

void TPopupMenuQorDBControls::CloneRecordClick(fw::TObject*) {
  if (FPopupDataSet) CloneRecord(FPopupDataSet);
}

// ------------------------------------------------------------------ TPopupMenuQorDBFieldControls

const fw::TClassInfo& TPopupMenuQorDBFieldControls::StaticClass() {
  static const fw::TClassInfo& info =
      fw::TClassBuilder<TPopupMenuQorDBFieldControls>("TPopupMenuQorDBFieldControls",
                                                      &TPopupMenuQorDBControls::StaticClass())
          .Build();
  return info;
}

// ItemOffset is 5: four navigation items and a separator go in before the base items.
TPopupMenuQorDBFieldControls::TPopupMenuQorDBFieldControls(fw::TComponent* owner)
    : TPopupMenuQorDBControls(owner), ItemOffset(5) {
  using M = TPopupMenuQorDBFieldControls;
  AddItem(kFirstItem, SFirstRecord, fw::Method<&M::FirstRecordClick>(this), kFirstShortCut);
  AddItem(kPriorItem, SPriorRecord, fw::Method<&M::PriorRecordClick>(this), kPriorShortCut);
  AddItem(kNextItem, SNextRecord, fw::Method<&M::NextRecordClick>(this), kNextShortCut);
  AddItem(kLastItem, SLastRecord, fw::Method<&M::LastRecordClick>(this), kLastShortCut);
  // The separator at index 4 follows the navigation items and moves the base items to indexes 5
  // through 11.
  AddItem(4, "-", nullptr, 0);
}

void TPopupMenuQorDBFieldControls::UpdateItems(int offset) {
  // The parent's items come first, with the offset shifted past this class's items. Example:
  // offset 0 puts the base items at 5; TPopupMenuQorDBImage passes 7 here, which puts navigation
  // at 7 and the base items at 12.
  TPopupMenuQorDBControls::UpdateItems(offset + ItemOffset);
  fw::TDataSet* ds = GetPopupDataSet();
  if (!ds) return;
  // Not at BOF means there are records before, so First and Prior can move.
  if (!ds->GetBOF()) {
    Item(offset + kFirstItem)->SetEnabled(true);
    Item(offset + kPriorItem)->SetEnabled(true);
  }
  // Not at EOF means there are records after, so Next and Last can move.
  if (!ds->GetEOF()) {
    Item(offset + kNextItem)->SetEnabled(true);
    Item(offset + kLastItem)->SetEnabled(true);
  }
}

void TPopupMenuQorDBFieldControls::FirstRecordClick(fw::TObject*) {
  if (fw::TDataSet* ds = GetPopupDataSet()) ds->First();
}

void TPopupMenuQorDBFieldControls::PriorRecordClick(fw::TObject*) {
  // Moves one record back; MoveBy(1) below moves one forward.
  if (fw::TDataSet* ds = GetPopupDataSet()) ds->MoveBy(-1);
}

void TPopupMenuQorDBFieldControls::NextRecordClick(fw::TObject*) {
  if (fw::TDataSet* ds = GetPopupDataSet()) ds->MoveBy(1);
}

void TPopupMenuQorDBFieldControls::LastRecordClick(fw::TObject*) {
  if (fw::TDataSet* ds = GetPopupDataSet()) ds->Last();
}

// ------------------------------------------------------------------ TPopupMenuQorDBMemo

const fw::TClassInfo& TPopupMenuQorDBMemo::StaticClass() {
  static const fw::TClassInfo& info =
      fw::TClassBuilder<TPopupMenuQorDBMemo>("TPopupMenuQorDBMemo", &TPopupMenuQorDBControls::StaticClass()).Build();
  return info;
}

// ItemOffset is 4: three clipboard items and a separator.
TPopupMenuQorDBMemo::TPopupMenuQorDBMemo(fw::TComponent* owner) : TPopupMenuQorDBControls(owner), ItemOffset(4) {
  using M = TPopupMenuQorDBMemo;
  AddItem(kMemoCopyItem, SCopy, fw::Method<&M::CopyClick>(this), 0);
  AddItem(kMemoInsertItem, SInsert, fw::Method<&M::InsertClick>(this), 0);
  AddItem(kMemoSelectAllItem, SSelectAll, fw::Method<&M::SelectAllClick>(this), 0);
  // The separator at index 3 moves the base items to indexes 4 through 10.
  AddItem(3, "-", nullptr, 0);
}

void TPopupMenuQorDBMemo::UpdateItems(int offset) {
  TPopupMenuQorDBControls::UpdateItems(offset + ItemOffset);
  fw::TDataSet* ds = GetPopupDataSet();
  // A control that is not an edit gets only the record items.
  auto* edit = dynamic_cast<fw::TCustomEdit*>(GetPopupComponent());
  if (!ds || !edit) return;
  Item(offset + kMemoCopyItem)->SetEnabled(edit->GetSelLength() > 0);
  // DataField is read as a published property; an unknown name gives a null field, which keeps
  // Insert disabled.
  fw::TField* field = ds->FindField(GetStrPropByName(edit, "DataField"));
  Item(offset + kMemoInsertItem)
      ->SetEnabled(field && field->CanModify() && fw::Clipboard()->HasFormat(fw::CF_TEXT) &&
                   !fw::Clipboard()->GetAsText().empty());
  // Focus can change while the menu is open, so SelectAllClick repeats this test.
  Item(offset + kMemoSelectAllItem)->SetEnabled(fw::Screen && fw::Screen->GetActiveControl() == edit);
}

void TPopupMenuQorDBMemo::CopyClick(fw::TObject*) {
  if (auto* edit = dynamic_cast<fw::TCustomEdit*>(GetPopupComponent())) edit->CopyToClipboard();
}

void TPopupMenuQorDBMemo::InsertClick(fw::TObject*) {
  if (auto* edit = dynamic_cast<fw::TCustomEdit*>(GetPopupComponent())) edit->PasteFromClipboard();
}

void TPopupMenuQorDBMemo::SelectAllClick(fw::TObject*) {
  auto* edit = dynamic_cast<fw::TCustomEdit*>(GetPopupComponent());
  // Runs only while the control still has focus.
  if (edit && fw::Screen && fw::Screen->GetActiveControl() == edit) edit->SelectAll();
}

// ------------------------------------------------------------------ TPopupMenuQorDBImage

const fw::TClassInfo& TPopupMenuQorDBImage::StaticClass() {
  static const fw::TClassInfo& info =
      fw::TClassBuilder<TPopupMenuQorDBImage>("TPopupMenuQorDBImage", &TPopupMenuQorDBFieldControls::StaticClass())
          .Build();
  return info;
}

// ItemOffset is 7: six picture items and a separator; adding the parent's 5, the base items start
// at 12.
TPopupMenuQorDBImage::TPopupMenuQorDBImage(fw::TComponent* owner)
    : TPopupMenuQorDBFieldControls(owner), ItemOffset(7) {
  using M = TPopupMenuQorDBImage;
  struct TNewItem {
    const char* Caption;
    fw::TNotifyEvent OnClick;
  };
  const TNewItem items[] = {
      {SLoadFromFile, fw::Method<&M::LoadFromFileClick>(this)}, {SSaveToFile, fw::Method<&M::SaveToFileClick>(this)},
      {SScale, fw::Method<&M::ScaleClick>(this)},               {SCopy, fw::Method<&M::CopyClick>(this)},
      {SInsert, fw::Method<&M::InsertClick>(this)},             {SClear, fw::Method<&M::ClearClick>(this)},
  };
  int index = 0;
  // Items go in at 0 through 5 in array order, so the array order is the menu order that kLoadItem
  // and the others assume.
  for (const TNewItem& i : items) AddItem(index++, i.Caption, i.OnClick, 0);
  // The separator lands at index 6, right after the picture items.
  AddItem(index, "-", nullptr, 0);
}

void TPopupMenuQorDBImage::UpdateItems(int offset) {
  // Navigation and record items are handled first, shifted past the seven picture items.
  TPopupMenuQorDBFieldControls::UpdateItems(offset + ItemOffset);
  fw::TDBImage* image = ImageOf(this);
  fw::TField* field = BlobFieldOf(image);
  // Not a TDBImage, no field, or not a blob: only the navigation and record items apply.
  if (!field) return;
  // A null field holds nothing, so Save, Copy and Clear stay off.
  bool holds = !field->GetIsNull();
  if (field->CanModify()) {
    Item(offset + kLoadItem)->SetEnabled(FileAccess);
    Item(offset + kImageInsertItem)->SetEnabled(fw::Clipboard()->HasFormat(fw::CF_BITMAP));
    Item(offset + kImageClearItem)->SetEnabled(holds);
  }
  Item(offset + kSaveItem)->SetEnabled(holds && FileAccess);
  Item(offset + kScaleItem)->SetEnabled(true);
  // Checked mirrors Stretch, which ScaleClick toggles.
  Item(offset + kScaleItem)->SetChecked(image->GetStretch());
  Item(offset + kImageCopyItem)->SetEnabled(holds);
}

void TPopupMenuQorDBImage::LoadFromFileClick(fw::TObject*) {
  fw::TField* field = BlobFieldOf(ImageOf(this));
  if (!field || !field->CanModify()) return;
  // The dialog has no owner; the unique_ptr frees it when the method returns or throws.
  auto dialog = std::make_unique<fw::TOpenDialog>(nullptr);
  // The default extension and the filter are those the framework has for TBitmap.
  dialog->SetDefaultExt(fw::GraphicExtension(fw::TBitmap::StaticClass()));
  dialog->SetFilter(fw::GraphicFilter(fw::TBitmap::StaticClass()));
  if (!dialog->Execute()) return;
  const std::string fileName = dialog->GetFileName();
  // The file is read and checked to be a picture before anything changes, so a bad file
  // leaves the record as it was.
  std::string data = ReadWholeFile(fileName);
  // A throwaway bitmap parses the bytes. Only an invalid-graphic error is rethrown, with the file
  // name; other errors pass through unchanged.
  try {
    fw::TBitmap check;
    check.LoadFromData(data);
  } catch (const fw::EInvalidGraphic&) {
    throw fw::EInvalidGraphic(fw::Format(SFileNotPicture, {fileName}));
  }
  // The dataset enters edit state only after the check, so a rejected file does not leave it
  // editing.
  EditFieldDataSet(field);
  field->SetBlob(data);
}

void TPopupMenuQorDBImage::SaveToFileClick(fw::TObject*) {
  fw::TField* field = BlobFieldOf(ImageOf(this));
  // A null field has nothing to save.
  if (!field || field->GetIsNull()) return;
  auto dialog = std::make_unique<fw::TSaveDialog>(nullptr);
  dialog->SetDefaultExt(fw::GraphicExtension(fw::TBitmap::StaticClass()));
  dialog->SetFilter(fw::GraphicFilter(fw::TBitmap::StaticClass()));
  if (!dialog->Execute()) return;
  // A write error raises an exception naming the file.
  WriteWholeFile(dialog->GetFileName(), field->GetBlob());
}

void TPopupMenuQorDBImage::ScaleClick(fw::TObject*) {
  if (fw::TDBImage* image = ImageOf(this)) image->SetStretch(!image->GetStretch());
}

void TPopupMenuQorDBImage::CopyClick(fw::TObject*) {
  if (fw::TDBImage* image = ImageOf(this)) image->CopyToClipboard();
}

void TPopupMenuQorDBImage::InsertClick(fw::TObject*) {
  if (fw::TDBImage* image = ImageOf(this)) image->PasteFromClipboard();
}

void TPopupMenuQorDBImage::ClearClick(fw::TObject*) {
  fw::TDBImage* image = ImageOf(this);
  // No blob test is applied here, only that a field exists and can be modified.
  fw::TField* field = image ? image->GetField() : nullptr;
  if (!field || !field->CanModify()) return;
  EditFieldDataSet(field);
  field->Clear();
}

// ------------------------------------------------------------------ shared menus

namespace {

// Null until the first getter call; set back to null after being freed, so a later call builds a
// new menu.
TPopupMenuQorDBFieldControls* gFieldControlsPopup = nullptr;
TPopupMenuQorDBMemo* gMemoPopup = nullptr;
TPopupMenuQorDBImage* gImagePopup = nullptr;

/// The end of the unit: the shared menus that exist are freed (the controls that use them
/// are told and drop them).
void DoneQorPopupUnit() {
  // Each pointer is reset right after delete, so a getter called afterwards makes a new menu
  // instead of returning a freed one.
  delete gImagePopup;
  gImagePopup = nullptr;
  delete gMemoPopup;
  gMemoPopup = nullptr;
  delete gFieldControlsPopup;
  gFieldControlsPopup = nullptr;
}

// Registers, at static initialization, only an end routine (no start routine); the comma
// expression yields a bool to store.
const bool kUnitAdded = (AddUnit(nullptr, &DoneQorPopupUnit), true);

template <class T>
T* SharedMenu(T*& menu) {
  (void)kUnitAdded;
  // Units are started before the first menu is built, and the menu constructor starts them as
  // well.
  EnsureUnitsStarted();
  // Made without an owner, so only DoneQorPopupUnit frees it.
  if (!menu) menu = new T(nullptr);
  return menu;
}

}  // namespace

TPopupMenuQorDBFieldControls* GetDBFieldControlsPopup() { return SharedMenu(gFieldControlsPopup); }
TPopupMenuQorDBMemo* GetDBMemoPopup() { return SharedMenu(gMemoPopup); }
TPopupMenuQorDBImage* GetDBImagePopup() { return SharedMenu(gImagePopup); }

}  // namespace qor
