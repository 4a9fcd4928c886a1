// The library's lookup combo: defaults of a new combo and its settings read back from form
// files; on the demonstration's data, the resolution of its columns by the list link, the
// settings in force, the level checks, the search column and the edit-data call.
#include <memory>
#include <optional>

#include "framework/core/Sets.h"
#include "framework/data/MemDataSet.h"
#include "framework/stream/FormReader.h"
#include "framework/stream/FormWriter.h"
#include "framework/ui/Forms.h"
#include "library/QorLookEditUi.h"
#include "library/QorLookListUi.h"
#include "library/QorLookUi.h"
#include "tests/library/ui/ComboFixture.h"
#include "tests/support/ExpectError.h"
#include "tests/support/UiTestSupport.h"

using namespace fw;
using namespace uitest;
using qor::TQorDBLookupCombo;

namespace {

// Fixture for the combo tests that need no demonstration data: each test starts with the library's
// lookup UI classes registered, so a form file naming TQorDBLookupCombo can be read back into a
// combo.
class QorLookComboTest : public TUiTest {
 protected:
  void SetUp() override {
    TUiTest::SetUp();
    qor::RegisterQorLookUiClasses();
  }
};

TEST_F(QorLookComboTest, NewComboHasItsDefaultsAndOwnListClasses) {
  std::unique_ptr<TForm> form(new TForm(nullptr));
  auto* combo = new TQorDBLookupCombo(form.get());
  EXPECT_TRUE(combo->GetHeadLine());
  EXPECT_EQ(combo->GetHeadColor(), 10930928);
  EXPECT_EQ(combo->GetHeadLineCount(), 1);
  // The options must be exactly these three flags; the sets are compared as a whole, so any
  // further default flag fails the check.
  EXPECT_EQ(combo->GetOptions(), (qor::TQorLookFieldOptions{qor::foEditWindow, qor::foKeyFieldEdit,
                                                             qor::foUpDownInClose}));
  EXPECT_EQ(combo->GetLevelIndex(), -1);
  EXPECT_TRUE(combo->GetKeyValue().IsNull());
  // The data list, list link and data link are the library's own subclasses, made by the combo
  // itself; each dynamic_cast gives null if a plain framework class was made instead.
  EXPECT_NE(dynamic_cast<qor::TQorPopupDataList*>(combo->GetDataList()), nullptr);
  EXPECT_NE(dynamic_cast<qor::TQorListSourceLink*>(combo->GetListLink()), nullptr);
  EXPECT_NE(dynamic_cast<qor::TQorDataSourceLink*>(combo->GetDataLink()), nullptr);
  // A zero and a negative count do not take: the count stays 1, while a later 2 is kept.
  combo->SetHeadLineCount(0);
  combo->SetHeadLineCount(-3);
  EXPECT_EQ(combo->GetHeadLineCount(), 1);
  combo->SetHeadLineCount(2);
  EXPECT_EQ(combo->GetHeadLineCount(), 2);
}

TEST_F(QorLookComboTest, SettingsRoundTripThroughFormFiles) {
  std::unique_ptr<TForm> form(new TForm(nullptr));
  form->SetName("TxForm");
  auto* combo = new TQorDBLookupCombo(form.get());
  combo->SetName("Combo");
  combo->SetParent(form.get());
  combo->SetHeadLine(false);
  combo->SetHeadLineCount(3);
  combo->SetLookupLevelUp("IdUp");
  combo->SetLookupFilterKey("Continent");
  combo->SetOptions({qor::foAutoDropDown, qor::foValueNotInLookup});
  // The written text doubles as the failure message below, so a missing combo shows what was
  // written.
  const std::string text = WriteComponentText(form.get());

  std::unique_ptr<TForm> read(new TForm(nullptr));
  // The text is read into a fresh form, and the combo is found again by the name it was written
  // under.
  ReadComponentInto(text, read.get());
  auto* back = dynamic_cast<TQorDBLookupCombo*>(read->FindComponent("Combo"));
  ASSERT_NE(back, nullptr) << text;
  EXPECT_FALSE(back->GetHeadLine());
  EXPECT_EQ(back->GetHeadLineCount(), 3);
  EXPECT_EQ(back->GetLookupLevelUp(), "IdUp");
  EXPECT_EQ(back->GetLookupFilterKey(), "Continent");
  EXPECT_EQ(back->GetOptions(), (qor::TQorLookFieldOptions{qor::foAutoDropDown, qor::foValueNotInLookup}));
  // The head color was never set, so it reads back as the constructor's default.
  EXPECT_EQ(back->GetHeadColor(), 10930928);
}

}  // namespace

