// The popup menus of data-aware controls on the demonstration's tables, driven through the
// window layer: the items of each menu in index order; their enabled states against the
// dataset's state, its permitted actions and the control's kind; shortcuts run from the
// focused control with the root item's step first; the delete question through the message
// service with its veto and refresh lock; memo text and image clipboard round trips; image
// files loaded and saved through the file dialog service, a bad file keeping the picture;
// cloning a record; and the shared menus' life.
#include <QApplication>
#include <QClipboard>
#include <QImage>

#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "framework/controls/StdCtrls.h"
#include "framework/data/Field.h"
#include "framework/dbctrls/DBCtrls.h"
#include "framework/engine/DBDataSet.h"
#include "framework/ui/Clipbrd.h"
#include "framework/ui/Menus.h"
#include "library/QorConst.h"
#include "library/QorDB.h"
#include "library/QorPopupUi.h"
#include "library/QorTable.h"
#include "tests/library/ui/MenuTestSupport.h"

using namespace fw;
using namespace uitest;
using namespace menutest;

namespace {

// ---------------------------------------------------------------- the items

/// The top-level items: "caption [shortcut]" and "(hidden)" for invisible ones.
std::string Items(TPopupMenu* menu) {
  // Builds one entry per top-level item, joined by "|": the caption, then the shortcut as its raw
  // number when it is not zero, then "(hidden)" with no space for an invisible item, as in "Insert
  // record 16491(hidden)".
  std::string out;
  for (int i = 0; i < menu->GetItems()->GetCount(); ++i) {
    TMenuItem* item = menu->GetItems()->GetItem(i);
    if (!out.empty()) out += "|";
    out += item->GetCaption();
    if (item->GetShortCut()) out += " " + std::to_string(item->GetShortCut());
    if (!item->GetVisible()) out += "(hidden)";
  }
  return out;
}

TEST(PopupMenuItemsTest, EachMenuPutsItsItemsInFrontOfItsParents) {
  // The record items close every menu's expected list; "Insert record" and "Delete record" are
  // hidden on all four menus.
  const std::string record =
      "Insert record 16491(hidden)|Delete record 16493(hidden)|Edit record|Post edit 16467|Cancel edit|"
      "Refresh data 116|Clone record";
  // The trailing "-|" is the separator after the navigation items, so this string joins directly
  // onto the record string.
  const std::string navigation = "First record 16420|Prior record 16417|Next record 16418|Last record 16419|-|";
  // Each menu is built without an owner, so it is destroyed when the test body ends.
  qor::TPopupMenuQorDBControls controls(nullptr);
  qor::TPopupMenuQorDBFieldControls field(nullptr);
  qor::TPopupMenuQorDBMemo memo(nullptr);
  qor::TPopupMenuQorDBImage image(nullptr);
  // ItemOffset is zero for the record menu, which has no items in front of its parent's; the other
  // menus report their own offset.
  struct Case {
    TPopupMenu* Menu;
    int ItemOffset;
    std::string Items;
  } cases[] = {
      {&controls, 0, record},
      {&field, field.ItemOffset, navigation + record},
      {&memo, memo.ItemOffset, "Copy|Insert|Select All|-|" + record},
      {&image, image.ItemOffset, "Load from file|Save to file|Scale|Copy|Insert|Clear|-|" + navigation + record},
  };
  for (const Case& c : cases) {
    // The trace names the menu's class, so a failing comparison says which of the four menus went
    // wrong.
    SCOPED_TRACE(c.Menu->ClassName());
    EXPECT_EQ(Items(c.Menu), c.Items);
    // ItemOffset counts the items in front of the parent's first item.
    if (c.ItemOffset > 0) {
      // Each expected list ends its own items with a separator, so the item just before the offset
      // must be "-". For the memo menu, "Copy|Insert|Select All|-" gives offset 4 and item 3 is
      // "-".
      EXPECT_EQ(c.Menu->GetItems()->GetItem(c.ItemOffset - 1)->GetCaption(), "-");
    }
    // The items belong to the root item, not to a component.
    EXPECT_EQ(c.Menu->GetItems()->GetItem(0)->GetOwner(), nullptr);
  }
  // A freshly built image menu starts with file access on; the image tests below switch it off and
  // back on.
  EXPECT_TRUE(image.FileAccess);
}

// ---------------------------------------------------------------- states and shortcuts

/// A record menu that also offers "Insert record" and "Delete record", as an application
/// enables them in its own override.
class TMenuWithInsertDelete : public qor::TPopupMenuQorDBControls {
 public:
  using TPopupMenuQorDBControls::TPopupMenuQorDBControls;
  // The base class sets every state first; the two lines after it then switch the first two record
  // items ("Insert record", "Delete record") on, overriding the base class's disabled state.
  void UpdateItems(int offset) override {
    qor::TPopupMenuQorDBControls::UpdateItems(offset);
    // Both items stay as the base left them when no dataset was found, such as a closed dataset or
    // a control without a data source.
    if (GetPopupDataSet()) {
      Item(offset)->SetEnabled(true);
      Item(offset + 1)->SetEnabled(true);
    }
  }
};

/// A recorder that also notes the application service's refresh lock at each question.
class TLockRecorder : public TMessageRecorder {
 public:
  // Logs the refresh lock before answering, so the log shows the lock as it stood while the
  // question was open, not after the delete.
  int MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtonBits buttons) override {
    Log.push_back("lock " + std::to_string(qor::QorApp()->GetRefreshLock()));
    return TMessageRecorder::MessageDlg(message, type, buttons);
  }
};

