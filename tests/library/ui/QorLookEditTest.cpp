// The field-bound lookup combo and its code edit window, driven by keys and the mouse
// through the window layer, on the demonstration's data module: combos bound to the
// people's LangName, CountryName1 (two levels), ProfName (a tree) and CountryName2
// (filtered by continent), and a free combo over the countries.
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <iostream>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "demo/DModLk.h"
#include "demo/DemoData.h"
#include "demo/InitAlias.h"
#include "framework/controls/StdCtrls.h"
#include "framework/data/DataSet.h"
#include "framework/data/DataSource.h"
#include "framework/data/Field.h"
#include "framework/core/TypInfo.h"
#include "framework/engine/Session.h"
#include "framework/stream/FormReader.h"
#include "framework/stream/FormWriter.h"
#include "framework/ui/Forms.h"
#include "framework/ui/Menus.h"
#include "framework/ui/qt/QtWidgetSet.h"
#include "library/QorDB.h"
#include "library/QorLook.h"
#include "library/QorLookEditUi.h"
#include "library/QorLookMenuUi.h"
#include "library/QorLookUi.h"
#include "tests/support/UiTestSupport.h"

using namespace fw;
using namespace uitest;
using qor::TQorDBLookupCombo;
using qor::TQorLookFieldOptions;
using qor::TQorLookupEdit;
namespace fs = std::filesystem;

namespace {

const TConfigMode AllModes{cfmVirtual, cfmPersistent, cfmSession};
const TQorLookFieldOptions Defaults{qor::foEditWindow, qor::foKeyFieldEdit, qor::foUpDownInClose};

/// The demonstration's module over fresh tables (made once for the suite, copied for each
/// test), with the people on Anna Schmidt (language 3, Deutsch; country 1; profession
/// 111), and a form with one combo per lookup field of the people, a free combo over
/// the countries and an edit after them in the tab order.
class QorLookEditTest : public TUiTest {
 protected:
  static void SetUpTestSuite() {
    Template = fs::temp_directory_path() / ("qor_lookedit_" + std::to_string(::getpid()) + "_tables");
    fs::remove_all(Template);
    demo::CreateDemoTables(Template.string());
  }
  static void TearDownTestSuite() { fs::remove_all(Template); }

  void SetUp() override {
    TUiTest::SetUp();
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Dir = fs::temp_directory_path() / ("qor_lookedit_" + std::to_string(::getpid()) + "_" + test);
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    setenv("QOR_ALIAS_STORE", (Dir / "aliases.conf").c_str(), 1);
    qor::InitializeUnits();
    demo::RegisterDemoClasses();
    qor::RegisterQorLookUiClasses();
    ForgetAlias();
    fs::copy(Template, Dir / "tables");
    demo::InitAlias((Dir / "tables").string());
    DM = std::make_unique<demo::TDM1>(nullptr);
    DM->LoadForm();
    for (int i = 0; i < DM->GetComponentCount(); ++i)
      if (auto* ds = dynamic_cast<TDataSet*>(DM->GetComponent(i)); ds && ds->GetTag() % 10 == 9) ds->Open();
    People = DM->ComponentAs<TDataSet>("TbPeople");
    ASSERT_TRUE(People->Locate("id", Variant(1), {}));
    DSPeople = new TDataSource(DM.get());
    DSPeople->SetDataSet(People);
    DSCountry = new TDataSource(DM.get());
    DSCountry->SetDataSet(DM->ComponentAs<TDataSet>("QCountry"));

    Form = new TForm(nullptr);
    Form->SetName("EditForm");
    Form->SetBounds(100, 60, 520, 240);
    Lang = BoundCombo("ComboLang", 10, "LangName");
    Country1 = BoundCombo("ComboCountry1", 40, "CountryName1");
    Prof = BoundCombo("ComboProf", 70, "ProfName");
    Country2 = BoundCombo("ComboCountry2", 100, "CountryName2");
    Free = new TQorDBLookupCombo(Form);
    Free->SetName("ComboFree");
    Free->SetBounds(10, 130, 240, 21);
    Free->SetParent(Form);
    Free->SetListSource(DSCountry);
    Free->SetKeyField("Id");
    Free->SetListField("Id;Name");
    After = new TEdit(Form);
    After->SetName("After");
    After->SetBounds(300, 10, 100, 21);
    After->SetParent(Form);
  }
  void TearDown() override {
    delete Form;
    DM.reset();
    TUiTest::TearDown();
    ForgetAlias();
    fs::remove_all(Dir);
  }
  void ForgetAlias() {
    Session()->SetConfigMode({cfmSession});
    if (Session()->IsAlias(demo::DemoAliasName)) Session()->DeleteAlias(demo::DemoAliasName);
    Session()->SetConfigMode(AllModes);
  }