// ---------------------------------------------------------------- on the demonstration's data

namespace {

using combotest::DemoComboTest;
using combotest::TTracedCombo;

// Tests on the demonstration's data; DemoComboTest supplies Form, DM, Trace, People and the bound
// combos used below.
class ComboBindingTest : public DemoComboTest {
 protected:
  /// A combo without data field over the languages (DM1.DSQLang).
  TTracedCombo* ListCombo(const std::string& listField, int index = 0) {
    // The combo is owned by Form; the tests that delete it do so before making the next one named
    // "Combo".
    auto* c = new TTracedCombo(Form, Trace);
    c->SetName("Combo");
    c->SetParent(Form);
    c->SetKeyField("Id");
    c->SetListField(listField);
    c->SetListFieldIndex(index);
    c->SetListSource(DM->ComponentAs<TDataSource>("DSQLang"));
    return c;
  }
  // Sums up the list binding: "inactive" while the list link is off, else the list fields joined
  // by commas, a slash and the search field; ListField "Name;Font" with index 1 gives
  // "Name,Font/Font".
  static std::string Columns(const qor::TQorCustomDBLookupCombo* c) {
    if (!c->GetListActive()) return "inactive";
    std::string columns;
    for (TField* f : c->GetListFields()) columns += (columns.empty() ? "" : ",") + f->GetFieldName();
    return columns + "/" + c->GetSearchField()->GetFieldName();
  }
};

TEST_F(ComboBindingTest, ListLinkResolvesKeyAndColumns) {
  struct Case {
    const char* ListField;
    int Index;
    const char* Columns;  // the list fields, then "/" and the list field
  } cases[] = {
      {"", 0, "Id/Id"},                         // no columns: the key column
      {"Name;Font", 1, "Name,Font/Font"},
      {"Id;Name;Font", 5, "Id,Name,Font/Id"},  // out of range: the first column
  };
  // Each case builds its own combo and deletes it: an empty ListField falls back to the key
  // column, and index 5 over three columns falls back to the first column, Id.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.ListField);
    auto* c = ListCombo(k.ListField, k.Index);
    EXPECT_EQ(Columns(c), k.Columns);
    delete c;
  }
  // One combo is taken through losing its key field name and then its open list dataset; reopening
  // brings back the columns and the search column at index 1.
  auto* c = ListCombo("Id;Name", 1);
  // Without a key field name, or with the list dataset closed: inactive, without an error.
  c->SetKeyField("");
  EXPECT_EQ(Columns(c), "inactive");
  EXPECT_EQ(c->GetListKeyField(), nullptr);
  c->SetKeyField("Id");
  DataSet("QLang")->Close();
  EXPECT_EQ(Columns(c), "inactive");
  DataSet("QLang")->Open();
  EXPECT_EQ(Columns(c), "Id,Name/Name");
  delete c;

  // A TQorLookField gives all its display result fields; a framework lookup field puts its
  // result field in front of ListField.
  c = BoundCombo("LangName");
  EXPECT_EQ(Columns(c), "Id,Name/Id");
  // The plain lookup field is added while People is closed and takes part once People is reopened.
  People->Close();
  auto* plain = new TStringField(DM.get());
  plain->SetFieldName("LangText");
  plain->SetSize(20);
  plain->SetFieldKind(fkLookup);
  plain->SetKeyFields("Lang");
  plain->SetLookupDataSet(DataSet("QLang"));
  plain->SetLookupKeyFields("Id");
  plain->SetLookupResultField("Name");
  plain->SetDataSet(People);
  People->Open();
  // With ListField "Id", the lookup's result field Name goes in front, giving columns Name,Id, and
  // the search column is the first of them, Name.
  c->SetListField("Id");
  c->SetDataField("LangText");
  EXPECT_EQ(Columns(c), "Name,Id/Name");
}