// Fixture with the demo form's TbPeople table and an edit bound to its Name field; each test
// attaches a menu to the edit and detaches it at the end.
class PopupMenuTest : public DemoMenuTest {
 protected:
  void SetUp() override {
    DemoMenuTest::SetUp();
    // The cast relies on the demo's TbPeople being a TQorTable; SetActions and SetOnAction below
    // need that type.
    People = static_cast<qor::TQorTable*>(DataSet("TbPeople"));
    Edit = Add<TDBEdit>("EditName", 10, 10, 200, 21);
    Edit->SetDataSource(SrcPeople);
    Edit->SetDataField("Name");
  }
  /// The entries of the menu opened on the control, the menu then closed.
  std::string Shown(TWinControl* control) { return PopupAndChoose(control, "").Entries; }

 public:
  // OnAction handler that records "sender dataset action" for each request and answers through
  // actionNeed, so setting Veto makes the dataset skip the action.
  void Action(TObject* sender, TDataSet* ds, qor::TQorDataSetAction action, bool& actionNeed) {
    Actions.push_back(NameOf(sender) + " " + ds->GetName() + " " + EnumName(action));
    actionNeed = !Veto;
  }

 protected:

  // Cached from SetUp; the tests change its state, filter and actions and put them back.
  qor::TQorTable* People = nullptr;
  TDBEdit* Edit = nullptr;
  std::vector<std::string> Actions;
  // Read by Action at each request; a case sets it before pressing its key.
  bool Veto = false;
};

// Each case arranges a state, opens the menu on the edit and compares the enabled states; the loop
// restores the table before the next case.
TEST_F(PopupMenuTest, RecordItemsFollowTheStateAndThePermittedActions) {
  qor::TPopupMenuQorDBControls menu(nullptr);
  Edit->SetPopupMenu(&menu);
  // Owned by the form and left closed until its case opens it and binds it through plainSource.
  auto* plain = new TTable(Form);  // a table without Actions, OnAction or Caption
  plain->SetDatabaseName(demo::DemoAliasName);
  plain->SetTableName("People.db");
  auto* plainSource = new TDataSource(Form);
  auto* emptySource = new TDataSource(Form);
  ShowForm();
  // The permitted actions without clone, used to show that "Clone record" follows the dataset's
  // Actions.
  const qor::TQorDataSetActions noClone{qor::daInsert, qor::daDelete, qor::daPrint};
  struct Case {
    const char* Name;
    std::function<void()> Arrange;
    std::string Entries;
  } cases[] = {
      {"browsing, clone not permitted", [&] { People->SetActions(noClone); },
       "Edit record|Post edit Ctrl+S(off)|Cancel edit(off)|Refresh data F5|Clone record(off)"},
      {"browsing, clone permitted", [] {},
       "Edit record|Post edit Ctrl+S(off)|Cancel edit(off)|Refresh data F5|Clone record"},
      {"inserting", [&] { People->Insert(); },
       "Edit record(off)|Post edit Ctrl+S|Cancel edit|Refresh data F5|Clone record"},
      {"editing, clone not permitted", [&] { People->SetActions(noClone); People->Edit(); },
       "Edit record(off)|Post edit Ctrl+S|Cancel edit|Refresh data F5|Clone record(off)"},
      {"no record", [&] { People->SetFilter("id < 0"); People->SetFiltered(true); },
       "Edit record(off)|Post edit Ctrl+S(off)|Cancel edit(off)|Refresh data F5|Clone record"},
      {"read-only query", [&] { Edit->SetDataSource(SrcLang); },
       "Edit record(off)|Post edit Ctrl+S(off)|Cancel edit(off)|Refresh data F5|Clone record(off)"},
      {"table without Actions", [&] { plain->Open(); plainSource->SetDataSet(plain); Edit->SetDataSource(plainSource); },
       "Edit record|Post edit Ctrl+S(off)|Cancel edit(off)|Refresh data F5|Clone record"},
      {"closed dataset", [&] { People->Close(); },
       "Edit record(off)|Post edit Ctrl+S(off)|Cancel edit(off)|Refresh data F5(off)|Clone record(off)"},
      {"data source without dataset", [&] { Edit->SetDataSource(emptySource); },
       "Edit record(off)|Post edit Ctrl+S(off)|Cancel edit(off)|Refresh data F5(off)|Clone record(off)"},
  };
  // The cases run in order on the same table, so the restore steps at the end of each iteration
  // are what let every case start from browsing with clone permitted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Arrange();
    // Only the "clone permitted" case passes a file name as the third argument; the other cases
    // pass an empty one.
    EXPECT_EQ(PopupAndChoose(Edit, "", &c == &cases[1] ? "menu-controls.png" : "").Entries, c.Entries);
    EXPECT_EQ(menu.GetPopupComponent(), Edit);
    // The menu only reports a dataset when the edit's data source has one and it is active. The
    // "closed dataset" and "data source without dataset" cases therefore expect null.
    EXPECT_EQ(menu.GetPopupDataSet(), Edit->GetDataSource()->GetDataSet() &&
                                              Edit->GetDataSource()->GetDataSet()->GetActive()
                                          ? Edit->GetDataSource()->GetDataSet()
                                          : nullptr);
    // Put back what the case changed.
    if (People->GetActive() && People->GetState() != dsBrowse) People->Cancel();
    // The "closed dataset" case leaves the table closed; reopening it lets the next case browse
    // again.
    if (!People->GetActive()) People->Open();
    People->SetFiltered(false);
    People->SetActions(qor::DefaultQorDataSetActions);
    Edit->SetDataSource(SrcPeople);
  }
  // A control without a "DataSource" property: everything disabled, no dataset.
  auto* plainEdit = Add<TEdit>("PlainEdit", 10, 40, 100, 21);
  plainEdit->SetPopupMenu(&menu);
  EXPECT_EQ(Shown(plainEdit),
            "Edit record(off)|Post edit Ctrl+S(off)|Cancel edit(off)|Refresh data F5(off)|Clone record(off)");
  EXPECT_EQ(menu.GetPopupDataSet(), nullptr);
  // The menu is a local object destroyed at the end of the test, while both edits belong to the
  // form, so they drop it here.
  Edit->SetPopupMenu(nullptr);
  plainEdit->SetPopupMenu(nullptr);
}