  TQorDBLookupCombo* BoundCombo(const char* name, int top, const char* field) {
    auto* c = new TQorDBLookupCombo(Form);
    c->SetName(name);
    c->SetBounds(10, top, 240, 21);
    c->SetParent(Form);
    c->SetDataSource(DSPeople);
    c->SetDataField(field);
    return c;
  }
  qor::TQorLookField* LookField(TQorDBLookupCombo* combo) { return dynamic_cast<qor::TQorLookField*>(combo->GetField()); }
  /// The options in force, set where the combo takes them from (its TQorLookField, or itself).
  void SetOptions(TQorDBLookupCombo* combo, TQorLookFieldOptions options) {
    combo->SetOptions(options);
    if (auto* f = LookField(combo)) f->SetOptions(options);
  }
  void ShowForm(TWinControl* focus) {
    Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form)));
    if (focus) focus->SetFocus();
    ProcessEvents();
  }
  /// Types the first character on the (closed) combo, which opens the edit window and
  /// hands the character on to it, then the rest into the window.
  void TypeCode(TQorDBLookupCombo* combo, const QString& text) {
    TypeText(combo, text.left(1));
    ProcessEvents();
    ASSERT_NE(combo->GetEditWindow(), nullptr);
    if (text.size() > 1) TypeText(combo->GetEditWindow(), text.mid(1));
  }
  std::string Field(const char* name) { return People->FieldByName(name)->GetAsString(); }
  /// Back to Anna Schmidt in browse state, the combo focused, no messages.
  void Restart(TQorDBLookupCombo* combo) {
    if (People->GetState() != dsBrowse) People->Cancel();
    ASSERT_TRUE(People->Locate("id", Variant(1), {}));
    combo->SetFocus();
    ProcessEvents();
    Messages.Log.clear();
  }

  static inline fs::path Template;
  fs::path Dir;
  std::unique_ptr<demo::TDM1> DM;
  TDataSet* People = nullptr;
  TDataSource *DSPeople = nullptr, *DSCountry = nullptr;
  TForm* Form = nullptr;
  TQorDBLookupCombo *Lang = nullptr, *Country1 = nullptr, *Prof = nullptr, *Country2 = nullptr, *Free = nullptr;
  TEdit* After = nullptr;
};

// ---------------------------------------------------------------- opening the window

TEST_F(QorLookEditTest, F2OpensTheWindowOverTheKeyColumnWithTheCurrentKey) {
  ShowForm(Lang);
  ASSERT_EQ(Field("Lang"), "3");
  EXPECT_EQ(Lang->GetEditWindow(), nullptr) << "made on first use";
  TypeKey(Lang, Qt::Key_F2);
  TQorLookupEdit* edit = Lang->GetEditWindow();
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->GetVisible());
  EXPECT_TRUE(edit->Focused());
  EXPECT_TRUE(edit->GetEditing());
  EXPECT_EQ(edit->GetParent(), Form);
  EXPECT_EQ(edit->GetCombo(), Lang);
  EXPECT_EQ(edit->GetOwner(), Lang);
  EXPECT_EQ(Lang->GetEditColumn(), 0);
  EXPECT_EQ(edit->GetText(), "3");
  EXPECT_EQ(edit->GetFont()->GetName(), Lang->GetFont()->GetName());
  EXPECT_EQ(People->GetState(), dsEdit) << "the record is edited while the window is shown";
  // Over the Id column (display width 5, "0" 7 pixels wide): from just inside the left
  // border, 5 * 7 + 5 + 2 pixels wide, as high as the combo.
  EXPECT_EQ(edit->GetBoundsRect(), Bounds(11, 10, 42, 21));

  // Esc: nothing stored, and the window is reused next time.
  TypeKey(edit, Qt::Key_Escape);
  ProcessEvents();
  EXPECT_FALSE(edit->GetVisible());
  EXPECT_FALSE(edit->GetEditing());
  EXPECT_TRUE(Lang->Focused());
  TypeKey(Lang, Qt::Key_Space);
  ProcessEvents();
  EXPECT_EQ(Lang->GetEditWindow(), edit);
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(edit->GetText(), "3") << "Space opens the window as F2 does and types nothing";
  EXPECT_EQ(Lang->GetKeyValue().AsString(), "3");
}

TEST_F(QorLookEditTest, TheColumnAndTextFollowTheOptions) {
  ShowForm(Lang);
  Lang->ChangeListFieldIndex(1);
  // C0 = 7 pixels; the Id column is 5 characters wide. The Name column is the last: it
  // reaches to the button (the combo's Left + ClientWidth + 1 - button width = 230).
  const int nameLeft = 10 + 2 + 1 + 5 * 7 + 5;
  const TRect overName = Bounds(nameLeft, 10, 230 - nameLeft, 21);
  struct Case {
    const char* name;
    TQorLookFieldOptions options;
    Qt::Key key;  // F2, or the key typed on the closed combo
    int column;
    std::string text;
    TRect bounds;
  } cases[] = {
      {"F2, key column", Defaults, Qt::Key_F2, 0, "3", Bounds(11, 10, 42, 21)},
      {"letter, key column kept", Defaults, Qt::Key_B, 0, "b", Bounds(11, 10, 42, 21)},
      {"F2 over the search column", {qor::foEditWindow}, Qt::Key_F2, 1, "Deutsch", overName},
      {"digit, code column", {qor::foEditWindow, qor::foAutoCodeName}, Qt::Key_7, 0, "7", Bounds(11, 10, 42, 21)},
      {"letter, name column", {qor::foEditWindow, qor::foAutoCodeName}, Qt::Key_K, 1, "k", overName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetOptions(Lang, c.options);
    Restart(Lang);
    TypeKey(Lang, c.key);
    ProcessEvents();
    TQorLookupEdit* edit = Lang->GetEditWindow();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->GetVisible());
    EXPECT_EQ(Lang->GetEditColumn(), c.column);
    EXPECT_EQ(edit->GetText(), c.text);
    EXPECT_EQ(edit->GetBoundsRect(), c.bounds);
    TypeKey(edit, Qt::Key_Escape);
    ProcessEvents();
    EXPECT_EQ(Field("Lang"), "3");
  }
}