TEST_F(ComboBindingTest, ReopeningTheListKeepsTheKeyAndRefreshesTheText) {
  auto* c = ListCombo("Name");
  // Key 7 names a row of the languages; the shown text is that row's Name.
  c->SetKeyValue(Variant(7));
  EXPECT_EQ(c->GetText(), "Português");
  DataSet("QLang")->Close();
  // Closing the list empties the text but keeps the key, so reopening finds the same row without a
  // new SetKeyValue.
  EXPECT_EQ(c->GetText(), "");
  EXPECT_EQ(c->GetKeyValue(), Variant(7));
  DataSet("QLang")->Open();
  EXPECT_EQ(c->GetKeyValue(), Variant(7));
  EXPECT_EQ(c->GetText(), "Português");
  // The columns change with the list dataset's fields: the text follows at once.
  c->SetListField("Font");
  EXPECT_EQ(c->GetText(), "Noto Serif");
}

TEST_F(ComboBindingTest, BindingErrorsNameTheComboAndLeaveTheListInactive) {
  auto* c = ListCombo("Name");
  // The framework's error is prefixed with the combo's name, and the failed binding leaves the
  // list inactive rather than half resolved.
  ExpectError<EDatabaseError>([&] { c->SetListField("Name;Nope"); }, "Combo: Field 'Name;Nope' not found");
  EXPECT_EQ(Columns(c), "inactive");
  c->SetListField("Name");
  c->SetLookupLevelDown("AmountDown");  // not a field of the languages
  // The unknown level-down name is checked only when the list dataset activates again, so the
  // Close and Open joined by the comma operator raise it.
  ExpectError<EDatabaseError>([&] { DataSet("QLang")->Close(), DataSet("QLang")->Open(); },
                              "Combo: Field 'AmountDown' not found");
  EXPECT_EQ(Columns(c), "inactive");
  c->SetLookupLevelDown("");
  ExpectError<EDatabaseError>([&] { c->SetKeyField("Nope"); }, "Combo: Field 'Nope' not found");
  EXPECT_EQ(Columns(c), "inactive");
  // The edited dataset is the list dataset.
  auto* languages = DM->ComponentAs<TDataSource>("DSQLang");
  // The list source is cleared first so that making the languages the data source succeeds;
  // binding the same source as list source is then the circular case.
  c->SetListSource(nullptr);
  c->SetKeyField("Id");
  c->SetDataSource(languages);
  ExpectError<EDatabaseError>([&] { c->SetListSource(languages); }, "Circular datalinks are not allowed");
  EXPECT_EQ(Columns(c), "inactive");
  // Clearing both links and binding the list alone again brings the combo back to "Name/Name".
  c->SetDataSource(nullptr);
  c->SetListSource(nullptr);
  c->SetListSource(languages);
  EXPECT_EQ(Columns(c), "Name/Name");
}