TEST_F(PopupMenuTest, NavigationItemsFollowThePosition) {
  // The shared field menu is used, so its navigation items precede the record items.
  Edit->SetPopupMenu(qor::GetDBFieldControlsPopup());
  ShowForm();
  // With the record on the table and browsing, the record part is the same for every case except
  // "no record".
  const std::string record = "|-|Edit record|Post edit Ctrl+S(off)|Cancel edit(off)|Refresh data F5|Clone record";
  struct Case {
    const char* Name;
    std::function<void()> Arrange;
    std::string Entries;
  } cases[] = {
      {"first record", [&] { People->First(); },
       "First record Ctrl+Home(off)|Prior record Ctrl+PgUp(off)|Next record Ctrl+PgDn|Last record Ctrl+End" + record},
      {"a middle record", [&] { People->First(); People->Next(); },
       "First record Ctrl+Home|Prior record Ctrl+PgUp|Next record Ctrl+PgDn|Last record Ctrl+End" + record},
      {"last record", [&] { People->Last(); },
       "First record Ctrl+Home|Prior record Ctrl+PgUp|Next record Ctrl+PgDn(off)|Last record Ctrl+End(off)" + record},
      {"no record", [&] { People->SetFilter("id < 0"); People->SetFiltered(true); },
       "First record Ctrl+Home(off)|Prior record Ctrl+PgUp(off)|Next record Ctrl+PgDn(off)|Last record Ctrl+End(off)"
       "|-|Edit record(off)|Post edit Ctrl+S(off)|Cancel edit(off)|Refresh data F5|Clone record"},
  };
  // Each case positions the table and reads the menu; unfiltering afterwards lets the next case's
  // First or Last act on every record.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Arrange();
    EXPECT_EQ(Shown(Edit), c.Entries);
    People->SetFiltered(false);
  }
  // Choosing moves the record; the context-menu key opens the same menu.
  People->First();
  // Choosing "Last record" from the first record ends on the last one, where EOF is reported.
  PopupAndChoose(Edit, "Last record", "menu-field.png");
  EXPECT_TRUE(People->GetEOF());
  // Opened by the context-menu key instead of the mouse. "Prior record" from the last record lands
  // on record count minus one, RecNo being one-based.
  PopupAndChoose(Edit, "Prior record", {}, TOpenBy::MenuKey);
  EXPECT_EQ(People->GetRecNo(), People->GetRecordCount() - 1);
  PopupAndChoose(Edit, "First record");
  EXPECT_EQ(People->GetRecNo(), 1);
  PopupAndChoose(Edit, "Next record");
  EXPECT_EQ(People->GetRecNo(), 2);
  PopupAndChoose(Edit, "Edit record");
  EXPECT_EQ(People->GetState(), dsEdit);
  PopupAndChoose(Edit, "Cancel edit");
  EXPECT_EQ(People->GetState(), dsBrowse);
  // The shared menu outlives the form's controls, so the edit detaches it.
  Edit->SetPopupMenu(nullptr);
}