// ---------------------------------------------------------------- leaving the window

TEST_F(QorLookEditTest, TheTypedTextBecomesTheKeyWhenTheWindowIsLeft) {
  ShowForm(Lang);
  Lang->ChangeListFieldIndex(1);
  const TQorLookFieldOptions byName{qor::foEditWindow};
  TQorLookFieldOptions notInLookup = Defaults;
  notInLookup.Include(qor::foValueNotInLookup);
  enum TLeave { Enter, Tab, Esc, Click };
  struct Case {
    const char* name;
    TQorLookFieldOptions options;
    QString typed;
    TLeave leave;
    std::string lang;
    std::vector<std::string> messages;
    TWinControl* focus;
  } cases[] = {
      {"a code, Enter", Defaults, "5", Enter, "5", {}, Country1},
      {"a code, Tab", Defaults, "12", Tab, "12", {}, Country1},
      {"a code, a click elsewhere", Defaults, "4", Click, "4", {}, After},
      {"a code, Esc", Defaults, "5", Esc, "3", {}, Lang},
      {"an unknown code", Defaults, "99", Enter, "3", {"message: Incorrect value"}, Lang},
      {"an unknown code, Tab", Defaults, "99", Tab, "3", {"message: Incorrect value"}, Lang},
      {"letters over a numeric key column", Defaults, "ab", Enter, "3", {"message: Incorrect information"}, Lang},
      {"the start of a name", byName, "ital", Enter, "6", {}, Country1},
      {"the first name in the list's order", byName, "P", Enter, "7", {}, Country1},
      {"case does not matter", byName, "SV", Enter, "10", {}, Country1},
      {"a name nobody has", byName, "Zulu", Enter, "3", {"message: Incorrect value"}, Lang},
      {"a key not in the list, accepted", notInLookup, "99", Enter, "99", {}, Country1},
      {"letters for an integer key", notInLookup, "ab", Enter, "3", {"message: Incorrect information"}, Lang},
      {"a digit picks the code column", {qor::foEditWindow, qor::foAutoCodeName}, "7", Enter, "7", {}, Country1},
      {"a letter picks the name column", {qor::foEditWindow, qor::foAutoCodeName}, "e", Enter, "1", {}, Country1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetOptions(Lang, c.options);
    Restart(Lang);
    TypeCode(Lang, c.typed);
    TQorLookupEdit* edit = Lang->GetEditWindow();
    ASSERT_TRUE(edit->Focused());
    switch (c.leave) {
      case Enter: TypeKey(edit, Qt::Key_Return); break;
      case Tab: TypeKey(edit, Qt::Key_Tab); break;
      case Esc: TypeKey(edit, Qt::Key_Escape); break;
      case Click: ClickAt(After); break;
    }
    ProcessEvents();
    EXPECT_EQ(Field("Lang"), c.lang);
    EXPECT_EQ(Messages.Log, c.messages);
    EXPECT_TRUE(c.focus->Focused()) << NameOf(FindFocusedControl());
    EXPECT_FALSE(edit->GetVisible());
    EXPECT_FALSE(edit->GetEditing());
    EXPECT_TRUE(edit->GetAcceptOnExit());
  }
}

TEST_F(QorLookEditTest, AnEmptyTextClearsTheKeyAndEscOnlyCancelsOnce) {
  ShowForm(Lang);
  TypeKey(Lang, Qt::Key_F2);
  TQorLookupEdit* edit = Lang->GetEditWindow();
  ASSERT_EQ(edit->GetText(), "3");
  TypeKey(edit, Qt::Key_End);
  TypeKey(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->GetText(), "");
  TypeKey(edit, Qt::Key_Return);
  ProcessEvents();
  EXPECT_TRUE(People->FieldByName("Lang")->IsNull());
  EXPECT_TRUE(Lang->GetKeyValue().IsNull());

  // Esc, then the next exit stores again.
  Restart(Lang);
  TypeCode(Lang, "5");
  TypeKey(Lang->GetEditWindow(), Qt::Key_Escape);
  ProcessEvents();
  EXPECT_EQ(Field("Lang"), "3");
  TypeCode(Lang, "6");
  TypeKey(Lang->GetEditWindow(), Qt::Key_Return);
  ProcessEvents();
  EXPECT_EQ(Field("Lang"), "6");
  EXPECT_EQ(Lang->GetKeyValue().AsString(), "6");
  EXPECT_TRUE(Messages.Log.empty());
}

TEST_F(QorLookEditTest, AnUnknownCodeLeavesTheRecordWholeAndTheComboUsable) {
  ShowForm(Lang);
  const std::string name = Field("Name");
  TypeCode(Lang, "42");
  TypeKey(Lang->GetEditWindow(), Qt::Key_Return);
  ProcessEvents();
  EXPECT_EQ(Messages.Log, std::vector<std::string>{"message: Incorrect value"});
  EXPECT_TRUE(Lang->Focused());
  EXPECT_EQ(People->GetState(), dsEdit);
  EXPECT_EQ(Field("Lang"), "3");
  EXPECT_EQ(Field("Name"), name);
  EXPECT_EQ(LookField(Lang)->GetAsString(), "3 Deutsch");
  // The next code is taken and posted.
  TypeCode(Lang, "2");
  TypeKey(Lang->GetEditWindow(), Qt::Key_Return);
  ProcessEvents();
  EXPECT_EQ(Field("Lang"), "2");
  People->Post();
  ASSERT_TRUE(People->Locate("id", Variant(1), {}));
  EXPECT_EQ(Field("Lang"), "2");
  EXPECT_EQ(Field("Name"), name);
  EXPECT_EQ(Messages.Log.size(), 1u);
}

TEST_F(QorLookEditTest, AListDataSetClosedWhileTheWindowIsShownIsIncorrectInformation) {
  ShowForm(Lang);
  TDataSet* languages = DM->ComponentAs<TDataSet>("QLang");
  TypeCode(Lang, "5");
  languages->Close();
  TypeKey(Lang->GetEditWindow(), Qt::Key_Return);
  ProcessEvents();
  EXPECT_EQ(Messages.Log, std::vector<std::string>{"message: Incorrect information"});
  EXPECT_TRUE(Lang->Focused());
  EXPECT_FALSE(Lang->GetEditWindow()->GetVisible());
  EXPECT_EQ(People->FieldByName("Lang")->GetAsString(), "3");
  // With the list open again the combo takes codes as before.
  languages->Open();
  Messages.Log.clear();
  TypeCode(Lang, "5");
  TypeKey(Lang->GetEditWindow(), Qt::Key_Return);
  ProcessEvents();
  EXPECT_EQ(Field("Lang"), "5");
  EXPECT_TRUE(Messages.Log.empty());
}

TEST_F(QorLookEditTest, EachDemoComboTakesACode) {
  ShowForm(nullptr);
  struct Case {
    TQorDBLookupCombo* combo;
    const char* code;
    const char* keyField;
    const char* shown;  // the lookup field's text afterwards
  } cases[] = {
      {Country1, "13", "Country", "13 Russia"},
      {Prof, "221", "Prof", "221 Nurse"},
      {Country2, "28", "Country", "28 United States"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.combo->GetName());
    Restart(c.combo);
    TypeCode(c.combo, c.code);
    TypeKey(c.combo->GetEditWindow(), Qt::Key_Return);
    ProcessEvents();
    EXPECT_EQ(Field(c.keyField), c.code);
    EXPECT_EQ(c.combo->GetField()->GetAsString(), c.shown);
    EXPECT_TRUE(Messages.Log.empty());
    EXPECT_FALSE(c.combo->Focused()) << "Enter moved on";
  }
}

TEST_F(QorLookEditTest, AFreeComboTakesAKeyThatIsNotInTheListOnlyWithValueNotInLookup) {
  ShowForm(Free);
  ASSERT_TRUE(Free->GetKeyValue().IsNull());
  struct Case {
    TQorLookFieldOptions options;
    QString typed;
    std::string key;
    std::vector<std::string> messages;
  } cases[] = {
      {Defaults, "12", "12", {}},
      {Defaults, "77", "12", {"message: Incorrect value"}},
      {{qor::foEditWindow, qor::foKeyFieldEdit, qor::foValueNotInLookup}, "77", "77", {}},
      {{qor::foEditWindow, qor::foKeyFieldEdit, qor::foValueNotInLookup}, "x1", "77", {"message: Incorrect information"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    Free->SetOptions(c.options);
    Restart(Free);
    TypeCode(Free, c.typed);
    TypeKey(Free->GetEditWindow(), Qt::Key_Return);
    ProcessEvents();
    EXPECT_EQ(Free->GetKeyValue().AsString(), c.key);
    EXPECT_EQ(Messages.Log, c.messages);
    EXPECT_EQ(People->GetState(), dsBrowse) << "no edited record";
  }
  EXPECT_TRUE(Free->GetKeyValue().IsOrdinal()) << "converted by the key field's type";
}

// ---------------------------------------------------------------- events and data

/// Records the combo's OnExit and OnKeyDown and the field's SetEditValue.
class TEventLog : public TObject {
 public:
  void Exit(TObject* sender) { Trace.Add("exit " + NameOf(sender)); }
  /// Consumes the keys listed in Trace.Consume.
  void KeyDown(TObject* sender, std::uint16_t& key, TShiftState) {
    Trace.Add("key " + NameOf(sender) + " " + std::to_string(key));
    for (unsigned k : Trace.Consume)
      if (key == k) key = 0;
  }
  void SetEdit(TField* field, const std::string& text) { Trace.Add("set " + field->GetFieldName() + " '" + text + "'"); }
  TTrace Trace;
};

TEST_F(QorLookEditTest, TheCombosOnExitWaitsWhileTheWindowIsShown) {
  TEventLog log;
  Lang->SetOnExit(Method<&TEventLog::Exit>(&log));
  ShowForm(Lang);
  TypeCode(Lang, "5");
  EXPECT_EQ(log.Trace.Str(), "") << "giving the focus to the window is no exit";
  EXPECT_FALSE(Lang->GetOnExit());
  TypeKey(Lang->GetEditWindow(), Qt::Key_Return);
  ProcessEvents();
  EXPECT_EQ(Field("Lang"), "5");
  EXPECT_EQ(log.Trace.Str(), "exit ComboLang") << "Enter moved on from the combo";
  EXPECT_TRUE(Lang->GetOnExit());
  EXPECT_TRUE(Country1->Focused());
}

TEST_F(QorLookEditTest, ASetEditValueHandlerReceivesTheTextInsteadOfALookup) {
  TEventLog log;
  qor::TQorLookField* field = LookField(Lang);
  field->SetSetEditValue(Method<&TEventLog::SetEdit>(&log));
  ShowForm(Lang);
  TypeCode(Lang, "zz");
  TypeKey(Lang->GetEditWindow(), Qt::Key_Return);
  ProcessEvents();
  EXPECT_EQ(log.Trace.Str(), "set LangName 'zz'");
  EXPECT_EQ(Field("Lang"), "3");
  EXPECT_TRUE(Messages.Log.empty());
}

TEST_F(QorLookEditTest, AReadOnlyFieldGetsAReadOnlyWindowThatStoresNothing) {
  People->FieldByName("Lang")->SetReadOnly(true);
  ShowForm(Lang);
  TypeKey(Lang, Qt::Key_F2);
  TQorLookupEdit* edit = Lang->GetEditWindow();
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->GetReadOnly());
  EXPECT_EQ(edit->GetText(), "3") << "shows the current value";
  EXPECT_EQ(People->GetState(), dsBrowse) << "not put into edit state";
  TypeText(edit, "5");
  EXPECT_EQ(edit->GetText(), "3");
  TypeKey(edit, Qt::Key_Return);
  ProcessEvents();
  EXPECT_EQ(Field("Lang"), "3");
  EXPECT_TRUE(Messages.Log.empty());
  // A typed character is ignored: the window shows the current value as for F2.
  Restart(Lang);
  TypeText(Lang, "5");
  ProcessEvents();
  EXPECT_TRUE(edit->GetVisible());
  EXPECT_EQ(edit->GetText(), "3");
  TypeKey(edit, Qt::Key_Return);
  ProcessEvents();
  EXPECT_EQ(Field("Lang"), "3");
}

TEST_F(QorLookEditTest, PostingStoresACodeStillBeingTyped) {
  ShowForm(Lang);
  TypeCode(Lang, "8");
  ASSERT_TRUE(Lang->GetEditWindow()->Focused());
  ASSERT_EQ(People->GetState(), dsEdit);
  People->Post();
  EXPECT_EQ(People->GetState(), dsBrowse);
  EXPECT_FALSE(Lang->GetEditWindow()->GetVisible());
  EXPECT_TRUE(Lang->Focused());
  EXPECT_EQ(Field("Lang"), "8") << "stored before the post";
  EXPECT_EQ(LookField(Lang)->GetAsString(), "8 Polski");
}

TEST_F(QorLookEditTest, ALayoutChangeOfTheEditedDataSetDoesNotReReadTheValue) {
  Lang->SetKeyValue(Variant(7));
  People->FieldByName("Name")->SetDisplayLabel("Person");  // a layout change of the people
  EXPECT_EQ(Lang->GetKeyValue().AsString(), "7");
  People->Next();  // a record change still reaches it
  EXPECT_EQ(Lang->GetKeyValue().AsString(), Field("Lang"));
}

/// A combo that writes down each key value it is shown with.
class TKeyTracedCombo : public TQorDBLookupCombo {
 public:
  using TQorDBLookupCombo::TQorDBLookupCombo;
  TTrace* Trace = nullptr;

 protected:
  void KeyValueChanged() override {
    TQorDBLookupCombo::KeyValueChanged();
    if (Trace) Trace->Add(GetKeyValue().IsNull() ? "null" : GetKeyValue().AsString());
  }
};

TEST_F(QorLookEditTest, ChangingTheDataFieldPassesThroughNoField) {
  TTrace trace;
  auto* c = new TKeyTracedCombo(Form);
  c->SetParent(Form);
  c->SetDataSource(DSPeople);
  c->SetQorDataField("CountryName1");
  c->Trace = &trace;
  ASSERT_EQ(c->GetKeyValue().AsString(), "1");
  c->SetQorDataField("CountryName1");
  EXPECT_EQ(trace.Str(), "") << "the same name changes nothing";
  c->SetQorDataField("CountryName2");
  EXPECT_NE(std::find(trace.Items.begin(), trace.Items.end(), "null"), trace.Items.end()) << trace.Str();
  ASSERT_FALSE(trace.Items.empty());
  EXPECT_EQ(trace.Items.back(), "1") << trace.Str();
  EXPECT_EQ(c->GetField(), People->FieldByName("CountryName2"));
  EXPECT_TRUE(c->GetLookupMode());
  // Through the registered property, as a form file sets it.
  SetStrProp(c, "DataField", "LangName");
  EXPECT_EQ(c->GetField(), People->FieldByName("LangName"));
  EXPECT_EQ(c->GetKeyValue().AsString(), "3");
}

TEST_F(QorLookEditTest, ALoadedComboWithoutAPopupMenuGetsTheSharedLookupMenu) {
  std::unique_ptr<TForm> source(new TForm(nullptr));
  source->SetName("MenuForm");
  auto* menu = new TPopupMenu(source.get());
  menu->SetName("OwnMenu");
  for (const char* name : {"Plain", "WithMenu"}) {
    auto* c = new TQorDBLookupCombo(source.get());
    c->SetName(name);
    c->SetParent(source.get());
  }
  static_cast<TControl*>(source->FindComponent("WithMenu"))->SetPopupMenu(menu);
  EXPECT_EQ(static_cast<TControl*>(source->FindComponent("Plain"))->GetPopupMenu(), nullptr)
      << "a combo made in code keeps what its creator sets";
  const std::string text = WriteComponentText(source.get());

  std::unique_ptr<TForm> read(new TForm(nullptr));
  ReadComponentInto(text, read.get());
  auto* plain = dynamic_cast<TQorDBLookupCombo*>(read->FindComponent("Plain"));
  auto* withMenu = dynamic_cast<TQorDBLookupCombo*>(read->FindComponent("WithMenu"));
  ASSERT_TRUE(plain && withMenu) << text;
  EXPECT_EQ(plain->GetPopupMenu(), qor::GetDBLookupPopup());
  EXPECT_EQ(withMenu->GetPopupMenu(), read->FindComponent("OwnMenu"));

  // In design mode the combo gets none.
  std::unique_ptr<TQorDBLookupCombo> designed(new TQorDBLookupCombo(nullptr));
  designed->SetDesigning(true);
  designed->Loaded();
  EXPECT_EQ(designed->GetPopupMenu(), nullptr);
}

// ---------------------------------------------------------------- keys of the closed combo

TEST_F(QorLookEditTest, EnterOnTheClosedComboMovesOnAfterOnKeyDownSawIt) {
  TEventLog log;
  Lang->SetOnKeyDown(Method<&TEventLog::KeyDown>(&log));
  ShowForm(Lang);
  TypeKey(Lang, Qt::Key_Return);
  EXPECT_TRUE(Lang->Focused()) << "the Tab waits in the queue";
  ProcessEvents();
  EXPECT_TRUE(Country1->Focused());
  EXPECT_EQ(log.Trace.Str(), "key ComboLang 13");
  // A handler that takes the Enter keeps the focus where it is.
  log.Trace.Consume = {13};
  Country1->SetOnKeyDown(Method<&TEventLog::KeyDown>(&log));
  TypeKey(Country1, Qt::Key_Return);
  ProcessEvents();
  EXPECT_TRUE(Country1->Focused());
  EXPECT_EQ(log.Trace.Str(), "key ComboLang 13;key ComboCountry1 13");
}

TEST_F(QorLookEditTest, TypedCharactersOpenTheWindowOrDropTheListDown) {
  ShowForm(Lang);
  struct Case {
    const char* name;
    TQorLookFieldOptions options;
    Qt::Key key;
    bool window;
    bool dropped;
    int searchColumn;  // the list field index afterwards
    std::string search;  // the open list's search text
  } cases[] = {
      {"default: the window", Defaults, Qt::Key_D, true, false, 1, ""},
      {"auto drop-down", {qor::foEditWindow, qor::foAutoDropDown}, Qt::Key_D, false, true, 1, "d"},
      {"auto drop-down by code, a digit", {qor::foAutoDropDown, qor::foAutoCodeName}, Qt::Key_3, false, true, 0, "3"},
      {"auto drop-down by code, a letter", {qor::foAutoDropDown, qor::foAutoCodeName}, Qt::Key_D, false, true, 1, "d"},
      {"no window, no auto drop-down", {qor::foUpDownInClose}, Qt::Key_D, false, true, 1, "d"},
      {"F2 without the window does nothing", {qor::foUpDownInClose}, Qt::Key_F2, false, false, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetOptions(Lang, c.options);
    Lang->ChangeListFieldIndex(1);
    Restart(Lang);
    TypeKey(Lang, c.key);
    ProcessEvents();
    const bool window = Lang->GetEditWindow() && Lang->GetEditWindow()->GetVisible();
    EXPECT_EQ(window, c.window);
    EXPECT_EQ(Lang->GetListVisible(), c.dropped);
    EXPECT_EQ(Lang->ActualListFieldIndex(), c.searchColumn);
    EXPECT_EQ(Lang->GetDataList()->GetSearchText(), c.search) << "the character starts the list's search";
    if (window) TypeKey(Lang->GetEditWindow(), Qt::Key_Escape);
    if (Lang->GetListVisible()) TypeKey(Lang, Qt::Key_Escape);
    ProcessEvents();
    EXPECT_EQ(Field("Lang"), "3");
  }
}

TEST_F(QorLookEditTest, AComboWithoutParentDropsTheListInsteadOfAWindow) {
  std::unique_ptr<TQorDBLookupCombo> c(new TQorDBLookupCombo(nullptr));
  c->SetListSource(DSCountry);
  c->SetKeyField("Id");
  c->SetListField("Id;Name");
  c->ShowEditWindow('5');
  EXPECT_EQ(c->GetEditWindow(), nullptr);
  EXPECT_TRUE(Messages.Log.empty()) << "discarded silently";
  TKeyChar key = '5';
  c->KeyPress(key);
  EXPECT_EQ(c->GetEditWindow(), nullptr);
  EXPECT_TRUE(c->GetListVisible());
  c->CloseUp(false);
  EXPECT_FALSE(c->GetListVisible());
}

// ---------------------------------------------------------------- screenshots

/// How a HiDPI shot matches the plain one. Where the plain image is flat (a pixel and its
/// eight neighbours alike) the HiDPI image must have that colour at the same logical
/// place: `misplaced` counts those that do not, out of `flat`. `dark1` and `dark2` count
/// the dark pixels (text, frames) of each.
struct TShotMatch {
  int flat = 0, misplaced = 0, dark1 = 0, dark2 = 0;
};

TShotMatch MatchShots(const QImage& one, const QImage& two) {
  TShotMatch m;
  EXPECT_EQ(two.size(), one.size() * 2);
  for (int y = 1; y + 1 < one.height(); ++y)
    for (int x = 1; x + 1 < one.width(); ++x) {
      QRgb c = one.pixel(x, y);
      bool flat = true;
      for (int dy = -1; dy <= 1 && flat; ++dy)
        for (int dx = -1; dx <= 1 && flat; ++dx) flat = one.pixel(x + dx, y + dy) == c;
      if (!flat) continue;
      ++m.flat;
      if (two.pixel(2 * x, 2 * y) != c || two.pixel(2 * x + 1, 2 * y + 1) != c) ++m.misplaced;
    }
  for (const QImage* image : {&one, &two})
    for (int y = 0; y < image->height(); ++y)
      for (int x = 0; x < image->width(); ++x)
        if (qGray(image->pixel(x, y)) < 100) ++(image == &one ? m.dark1 : m.dark2);
  return m;
}

/// The form and, when shown, a drop-down list (a window of its own) rendered together at
/// a device pixel ratio into one image, the list where it lies on the screen.
QImage Shot(TForm* form, TWinControl* list, double ratio) {
  QWidget* fw = WidgetOf(form);
  QRect area(fw->mapToGlobal(QPoint(0, 0)), fw->size());
  QWidget* lw = list && list->GetVisible() ? WidgetOf(list) : nullptr;
  if (lw) area = area.united(QRect(lw->mapToGlobal(QPoint(0, 0)), lw->size()));
  QImage image(static_cast<int>(std::lround(area.width() * ratio)), static_cast<int>(std::lround(area.height() * ratio)),
               QImage::Format_ARGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  fw->render(&image, fw->mapToGlobal(QPoint(0, 0)) - area.topLeft());
  if (lw) lw->render(&image, lw->mapToGlobal(QPoint(0, 0)) - area.topLeft());
  return image;
}

/// Writes the shot at ratios 1 and 2 into the build directory as NAME.png and NAME@2x.png
/// and returns both.
std::pair<QImage, QImage> SaveShots(TForm* form, TWinControl* list, const std::string& name) {
  const std::string dir = QOR_BINARY_DIR;
  QImage one = Shot(form, list, 1), two = Shot(form, list, 2);
  EXPECT_TRUE(one.save(QString::fromStdString(dir + "/" + name + ".png"), "PNG"));
  EXPECT_TRUE(two.save(QString::fromStdString(dir + "/" + name + "@2x.png"), "PNG"));
  std::cout << "screenshots: " << dir << "/" << name << ".png " << name << "@2x.png\n";
  // At twice the pixels everything lies where it lies at one, and the text has about
  // four times as many dark pixels: drawn anew at the higher resolution.
  TShotMatch m = MatchShots(one, two);
  EXPECT_GT(m.flat, one.width() * one.height() / 2) << name;
  EXPECT_LE(m.misplaced, m.flat / 1000) << name;
  EXPECT_GT(m.dark2, 3 * m.dark1) << name;
  EXPECT_LT(m.dark2, 5 * m.dark1) << name;
  return {one, two};
}

/// Dark pixels inside a rectangle given in the form's client coordinates, at a ratio.
int DarkIn(const QImage& image, double ratio, const TRect& r) {
  int n = 0;
  for (int y = static_cast<int>(r.Top * ratio); y < static_cast<int>(r.Bottom * ratio); ++y)
    for (int x = static_cast<int>(r.Left * ratio); x < static_cast<int>(r.Right * ratio); ++x)
      if (x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 100) ++n;
  return n;
}

/// The colour at a point given in the form's client coordinates, at a ratio.
QColor ColorAt(const QImage& image, double ratio, int x, int y) {
  return image.pixelColor(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
}

/// Where a drop-down list lies, in the form's client coordinates.
TRect ListRect(TForm* form, TWinControl* list) {
  QPoint at = WidgetOf(list)->mapToGlobal(QPoint(0, 0)) - WidgetOf(form)->mapToGlobal(QPoint(0, 0));
  return Bounds(at.x(), at.y(), list->GetWidth(), list->GetHeight());
}

TEST_F(QorLookEditTest, ScreenshotsOfTheFaceTheListsAndTheEditWindow) {
  ShowForm(Lang);
  auto closed = SaveShots(Form, nullptr, "lookup-combo-closed");
  for (double ratio : {1.0, 2.0}) {
    const QImage& image = ratio == 1 ? closed.first : closed.second;
    // Each bound combo shows its code and its name; the free one, without a key, nothing.
    for (TQorDBLookupCombo* c : {Country1, Prof, Country2}) {
      EXPECT_GT(DarkIn(image, ratio, Bounds(c->GetLeft() + 3, c->GetTop() + 3, 40, 15)), 5) << NameOf(c) << ratio;
      EXPECT_GT(DarkIn(image, ratio, Bounds(c->GetLeft() + 45, c->GetTop() + 3, 80, 15)), 20) << NameOf(c) << ratio;
    }
    EXPECT_EQ(DarkIn(image, ratio, Bounds(Free->GetLeft() + 3, Free->GetTop() + 4, 200, 13)), 0) << ratio;
  }

  Prof->SetFocus();
  TypeKey(Prof, Qt::Key_Return, Qt::ControlModifier);
  ProcessEvents();
  ASSERT_TRUE(Prof->GetListVisible());
  auto tree = SaveShots(Form, Prof->GetDataList(), "lookup-combo-tree");
  const TRect treeList = ListRect(Form, Prof->GetDataList());
  EXPECT_EQ(treeList.Top, Prof->GetTop() + Prof->GetHeight()) << "right under the combo";
  const QColor head(240, 202, 166);  // HeadColor 10930928
  // Under a one-pixel frame: the head area (one line of column titles), then the rows,
  // each of the professions at the top of the tree marked with "+" at the left.
  const int line = Prof->GetDataList()->GetTextHeight();
  for (double ratio : {1.0, 2.0}) {
    const QImage& image = ratio == 1 ? tree.first : tree.second;
    EXPECT_GT(DarkIn(image, ratio, treeList), 200 * ratio * ratio) << ratio;
    EXPECT_EQ(ColorAt(image, ratio, treeList.Left + 5, treeList.Top + 1 + line / 2), head) << ratio;
    EXPECT_NE(ColorAt(image, ratio, treeList.Left + 5, treeList.Top + 1 + line + line / 2), head) << ratio;
    for (int row = 0; row < 5; ++row)
      EXPECT_GT(DarkIn(image, ratio, Bounds(treeList.Left + 1, treeList.Top + 1 + line * (row + 1), 9, line)),
                3 * ratio * ratio)
          << "the tree mark of row " << row << " at " << ratio;
  }
  TypeKey(Prof, Qt::Key_Escape);
  ProcessEvents();

  Country1->SetFocus();
  TypeKey(Country1, Qt::Key_Return, Qt::ControlModifier);
  ProcessEvents();
  ASSERT_TRUE(Country1->GetListVisible());
  TypeKey(Country1, Qt::Key_Down);
  TypeKey(Country1, Qt::Key_Return);  // the continent: its countries follow under its head line
  ProcessEvents();
  ASSERT_TRUE(Country1->GetListVisible());
  auto levels = SaveShots(Form, Country1->GetDataList(), "lookup-combo-levels");
  const TRect levelList = ListRect(Form, Country1->GetDataList());
  for (double ratio : {1.0, 2.0}) {
    const QImage& image = ratio == 1 ? levels.first : levels.second;
    EXPECT_GT(DarkIn(image, ratio, levelList), 200 * ratio * ratio) << ratio;
    // The head line names the continent chosen on the first level, on the head colour.
    EXPECT_EQ(ColorAt(image, ratio, levelList.Left + 5, levelList.Top + 1 + line / 2), head) << ratio;
    EXPECT_GT(DarkIn(image, ratio, Bounds(levelList.Left + 1, levelList.Top + 1, levelList.Width() - 2, line)),
              20 * ratio * ratio)
        << ratio;
    // Countries have no children: no marks.
    EXPECT_EQ(DarkIn(image, ratio, Bounds(levelList.Left + 1, levelList.Top + 1 + line, 9, 5 * line)), 0) << ratio;
  }
  EXPECT_EQ(Country1->GetHeadLines()->GetCount(), 1);
  TypeKey(Country1, Qt::Key_Escape);
  ProcessEvents();

  Lang->SetFocus();
  TypeKey(Lang, Qt::Key_F2);
  ProcessEvents();
  TQorLookupEdit* edit = Lang->GetEditWindow();
  ASSERT_TRUE(edit->Focused());
  auto editing = SaveShots(Form, nullptr, "lookup-combo-edit");
  const TRect r = edit->GetBoundsRect();
  for (double ratio : {1.0, 2.0}) {
    const QImage& image = ratio == 1 ? editing.first : editing.second;
    // The window covers the face's code, which the face draws at the right of the column;
    // its own text starts at its left.
    EXPECT_EQ(ColorAt(image, ratio, r.Right - 6, r.Top + 10), QColor(255, 255, 255)) << ratio;
    EXPECT_GT(DarkIn(image, ratio, Bounds(r.Left + 2, r.Top + 3, 12, 15)), 5) << ratio;
  }
}

}  // namespace