// While bound to a TQorLookField the combo's own head color and options are ignored: the Actual
// accessors read the field's settings.
TEST_F(ComboBindingTest, SettingsInForceComeFromTheLookField) {
  qor::TQorLookField* prof = LookField("TbPeopleProfName");
  prof->SetHeadColor(255);
  prof->SetHeadLine(false);
  auto* c = BoundCombo("ProfName");
  c->SetHeadColor(0x123456);
  c->SetOptions({qor::foAutoDropDown});
  EXPECT_EQ(c->ActualHeadColor(), 255);
  EXPECT_FALSE(c->ActualHeadLine());
  EXPECT_EQ(c->ActualLevelUp(), "IdUp");
  EXPECT_EQ(c->ActualLevelDown(), "AmountDown");
  EXPECT_EQ(c->ActualOptions(), prof->GetOptions());
  EXPECT_EQ(c->ActualListFieldIndex(), 1);
  EXPECT_FALSE(c->FieldHasFilter());
  // The filter key comes from the drop-down's field, not from the data field.
  c->SetDataField("CountryName2");
  EXPECT_TRUE(c->FieldHasFilter());
  EXPECT_EQ(c->ActualFilterKey(), "");
  EXPECT_EQ(c->ActualFilterField(), "Continent");
  // Unbound: the combo's own.
  c->SetDataSource(nullptr);
  c->SetLookupLevelUp("Own");
  EXPECT_EQ(c->ActualHeadColor(), 0x123456);
  EXPECT_EQ(c->ActualLevelUp(), "Own");
  EXPECT_EQ(c->ActualOptions(), (qor::TQorLookFieldOptions{qor::foAutoDropDown}));
  EXPECT_FALSE(c->FieldHasFilter());
}

TEST_F(ComboBindingTest, SearchColumnCyclesAndIsKeptInTheField) {
  auto* c = ListCombo("Id;Name;Font", 1);
  struct Case {
    int Index, Expected;
  } cases[] = {{2, 2}, {3, 0}, {1, 1}, {7, 0}};
  for (const Case& k : cases) {
    c->ChangeListFieldIndex(k.Index);
    EXPECT_EQ(c->GetListFieldIndex(), k.Expected) << k.Index;
    // In each case the search field is the list field at the stored index.
    EXPECT_EQ(c->GetSearchField(), c->GetListFields()[static_cast<std::size_t>(k.Expected)]);
  }
  delete c;
  qor::TQorLookField* lang = LookField("TbPeopleLangName");
  auto* b = BoundCombo("LangName");
  // Bound to a lookup field, the index is stored in the TQorLookField, and with its two columns 2
  // wraps to 0 there as well.
  b->ChangeListFieldIndex(1);
  EXPECT_EQ(lang->GetListFieldIndex(), 1);
  EXPECT_EQ(b->GetSearchField()->GetFieldName(), "Name");
  b->ChangeListFieldIndex(2);  // two columns: back to the first
  EXPECT_EQ(lang->GetListFieldIndex(), 0);
  EXPECT_EQ(b->GetSearchField()->GetFieldName(), "Id");
}

TEST_F(ComboBindingTest, CheckLevelsNamesWhatIsMissing) {
  auto* c = ListCombo("Name");
  qor::TQorLookupLevelItem* level = c->GetLookupLevels()->Add();
  struct Case {
    const char* KeyField;
    const char* ResultFields;
    const char* Error;  // empty: none
  } cases[] = {
      {"Id", "Id;Name", ""},
      {"", "Id;Name", "Lookup information for field 'Combo' is incomplete"},
      {"Id", "", "Lookup information for field 'Combo' is incomplete"},
      {"Nope", "Id;Name", "Combo: Field 'Nope' not found"},
      {"Id", "Id;Nope", "Combo: Field 'Id;Nope' not found"},
  };
  // Only the key and result fields change between cases; the level keeps the continents as its
  // dataset.
  level->SetDataSet(DataSet("QCont"));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Error);
    level->SetKeyField(k.KeyField);
    level->SetResultFields(k.ResultFields);
    // An empty Error text means the case must pass without an exception.
    if (*k.Error)
      ExpectError<EDatabaseError>([&] { c->CheckLevels(); }, k.Error);
    else
      EXPECT_NO_THROW(c->CheckLevels());
  }
  // A closed level dataset is opened; a freed one leaves the level without a dataset.
  level->SetKeyField("Id");
  level->SetResultFields("Name");
  // The in-memory dataset is never opened by the test; CheckLevels opens it.
  auto* mem = new TMemDataSet(nullptr);
  mem->GetFieldDefs()->Add("Id", ftInteger);
  mem->GetFieldDefs()->Add("Name", ftString, 10);
  level->SetDataSet(mem);
  c->CheckLevels();
  EXPECT_TRUE(mem->GetActive());
  // Freeing the dataset clears the level's reference to it, after which the level counts as
  // incomplete.
  delete mem;
  EXPECT_EQ(level->GetDataSet(), nullptr);
  ExpectError<EDatabaseError>([&] { c->CheckLevels(); }, "Lookup information for field 'Combo' is incomplete");
}