TEST_F(PopupMenuTest, ShortcutsRunFromTheFocusedControlAfterTheRootsStep) {
  // Both Edit and the panel get the shared field menu; the inner edit has none.
  Edit->SetPopupMenu(qor::GetDBFieldControlsPopup());
  // A panel with the menu, holding an edit without one: the shortcut reaches the panel's
  // menu, which serves only the focused control whose own menu it is.
  auto* panel = Add<TWinControl>("Panel", 10, 60, 220, 60);
  // A key typed in the inner edit reaches this menu through the panel, but the menu serves only a
  // focused control whose own menu it is.
  panel->SetPopupMenu(qor::GetDBFieldControlsPopup());
  auto* inner = new TDBEdit(Form);
  inner->SetName("Inner");
  inner->SetBounds(5, 5, 150, 21);
  inner->SetParent(panel);
  inner->SetDataSource(SrcPeople);
  inner->SetDataField("Name");
  ShowForm();
  // A second open table on the same file, so a record appended here only reaches TbPeople through
  // a refresh.
  auto* other = new TTable(Form);  // another view of the people, to change them behind TbPeople
  other->SetDatabaseName(demo::DemoAliasName);
  other->SetTableName("People.db");
  other->Open();
  const int people = People->GetRecordCount();
  // RecNo is one-based, so the last record's number equals the record count.
  const int last = people;
  // A RecNo of -1 means the position is not checked, as after posting or refreshing.
  struct Case {
    const char* Name;
    TDBEdit* Focus;
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    std::function<void()> Arrange;
    int RecNo;           // afterwards
    TDataSetState State;
    int Count;           // records of TbPeople afterwards
  } cases[] = {
      {"Ctrl+End: last", Edit, Qt::Key_End, Qt::ControlModifier, [] {}, last, dsBrowse, people},
      {"Ctrl+PgUp: prior", Edit, Qt::Key_PageUp, Qt::ControlModifier, [] {}, last - 1, dsBrowse, people},
      {"Ctrl+Home: first", Edit, Qt::Key_Home, Qt::ControlModifier, [] {}, 1, dsBrowse, people},
      {"Ctrl+PgDn: next", Edit, Qt::Key_PageDown, Qt::ControlModifier, [] {}, 2, dsBrowse, people},
      // "Insert record" stays disabled: nothing is inserted.
      {"Ctrl+Num +: nothing", Edit, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, [] {}, 2, dsBrowse,
       people},
      {"Ctrl+S posts an insertion", Edit, Qt::Key_S, Qt::ControlModifier,
       [&] {
         // The insertion is made after focusing, so Ctrl+S finds the edit focused and the table
         // inserting; posting adds one record.
         People->Insert();
         People->FieldByName("id")->SetAsInteger(900);
         People->FieldByName("Name")->SetAsString("Zoe New");
       },
       -1, dsBrowse, people + 1},
      // F5 re-reads the table: a person added behind its back appears.
      {"F5 refreshes", Edit, Qt::Key_F5, Qt::NoModifier,
       [&] {
         // Appended and posted through the other table, so TbPeople's count grows only once F5
         // re-reads it, ending at people + 2.
         other->Append();
         other->FieldByName("id")->SetAsInteger(901);
         other->FieldByName("Name")->SetAsString("Zack Other");
         other->Post();
       },
       -1, dsBrowse, people + 2},
      // Through the parent's menu nothing happens.
      {"Ctrl+End on the inner edit", inner, Qt::Key_End, Qt::ControlModifier, [&] { People->First(); }, 1, dsBrowse,
       people + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Focus comes first, because the shortcut is taken from the focused control.
    c.Focus->SetFocus();
    c.Arrange();
    TypeKey(c.Focus, c.Key, c.Mods);
    // Cases with a RecNo of -1 skip the position check; state and count are still compared.
    if (c.RecNo > 0) {
      EXPECT_EQ(People->GetRecNo(), c.RecNo);
    }
    EXPECT_EQ(People->GetState(), c.State);
    EXPECT_EQ(People->GetRecordCount(), c.Count);
  }
  // The inner edit did not become the menu's control, and no dataset was found.
  EXPECT_EQ(qor::GetDBFieldControlsPopup()->GetPopupComponent(), Edit);
  EXPECT_EQ(qor::GetDBFieldControlsPopup()->GetPopupDataSet(), nullptr);
  // The shortcut step makes the focused control whose menu it is the PopupComponent.
  qor::GetDBFieldControlsPopup()->SetPopupComponent(nullptr);
  Edit->SetFocus();
  TypeKey(Edit, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(qor::GetDBFieldControlsPopup()->GetPopupComponent(), Edit);
  EXPECT_EQ(qor::GetDBFieldControlsPopup()->GetPopupDataSet(), People);
  Edit->SetPopupMenu(nullptr);
  panel->SetPopupMenu(nullptr);
}

TEST_F(PopupMenuTest, AFailingPostIsShownAndTheRecordStaysInInsertState) {
  Edit->SetPopupMenu(qor::GetDBFieldControlsPopup());
  ShowForm();
  Edit->SetFocus();
  People->First();
  // Reusing the first record's id makes the post fail.
  const int takenId = People->FieldByName("id")->GetAsInteger();
  const int count = People->GetRecordCount();
  People->Insert();
  People->FieldByName("id")->SetAsInteger(takenId);
  People->FieldByName("Name")->SetAsString("Duplicate");
  // Ctrl+S runs "Post edit"; its error is shown through the message service rather than thrown out
  // of the key handler.
  TypeKey(Edit, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(Messages.Log.size(), 1u);
  // rfind with a start of zero only matches at the beginning, so this is a prefix test on the
  // logged dialog.
  EXPECT_EQ(Messages.Log[0].rfind("dialog: Cannot post to table 'People.db'", 0), 0u) << Messages.Log[0];
  // After the failure the insertion and its typed value are kept for the user to correct.
  EXPECT_EQ(People->GetState(), dsInsert);
  EXPECT_EQ(People->FieldByName("Name")->GetAsString(), "Duplicate");
  // Cancelling drops the insertion, leaving the count as it was before.
  People->Cancel();
  EXPECT_EQ(People->GetRecordCount(), count);
  Edit->SetPopupMenu(nullptr);
}

TEST_F(PopupMenuTest, DeleteAsksThroughTheMessageServiceAndOnActionMayVeto) {
  // The recorder replaces the fixture's message service until the end of the test.
  TLockRecorder recorder;
  SetMessageService(&recorder);
  // The name appears as the sender in the Action log, as "RecordMenu TbPeople daDelete".
  TMenuWithInsertDelete menu(nullptr);
  menu.SetName("RecordMenu");
  Edit->SetPopupMenu(&menu);
  // Routes TbPeople's action requests to the fixture's Action, which records them and applies
  // Veto.
  People->SetOnAction(Method<&PopupMenuTest::Action>(this));
  auto* plain = new TTable(Form);
  plain->SetName("PlainPeople");
  plain->SetDatabaseName(demo::DemoAliasName);
  plain->SetTableName("People.db");
  auto* plainSource = new TDataSource(Form);
  plainSource->SetDataSet(plain);
  ShowForm();
  Edit->SetFocus();
  // The cases share the table, so counts carry over: the confirmed delete leaves people - 1 for
  // every case after it.
  const int people = People->GetRecordCount();
  struct Case {
    const char* Name;
    Qt::Key Key;
    bool Veto;
    std::deque<int> Answers;
    std::vector<std::string> Log;
    std::vector<std::string> Actions;
    int Count;
    TDataSetState State;
  } cases[] = {
      {"delete, cancelled", Qt::Key_Minus, false, {idCancel}, {"lock 1", "dialog: People\nDelete record?"},
       {"RecordMenu TbPeople daDelete"}, people, dsBrowse},
      {"delete, confirmed", Qt::Key_Minus, false, {idOk}, {"lock 1", "dialog: People\nDelete record?"},
       {"RecordMenu TbPeople daDelete"}, people - 1, dsBrowse},
      {"delete, vetoed", Qt::Key_Minus, true, {}, {}, {"RecordMenu TbPeople daDelete"}, people - 1, dsBrowse},
      {"insert, vetoed", Qt::Key_Plus, true, {}, {}, {"RecordMenu TbPeople daInsert"}, people - 1, dsBrowse},
      {"insert", Qt::Key_Plus, false, {}, {}, {"RecordMenu TbPeople daInsert"}, people - 1, dsInsert},
  };
  // Each case resets the recorder's log and answers, the action log and Veto before pressing Ctrl
  // with the keypad key.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    recorder.Log.clear();
    recorder.Answers = c.Answers;
    Actions.clear();
    Veto = c.Veto;
    // With the modifiers used here, keypad minus and plus reach "Delete record" and "Insert
    // record", which this menu enables.
    TypeKey(Edit, c.Key, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(recorder.Log, c.Log);
    EXPECT_EQ(Actions, c.Actions);
    EXPECT_EQ(People->GetRecordCount(), c.Count);
    EXPECT_EQ(People->GetState(), c.State);
    // The refresh lock reads 1 while the question is asked and must be back to 0 afterwards,
    // whether the delete was cancelled, confirmed or vetoed.
    EXPECT_EQ(qor::QorApp()->GetRefreshLock(), 0);
    // The "insert" case leaves the table inserting; cancelling here keeps the record count as the
    // case left it.
    if (People->GetState() != dsBrowse) People->Cancel();
  }
  // A dataset without Caption and OnAction: the bare question; a refusal keeps the record.
  Edit->SetDataSource(plainSource);
  plain->Open();
  const int plainCount = plain->GetRecordCount();
  recorder.Log.clear();
  recorder.Answers = {idCancel};
  TypeKey(Edit, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(recorder.Log, (std::vector<std::string>{"lock 1", "dialog: Delete record?"}));
  EXPECT_EQ(plain->GetRecordCount(), plainCount);
  Edit->SetPopupMenu(nullptr);
  // Puts the fixture's recorder back before the local recorder is destroyed.
  SetMessageService(&Messages);
}

// ---------------------------------------------------------------- memo

TEST_F(PopupMenuTest, MemoMenuCopiesAndPastesTheControlsText) {
  // The memo shows the Info field; the second memo shows LangName, which the case name calls a
  // lookup field.
  auto* memo = Add<TDBMemo>("Memo", 10, 40, 300, 80);
  memo->SetDataSource(SrcPeople);
  memo->SetDataField("Info");
  memo->SetPopupMenu(qor::GetDBMemoPopup());
  auto* lookupMemo = Add<TDBMemo>("LookupMemo", 10, 130, 300, 40);
  lookupMemo->SetDataSource(SrcPeople);
  lookupMemo->SetDataField("LangName");
  lookupMemo->SetPopupMenu(qor::GetDBMemoPopup());
  ShowForm();
  // Info is given a known text and posted, so the round trip below works on "Speaks three
  // languages".
  People->First();
  People->Edit();
  People->FieldByName("Info")->SetAsString("Speaks three languages");
  People->Post();
  const std::string record = "|-|Edit record|Post edit Ctrl+S(off)|Cancel edit(off)|Refresh data F5|Clone record";
  struct Case {
    const char* Name;
    TDBMemo* Control;
    std::function<void()> Arrange;
    std::string Entries;
  } cases[] = {
      {"no focus, no selection, empty clipboard", memo, [&] { Clipboard()->Clear(); Edit->SetFocus(); },
       "Copy(off)|Insert(off)|Select All(off)" + record},
      {"focused with a selection, text on the clipboard", memo,
       [&] {
         memo->SetFocus();
         memo->SetSelStart(0);
         memo->SetSelLength(6);
         Clipboard()->SetAsText("clip");
       },
       "Copy|Insert|Select All" + record},
      {"a lookup field cannot take text", lookupMemo, [&] { lookupMemo->SetFocus(); },
       "Copy(off)|Insert(off)|Select All" + record},
  };
  // The cases run in order: the first takes focus away to the edit, and the second focuses the
  // memo and selects text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Arrange();
    EXPECT_EQ(PopupAndChoose(c.Control, "", &c == &cases[1] ? "menu-memo.png" : "").Entries, c.Entries);
  }
  // The round trip: copy the selected word, select all, paste it over everything.
  memo->SetFocus();
  memo->SetSelStart(0);
  memo->SetSelLength(6);
  PopupAndChoose(memo, "Copy");
  EXPECT_EQ(Clipboard()->GetAsText(), "Speaks");
  // The text also reaches Qt's system clipboard, not only the framework's Clipboard object.
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Speaks");
  PopupAndChoose(memo, "Select All");
  // "Speaks three languages" has 22 characters, so Select All must select 22.
  EXPECT_EQ(memo->GetSelLength(), static_cast<int>(std::string("Speaks three languages").size()));
  // Pasting over the whole selection replaces the text with "Speaks" and puts the table into edit
  // state.
  PopupAndChoose(memo, "Insert");
  EXPECT_EQ(memo->GetText(), "Speaks");
  EXPECT_EQ(People->GetState(), dsEdit);
  // Posting writes the memo's text back to the Info field.
  PopupAndChoose(memo, "Post edit");
  EXPECT_EQ(People->GetState(), dsBrowse);
  EXPECT_EQ(People->FieldByName("Info")->GetAsString(), "Speaks");
  memo->SetPopupMenu(nullptr);
  lookupMemo->SetPopupMenu(nullptr);
}

// ---------------------------------------------------------------- image

std::string ReadFile(const std::string& name) {
  // Reads the whole file as bytes; a file that cannot be opened yields an empty string.
  std::ifstream in(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ImageMenuTest : public PopupMenuTest {
 protected:
  // Adds an image control bound to the Image field, with its own menu owned by the form rather
  // than the shared one, and writes a 24 by 16 red PNG for loading.
  void SetUp() override {
    PopupMenuTest::SetUp();
    Image = Add<TDBImage>("Image", 10, 40, 120, 90);
    Image->SetDataSource(SrcPeople);
    Image->SetDataField("Image");
    Menu = new qor::TPopupMenuQorDBImage(Form);
    Menu->SetName("ImageMenu");
    Image->SetPopupMenu(Menu);
    PictureFile = (Dir / "red.png").string();
    QImage red(24, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    // An ASSERT in SetUp stops the fixture from being built, so no test runs without the picture
    // file.
    ASSERT_TRUE(red.save(QString::fromStdString(PictureFile)));
    ShowForm();
    // The cases expect the first record, where "First record" and "Prior record" are disabled.
    People->First();
  }
  TField* ImageField() const { return People->FieldByName("Image"); }

  TDBImage* Image = nullptr;
  qor::TPopupMenuQorDBImage* Menu = nullptr;
  std::string PictureFile;
};

TEST_F(ImageMenuTest, ItemsFollowTheFieldTheClipboardAndFileAccess) {
  // The navigation and record items as they stand on the first record while browsing.
  const std::string rest =
      "|-|First record Ctrl+Home(off)|Prior record Ctrl+PgUp(off)|Next record Ctrl+PgDn|Last record Ctrl+End"
      "|-|Edit record|Post edit Ctrl+S(off)|Cancel edit(off)|Refresh data F5|Clone record";
  struct Case {
    const char* Name;
    std::function<void()> Arrange;
    std::string Entries;
  } cases[] = {
      {"no picture, empty clipboard", [] { Clipboard()->Clear(); },
       "Load from file|Save to file(off)|Scale|Copy(off)|Insert(off)|Clear(off)" + rest},
      {"a picture, a bitmap on the clipboard, stretched",
       [&] {
         People->Edit();
         ImageField()->SetBlob(ReadFile(PictureFile));
         People->Post();
         People->First();
         Image->SetStretch(true);
         QImage blue(8, 8, QImage::Format_RGB32);
         blue.fill(Qt::blue);
         QApplication::clipboard()->setImage(blue);
       },
       "Load from file|Save to file|Scale(on)|Copy|Insert|Clear" + rest},
      {"without file access", [&] { Menu->FileAccess = false; },
       "Load from file(off)|Save to file(off)|Scale(on)|Copy|Insert|Clear" + rest},
      {"read-only field", [&] { Menu->FileAccess = true; ImageField()->SetReadOnly(true); },
       "Load from file(off)|Save to file|Scale(on)|Copy|Insert(off)|Clear(off)" + rest},
  };
  // Cases run in order: the picture stored by the second case is present for the last two, and the
  // read-only case switches file access back on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Arrange();
    EXPECT_EQ(PopupAndChoose(Image, "", &c == &cases[1] ? "menu-image.png" : "").Entries, c.Entries);
  }
  // Restores the field, so "Scale" and the later tests can change the picture again.
  ImageField()->SetReadOnly(false);
  // "Scale" turns stretching off and on.
  PopupAndChoose(Image, "Scale");
  EXPECT_FALSE(Image->GetStretch());
  PopupAndChoose(Image, "Scale");
  EXPECT_TRUE(Image->GetStretch());
  // On a control that is no image the image items stay disabled.
  Edit->SetPopupMenu(Menu);
  // 75 characters reach into the sixth item's caption, so only the image items are compared; the
  // rest depends on the edit's table.
  EXPECT_EQ(PopupAndChoose(Edit, "").Entries.substr(0, 75),
            "Load from file(off)|Save to file(off)|Scale(off)|Copy(off)|Insert(off)|Clea");
  Edit->SetPopupMenu(nullptr);
}

TEST_F(ImageMenuTest, FilesAndTheClipboardRoundTripThePicture) {
  // The PNG's bytes are the reference for both the load and the save.
  const std::string original = ReadFile(PictureFile);
  // Load: the open dialog for bitmaps, then the file's bytes in the field.
  Messages.FileToChoose = PictureFile;
  PopupAndChoose(Image, "Load from file");
  EXPECT_EQ(Messages.Log, (std::vector<std::string>{"open: Bitmaps (*.bmp)|*.bmp"}));
  EXPECT_EQ(People->GetState(), dsEdit);
  // The field takes the file's bytes unchanged; the picture has the file's width of 24.
  EXPECT_EQ(ImageField()->GetBlob(), original);
  EXPECT_EQ(Image->GetPicture()->GetWidth(), 24);
  PopupAndChoose(Image, "Post edit");
  EXPECT_EQ(People->GetState(), dsBrowse);
  // Save: the field's bytes go to the chosen file.
  Messages.Log.clear();
  // The save writes the field's bytes as they are, whatever the file name's extension.
  Messages.FileToChoose = (Dir / "saved.bmp").string();
  PopupAndChoose(Image, "Save to file");
  EXPECT_EQ(Messages.Log, (std::vector<std::string>{"save: Bitmaps (*.bmp)|*.bmp"}));
  EXPECT_EQ(ReadFile(Messages.FileToChoose), original);
  // A cancelled dialog changes nothing.
  Messages.FileToChoose.clear();
  PopupAndChoose(Image, "Load from file");
  EXPECT_EQ(People->GetState(), dsBrowse);
  // Copy, clear, paste: the picture comes back from the clipboard.
  PopupAndChoose(Image, "Copy");
  // Copy puts the picture on the clipboard as a bitmap at its full 24 by 16 size.
  EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
  EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(24, 16));
  // Clearing empties the field and starts an edit; Insert then takes the picture back from the
  // clipboard.
  PopupAndChoose(Image, "Clear");
  EXPECT_EQ(People->GetState(), dsEdit);
  EXPECT_TRUE(ImageField()->GetIsNull());
  PopupAndChoose(Image, "Insert");
  EXPECT_EQ(Image->GetPicture()->GetWidth(), 24);
  EXPECT_EQ(Image->GetPicture()->GetHeight(), 16);
  PopupAndChoose(Image, "Post edit");
  EXPECT_FALSE(ImageField()->GetIsNull());
  QImage stored;
  std::string blob = ImageField()->GetBlob();
  // Decodes the stored blob to check that the pasted picture kept its red pixels.
  ASSERT_TRUE(stored.loadFromData(reinterpret_cast<const uchar*>(blob.data()), static_cast<int>(blob.size())));
  EXPECT_EQ(stored.pixelColor(3, 3), QColor(Qt::red));
}

TEST_F(ImageMenuTest, ABadFileKeepsThePictureAndSaysWhy) {
  People->Edit();
  ImageField()->SetBlob(ReadFile(PictureFile));
  People->Post();
  // The blob as stored, compared after each failed load.
  const std::string stored = ImageField()->GetBlob();
  const std::string text = (Dir / "notes.txt").string();
  {
    std::ofstream out(text);
    out << "no picture here\n";
  }
  // This file is never created, so reading it fails.
  const std::string missing = (Dir / "missing.png").string();
  struct Case {
    std::string File;
    std::string Message;
  } cases[] = {
      {text, "dialog: The file '" + text + "' is not a picture: the image keeps its picture"},
      {missing, "dialog: Cannot read the file '" + missing + "': No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    Messages.Log.clear();
    Messages.FileToChoose = c.File;
    PopupAndChoose(Image, "Load from file");
    // Both failures log the open dialog and then the message naming the file; neither starts an
    // edit or changes the blob or picture.
    EXPECT_EQ(Messages.Log, (std::vector<std::string>{"open: Bitmaps (*.bmp)|*.bmp", c.Message}));
    EXPECT_EQ(People->GetState(), dsBrowse);
    EXPECT_EQ(ImageField()->GetBlob(), stored);
    EXPECT_EQ(Image->GetPicture()->GetWidth(), 24);
  }
}

// ---------------------------------------------------------------- cloning

TEST_F(PopupMenuTest, CloneRecordCopiesTheCurrentCountry) {
  // An edit on the country table's Name field, given the shared field menu.
  auto* name = Add<TDBEdit>("CountryName", 10, 40, 200, 21);
  name->SetDataSource(SrcCountry);
  name->SetDataField("Name");
  name->SetPopupMenu(qor::GetDBFieldControlsPopup());
  ShowForm();
  TDataSet* countries = DataSet("TbCountry");
  ASSERT_TRUE(countries->Locate("Name", Variant("France"), {}));
  const int count = countries->GetRecordCount();
  const std::string info = countries->FieldByName("Info")->GetAsString();
  // Cloning starts an insertion with the current record's values, so Name, Info and Continent
  // match the record found by Locate.
  PopupAndChoose(name, "Clone record");
  ASSERT_EQ(countries->GetState(), dsInsert);
  EXPECT_EQ(countries->FieldByName("Name")->GetAsString(), "France");
  EXPECT_EQ(countries->FieldByName("Info")->GetAsString(), info);
  EXPECT_EQ(countries->FieldByName("Continent")->GetAsInteger(), 1);
  // The clone is given its own Id and a new name before posting.
  countries->FieldByName("Id")->SetAsInteger(500);
  countries->FieldByName("Name")->SetAsString("France again");
  PopupAndChoose(name, "Post edit");
  EXPECT_EQ(countries->GetState(), dsBrowse);
  EXPECT_EQ(countries->GetRecordCount(), count + 1);
  // Finding the clone by its new Id shows that the copied Info was stored with it.
  ASSERT_TRUE(countries->Locate("Id", Variant(500), {}));
  EXPECT_EQ(countries->FieldByName("Info")->GetAsString(), info);
  name->SetPopupMenu(nullptr);
}

// ---------------------------------------------------------------- shared menus

TEST_F(PopupMenuTest, SharedMenusLiveUntilTheUnitsEnd) {
  // Two calls give the same pointer, and the menu has no owner, so no form frees it.
  qor::TPopupMenuQorDBMemo* memoMenu = qor::GetDBMemoPopup();
  EXPECT_EQ(qor::GetDBMemoPopup(), memoMenu);
  EXPECT_EQ(memoMenu->GetOwner(), nullptr);
  // The field menu and the image menu are separate objects.
  EXPECT_NE(static_cast<TPopupMenu*>(qor::GetDBFieldControlsPopup()), static_cast<TPopupMenu*>(qor::GetDBImagePopup()));
  Edit->SetPopupMenu(memoMenu);
  // The end of the units frees the shared menus; the edit is told and drops its menu.
  qor::FinalizeUnits();
  EXPECT_EQ(Edit->GetPopupMenu(), nullptr);
  // After initializing again, the memo menu is built anew with its own items in front.
  qor::InitializeUnits();
  qor::TPopupMenuQorDBMemo* again = qor::GetDBMemoPopup();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Items(again).substr(0, 22), "Copy|Insert|Select All");
}

}  // namespace