class ComboEditDataTest : public ComboBindingTest {
 public:
  // Records the sender, show type, the field's name and value and People's Tag at the time of the
  // call; when Return is set it writes it back and sets qor::ValueReturned, and only after that
  // raises if asked.
  void Handler(TObject* sender, qor::TTypeShow type, qor::TFieldReturn* r) {
    Trace.Add("handler " + NameOf(sender) + " " + std::to_string(type) + " " + r->FieldName + "=" + r->Value.AsString() +
              " tag " + std::to_string(People->GetTag()));
    if (Return) {
      r->Value = *Return;
      qor::ValueReturned = true;
    }
    if (Raise) throw EDatabaseError("the edit form failed");
  }
  void FieldHandler(TObject*, qor::TTypeShow, qor::TFieldReturn*) { Trace.Add("field handler"); }

 protected:
  std::optional<Variant> Return;
  bool Raise = false;
};

// Precedence of OnEditData: the lookup field's handler over the combo's, and the list dataset's
// published one only when neither exists; each call runs just one of them, so DM's count stays at
// one.
TEST_F(ComboEditDataTest, HandlerInForceFieldComboThenListDataSet) {
  auto* c = BoundCombo("CountryName1");
  GoToPerson(1);
  c->EditData();  // the list dataset's published OnEditData
  ASSERT_EQ(DM->EditDataCalls.size(), 1u);
  EXPECT_EQ(DM->EditDataCalls[0], "TbCountryEditData: TbCountry");
  c->SetOnEditData(Method<&ComboEditDataTest::Handler>(this));
  c->EditData();
  LookField("TbPeopleCountryName1")->SetOnEditData(Method<&ComboEditDataTest::FieldHandler>(this));
  c->EditData();
  EXPECT_EQ(Trace.Str(), "handler Combo 2 Id=1 tag 99;field handler");
  EXPECT_EQ(DM->EditDataCalls.size(), 1u);
}

TEST_F(ComboEditDataTest, ReturnedKeyIsWrittenAndTagsComeBack) {
  auto* c = BoundCombo("CountryName1");
  c->SetOnEditData(Method<&ComboEditDataTest::Handler>(this));
  GoToPerson(1);
  Return = Variant(12);
  c->EditData();  // browse state: no tags marked; the record is put into edit state
  EXPECT_EQ(People->GetState(), dsEdit);
  EXPECT_EQ(PersonInt("Country"), 12);
  EXPECT_EQ(c->GetKeyValue().AsString(), "12");
  // In edit state the people carry the Tag 80 during the call, also when it raises.
  Raise = true;
  Return = Variant(14);
  c->EditData();
  // After the raising call the Tag is 99 again, while the value set before the throw is still
  // written.
  EXPECT_EQ(People->GetTag(), 99);
  EXPECT_EQ(PersonInt("Country"), 14);  // ValueReturned was set before the error
  Return.reset();
  // Without a returned value the field keeps 14, although the handler still runs.
  c->EditData();
  EXPECT_EQ(PersonInt("Country"), 14);
  // A read-only combo writes nothing.
  Raise = false;
  Return = Variant(3);
  // The read-only combo still calls the handler, the fourth trace entry, but does not write the
  // returned 3.
  c->SetReadOnly(true);
  c->EditData();
  EXPECT_EQ(PersonInt("Country"), 14);
  EXPECT_EQ(Trace.Str(),
            "handler Combo 2 Id=1 tag 99;handler Combo 2 Id=12 tag 80;handler Combo 2 Id=14 tag 80;"
            "handler Combo 2 Id=14 tag 80");
  // All writes happened within one edit of the record, so cancelling it restores the original
  // country 1.
  People->Cancel();
  EXPECT_EQ(PersonInt("Country"), 1);
}

}  // namespace
