// The lookup combo's drop-down cycle on the demonstration's data, driven by keys: the
// lookup filter (by the edited record's continent, by a fixed key, by OnFilter) laid over
// the list dataset's own filter and taken back exactly; the profession tree walked down and
// chosen from; the two-level countries (continent first); the Tab after the final Enter;
// the automatic list width; and the failures that must leave the combo usable.
#include <QImage>
#include <QTest>

#include <tuple>

#include "framework/core/Exceptions.h"
#include "framework/data/MemDataSet.h"
#include "library/QorDBFun.h"
#include "tests/library/ui/ComboFixture.h"
#include "tests/support/ExpectError.h"

using namespace fw;
using namespace uitest;
using combotest::DemoComboTest;
using combotest::TTracedCombo;

namespace {

class ComboDropTest : public DemoComboTest {
 protected:
  /// A combo without data field over the countries, with its own settings.
  TTracedCombo* CountryCombo(const char* name = "Combo") {
    auto* source = new TDataSource(DM.get());
    source->SetName("DSQCountry");
    source->SetDataSet(DataSet("QCountry"));
    auto* c = new TTracedCombo(Form, Trace);
    c->SetName(name);
    c->SetBounds(10, 10, 260, 21);
    c->SetParent(Form);
    c->SetKeyField("Id");
    c->SetListField("Id;Name");
    c->SetListSource(source);
    return c;
  }
  std::string Filter(const char* ds) { return DataSet(ds)->GetFilter() + (DataSet(ds)->GetFiltered() ? " on" : " off"); }
  std::string HeadLines(const qor::TQorCustomDBLookupCombo* c) {
    std::string s;
    for (int i = 0; i < c->GetHeadLines()->GetCount(); ++i) s += (i ? "|" : "") + c->GetHeadLines()->Get(i);
    return s;
  }
  void Key(TWinControl* c, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    TypeKey(c, key, mods);
  }
};

TEST_F(ComboDropTest, LookupFilterByTheRecordsContinentIsLaidOverTheListsFilterAndTakenBack) {
  GoToPerson(6);  // João Silva, South America (5), Brazil (31)
  TDataSet* countries = DataSet("QCountry");
  countries->SetFilter("Id<35");
  auto* c = BoundCombo("CountryName2");
  ShowForm(c);
  Key(c, Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(c->GetListVisible());
  EXPECT_EQ(Filter("QCountry"), "(Id<35) and (Continent=5) on");
  EXPECT_EQ(Keys(countries), "31,32,33,34");
  EXPECT_EQ(c->DropDownField(), LookField("TbPeopleCountryName2"));
  Key(c, Qt::Key_Down);
  Key(c, Qt::Key_Return);
  EXPECT_FALSE(c->GetListVisible());
  EXPECT_EQ(PersonInt("Country"), 32);
  EXPECT_EQ(Filter("QCountry"), "Id<35 off");
  EXPECT_EQ(c->DropDownField(), nullptr);
  EXPECT_FALSE(c->LookupFilterOn());
  // Up and Down do not step through the closed combo of a filtered field.
  Key(c, Qt::Key_Down);
  EXPECT_EQ(PersonInt("Country"), 32);
  EXPECT_EQ(Trace.Str(), "shown;CloseUp accept");
}

TEST_F(ComboDropTest, FilterKeyTextAndOnFilterExpressions) {
  struct Case {
    const char* FilterField;
    const char* FilterKey;
    const char* Extra;  // what OnFilter returns; null: no handler
    const char* Filter;
  } cases[] = {
      {"Continent", "3", nullptr, "(Id<35) and (Continent=3) on"},  // not a field: the text itself
      {"", "", "Id>32", "(Id<35) and (Id>32) on"},
      {"Continent", "", "Id>20", "(Id<35) and ((Continent=null) and (Id>20)) on"},
      {"Continent", "", "", "(Id<35) and (Continent=null) on"},
  };
  DataSet("QCountry")->SetFilter("Id<35");
  auto* c = CountryCombo();
  ShowForm(c);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Filter);
    c->SetLookupFilterField(k.FilterField);
    c->SetLookupFilterKey(k.FilterKey);
    std::string extra = k.Extra ? k.Extra : "";
    if (k.Extra)
      c->SetOnFilter([extra](TObject*) { return extra; });
    else
      c->SetOnFilter(nullptr);
    c->DropDown();
    ASSERT_TRUE(c->GetListVisible());
    EXPECT_EQ(Filter("QCountry"), k.Filter);
    Key(c, Qt::Key_Escape);
    EXPECT_EQ(Filter("QCountry"), "Id<35 off");
  }
}

TEST_F(ComboDropTest, AFilterThatDoesNotParseLeavesTheListDataSetAndTheRecordAlone) {
  GoToPerson(6);
  auto* c = BoundCombo("CountryName2");
  std::string extra = "Name = = 'x'";
  LookField("TbPeopleCountryName2")->SetOnFilter([&extra](TObject*) { return extra; });
  DataSet("QCountry")->SetFilter("Id<35");
  ShowForm(c);
  EXPECT_THROW(c->DropDown(), EDatabaseError);
  EXPECT_FALSE(c->GetListVisible());
  EXPECT_EQ(Filter("QCountry"), "Id<35 off");
  EXPECT_FALSE(c->LookupFilterOn());
  EXPECT_EQ(c->DropDownField(), nullptr);
  EXPECT_EQ(c->GetDataSource(), DSPeople);
  EXPECT_EQ(PersonInt("Country"), 31);
  EXPECT_EQ(People->GetState(), dsBrowse);
  // Usable afterwards.
  extra = "Id>32";
  c->DropDown();
  EXPECT_TRUE(c->GetListVisible());
  EXPECT_EQ(Filter("QCountry"), "(Id<35) and ((Continent=5) and (Id>32)) on");
  Key(c, Qt::Key_Escape);
  EXPECT_EQ(Filter("QCountry"), "Id<35 off");
}

TEST_F(ComboDropTest, TreeIsWalkedDownAndALeafIsChosen) {
  GoToPerson(1);  // Anna Schmidt, Programmer (111)
  TDataSet* prof = DataSet("QProf");
  auto* c = BoundCombo("ProfName");
  // The user's events take part in the trace: OnDropDown before each showing (the list
  // still hidden, the tree filter not yet applied on the first), OnCloseUp after each
  // hiding, OnClick when the final choice is stored.
  c->SetOnDropDown([&](TObject*) {
    Trace.Add(std::string("OnDropDown ") + (c->GetDataList()->GetVisible() ? "shown" : "hidden") + " " + Filter("QProf"));
  });
  c->SetOnCloseUp([&](TObject*) { Trace.Add("OnCloseUp " + c->GetKeyValue().AsString()); });
  c->SetOnClick([&](TObject*) { Trace.Add("OnClick " + std::to_string(PersonInt("Prof"))); });
  ShowForm(c);
  Key(c, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(Filter("QProf"), "(IdUp=null) on");
  EXPECT_EQ(Keys(prof), "1,2,3,4,5");
  EXPECT_TRUE(c->LevelFilterOn());
  Key(c, Qt::Key_Return);  // Engineering, the first row: it has children
  ASSERT_TRUE(c->GetListVisible());
  EXPECT_EQ(Filter("QProf"), "(IdUp=1) and (IdUp<>null) on");
  EXPECT_EQ(Keys(prof), "11,12,13");
  EXPECT_EQ(HeadLines(c), "1:Engineering");
  Key(c, Qt::Key_Return);  // Software engineering
  EXPECT_EQ(Keys(prof), "111,112,113");
  EXPECT_EQ(HeadLines(c), "1:Engineering|11:Software engineering");
  EXPECT_EQ(c->GetDataList()->GetKeyValue().AsString(), "111");
  Key(c, Qt::Key_Down);
  Key(c, Qt::Key_Return);  // Tester has no children: chosen
  EXPECT_FALSE(c->GetListVisible());
  EXPECT_EQ(PersonInt("Prof"), 112);
  EXPECT_EQ(Filter("QProf"), " off");
  EXPECT_FALSE(c->LevelFilterOn());
  EXPECT_EQ(HeadLines(c), "");
  EXPECT_EQ(Trace.Str(),
            "OnDropDown hidden  off;shown;"
            "CloseUp accept;OnCloseUp 111;OnDropDown hidden (IdUp=1) and (IdUp<>null) on;shown;"
            "CloseUp accept;OnCloseUp 111;OnDropDown hidden (IdUp=11) and (IdUp<>null) on;shown;"
            "CloseUp accept;OnClick 112;OnCloseUp 112");
  // The Enter that ended the cycle moves the focus on; the ones that reopened did not.
  EXPECT_TRUE(c->Focused());
  ProcessEvents();
  EXPECT_TRUE(Edit->Focused());
}

TEST_F(ComboDropTest, CtrlEnterChoosesANodeAndEscRestoresTheStart) {
  GoToPerson(1);
  auto* c = BoundCombo("ProfName");
  ShowForm(c);
  // Two steps down, then Esc: the filter and the key of the cycle's start come back.
  c->DropDown();
  Key(c, Qt::Key_Return);
  Key(c, Qt::Key_Return);
  ASSERT_TRUE(c->GetListVisible());
  Key(c, Qt::Key_Escape);
  EXPECT_FALSE(c->GetListVisible());
  EXPECT_EQ(Filter("QProf"), " off");
  EXPECT_EQ(c->GetKeyValue().AsString(), "111");
  EXPECT_EQ(PersonInt("Prof"), 111);
  EXPECT_EQ(People->GetState(), dsBrowse);
  // Ctrl+Enter on a node with children chooses it at once.
  c->DropDown();
  Key(c, Qt::Key_Down);  // the first row: nothing of the list was chosen before
  Key(c, Qt::Key_Down);  // Medicine
  Key(c, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_FALSE(c->GetListVisible());
  EXPECT_EQ(PersonInt("Prof"), 2);
  EXPECT_FALSE(c->GetImmediateSelect());
  EXPECT_EQ(Filter("QProf"), " off");
  // So does a Ctrl+click; a plain click on a node shows its children.
  for (bool ctrl : {false, true}) {
    SCOPED_TRACE(ctrl);
    c->DropDown();
    qor::TQorPopupDataList* list = c->GetQorDataList();
    ASSERT_TRUE(c->GetListVisible());
    const int rowHeight = list->FontLineHeight();
    // Row 2 (Education), below the border and the head area of one line.
    QPoint row2(30, 1 + list->HeadAreaHeight() + 2 * rowHeight + rowHeight / 2);
    ClickAt(list, Qt::LeftButton, row2, ctrl ? Qt::ControlModifier : Qt::NoModifier);
    ProcessEvents();
    if (ctrl) {
      EXPECT_FALSE(c->GetListVisible());
      EXPECT_EQ(PersonInt("Prof"), 3);
    } else {
      EXPECT_TRUE(c->GetListVisible());
      EXPECT_EQ(Filter("QProf"), "(IdUp=3) and (IdUp<>null) on");
      Key(c, Qt::Key_Escape);
    }
  }
}

TEST_F(ComboDropTest, TwoLevelCountriesChooseTheContinentFirst) {
  GoToPerson(1);  // Germany (1) in Europe
  TDataSet* countries = DataSet("QCountry");
  auto* c = BoundCombo("CountryName1");
  ShowForm(c);
  Key(c, Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(c->GetListVisible());
  EXPECT_EQ(c->GetLevelIndex(), 0);
  EXPECT_EQ(c->GetDataSource(), nullptr);
  EXPECT_EQ(c->GetListLink()->GetDataSet(), DataSet("QCont"));
  EXPECT_EQ(c->GetDataList()->GetKeyValue().AsString(), "1");
  Key(c, Qt::Key_Down);  // Asia
  // Painting the face finds the combo's own key (Europe) in the continents; the list's
  // highlighted row stays their current record.
  Grab(c);
  EXPECT_EQ(DataSet("QCont")->FieldByName("Id")->GetAsInteger(), 2);
  Key(c, Qt::Key_Return);
  ASSERT_TRUE(c->GetListVisible());
  EXPECT_EQ(c->GetLevelIndex(), 1);
  EXPECT_EQ(c->GetDataSource(), DSPeople);
  EXPECT_EQ(c->GetListLink()->GetDataSet(), countries);
  EXPECT_EQ(Filter("QCountry"), "Continent=2 on");
  EXPECT_EQ(Keys(countries), "14,15,16,17,18,19,20");
  EXPECT_EQ(HeadLines(c), "2:Asia");
  EXPECT_EQ(PersonInt("Country"), 1);
  Key(c, Qt::Key_Down);  // the first of Asia: nothing of the list was chosen before
  Key(c, Qt::Key_Down);
  Key(c, Qt::Key_Return);
  EXPECT_FALSE(c->GetListVisible());
  EXPECT_EQ(PersonInt("Country"), 15);
  EXPECT_EQ(c->GetLevelIndex(), -1);
  EXPECT_EQ(Filter("QCountry"), " off");
  EXPECT_EQ(HeadLines(c), "");

  // Esc on the continents: the data source and the stored country come back.
  People->Post();
  ProcessEvents();  // the Tab
  c->SetFocus();
  c->DropDown();
  EXPECT_EQ(c->GetDataSource(), nullptr);
  Key(c, Qt::Key_Escape);
  EXPECT_EQ(c->GetDataSource(), DSPeople);
  EXPECT_TRUE(c->GetLookupMode());
  EXPECT_EQ(c->GetLevelIndex(), -1);
  EXPECT_EQ(c->GetKeyValue().AsString(), "15");
  EXPECT_EQ(People->GetState(), dsBrowse);
}

TEST_F(ComboDropTest, LevelsOfAComboWithoutDataFieldGiveItsOwnListBack) {
  // The combo's own columns name a field (Continent) that the level's dataset lacks: the
  // level walk must never resolve one binding's names against the other's dataset.
  auto* c = CountryCombo();
  c->SetListField("Id;Name;Continent");
  c->SetLookupFilterField("Continent");
  c->SetKeyValue(Variant(3));
  qor::TQorLookupLevelItem* level = c->GetLookupLevels()->Add();
  level->SetDataSet(DataSet("QCont"));
  level->SetKeyField("Id");
  level->SetResultFields("Id;Name");
  TDataSource* own = c->GetListSource();
  ShowForm(c);
  c->DropDown();
  ASSERT_TRUE(c->GetListVisible());
  EXPECT_EQ(c->GetListField(), "Id;Name");
  EXPECT_EQ(c->GetListLink()->GetDataSet(), DataSet("QCont"));
  Key(c, Qt::Key_Escape);  // back to the combo's own binding and key
  EXPECT_EQ(c->GetListSource(), own);
  EXPECT_EQ(c->GetListField(), "Id;Name;Continent");
  EXPECT_EQ(c->GetKeyField(), "Id");
  EXPECT_EQ(c->GetKeyValue().AsString(), "3");
  EXPECT_EQ(c->GetListFields().size(), 3u);
  DataSet("QCont")->First();  // the level opens on its dataset's current record
  c->DropDown();
  EXPECT_EQ(c->GetDataList()->GetKeyValue().AsString(), "1");
  Key(c, Qt::Key_Down);
  Key(c, Qt::Key_Return);
  ASSERT_TRUE(c->GetListVisible());
  EXPECT_EQ(c->GetListSource(), own);
  EXPECT_EQ(Filter("QCountry"), "Continent=2 on");
  Key(c, Qt::Key_Down);
  Key(c, Qt::Key_Return);
  EXPECT_FALSE(c->GetListVisible());
  EXPECT_EQ(c->GetKeyValue().AsString(), "14");
  EXPECT_EQ(Filter("QCountry"), " off");
  EXPECT_EQ(c->GetLevelIndex(), -1);
}

TEST_F(ComboDropTest, APersonChosenByContinentThenCountry) {
  // Two levels before the combo's own list: each level's columns are resolved on its own
  // dataset only (the countries' Continent is no field of the continents).
  auto* c = new TTracedCombo(Form, Trace);
  c->SetName("Person");
  c->SetBounds(10, 10, 260, 21);
  c->SetParent(Form);
  c->SetKeyField("id");
  c->SetListField("id;Name");
  c->SetListSource(DSPeople);
  c->SetLookupFilterField("Country");
  for (auto [ds, filter, result] : {std::tuple{"QCont", "", "Id;Name"}, std::tuple{"QCountry", "Continent", "Id;Name;Continent"}}) {
    qor::TQorLookupLevelItem* level = c->GetLookupLevels()->Add();
    level->SetDataSet(DataSet(ds));
    level->SetFilterField(filter);
    level->SetKeyField("Id");
    level->SetResultFields(result);
  }
  DataSet("QCont")->First();
  DataSet("QCountry")->First();
  ShowForm(c);
  c->DropDown();
  Key(c, Qt::Key_Down);    // Asia
  Key(c, Qt::Key_Return);
  ASSERT_TRUE(c->GetListVisible());
  EXPECT_EQ(c->GetLevelIndex(), 1);
  EXPECT_EQ(c->GetListField(), "Id;Name;Continent");
  EXPECT_EQ(Filter("QCountry"), "Continent=2 on");
  Key(c, Qt::Key_Down);    // the first of Asia: China
  Key(c, Qt::Key_Return);
  ASSERT_TRUE(c->GetListVisible());
  EXPECT_EQ(c->GetLevelIndex(), 2);
  EXPECT_EQ(Filter("QCountry"), " off");
  EXPECT_EQ(People->GetFilter(), "Country=14");
  EXPECT_EQ(Keys(People, "id"), "14");  // Li Wei
  EXPECT_EQ(HeadLines(c), "2:Asia|14:China:2");
  Key(c, Qt::Key_Down);
  Key(c, Qt::Key_Return);
  EXPECT_FALSE(c->GetListVisible());
  EXPECT_EQ(c->GetKeyValue().AsString(), "14");
  EXPECT_EQ(People->GetFilter(), "");
  EXPECT_FALSE(People->GetFiltered());
  EXPECT_EQ(c->GetListField(), "id;Name");
}

TEST_F(ComboDropTest, AutoDropDownWidthFromTheDisplayFields) {
  qor::TQorLookField* lang = LookField("TbPeopleLangName");
  lang->SetOptions(lang->GetOptions() + qor::TQorLookFieldOptions{qor::foAutoDropDownWidth});
  auto* c = BoundCombo("LangName", 120);
  ShowForm(c);
  EXPECT_EQ(c->DropDownChars(), 25);  // id 5 + Name 20
  c->DropDown();
  EXPECT_EQ(c->GetDropDownWidth(), 7 * (25 + 3));
  EXPECT_EQ(c->GetDataList()->GetWidth(), 196);
  // Without a data field: the list source's columns.
  auto* own = CountryCombo("Own");
  EXPECT_EQ(own->DropDownChars(), static_cast<int>(qor::FieldsDisplayWidth(DataSet("QCountry"), "Id;Name")));
}

TEST_F(ComboDropTest, ALevelWhoseDataSetWasFreedIsRefusedAndTheBindingKept) {
  auto* c = CountryCombo();
  auto* mem = new TMemDataSet(nullptr);
  mem->GetFieldDefs()->Add("Id", ftInteger);
  mem->GetFieldDefs()->Add("Name", ftString, 10);
  mem->CreateDataSet();
  qor::TQorLookupLevelItem* level = c->GetLookupLevels()->Add();
  level->SetDataSet(mem);
  level->SetKeyField("Id");
  level->SetResultFields("Name");
  ShowForm(c);
  delete mem;
  ExpectError<EDatabaseError>([&] { c->DropDown(); }, "Lookup information for field 'Combo' is incomplete");
  EXPECT_FALSE(c->GetListVisible());
  EXPECT_EQ(c->GetLevelIndex(), -1);
  EXPECT_EQ(c->GetListSource(), DM->ComponentAs<TDataSource>("DSQCountry"));
  EXPECT_EQ(c->GetKeyField(), "Id");
  EXPECT_EQ(c->GetListField(), "Id;Name");
  EXPECT_TRUE(c->GetListActive());
  // Without the level the combo works again.
  c->GetLookupLevels()->Clear();
  c->DropDown();
  EXPECT_TRUE(c->GetListVisible());
}

TEST_F(ComboDropTest, AListDataSetThatClosesWhileTheListIsDown) {
  GoToPerson(1);
  auto* c = BoundCombo("LangName");
  ShowForm(c);
  c->DropDown();
  ASSERT_TRUE(c->GetListVisible());
  DataSet("QLang")->Close();
  EXPECT_TRUE(c->GetListVisible());  // closed once the dataset has told all its links
  ProcessEvents();
  EXPECT_FALSE(c->GetListVisible());
  Key(c, Qt::Key_Down);
  Key(c, Qt::Key_Return);
  EXPECT_EQ(PersonInt("Lang"), 3);
  EXPECT_EQ(People->GetState(), dsBrowse);
  DataSet("QLang")->Open();
  ProcessEvents();
  c->SetFocus();
  c->DropDown();
  ASSERT_TRUE(c->GetListVisible());
  Key(c, Qt::Key_Down);
  Key(c, Qt::Key_Return);
  EXPECT_EQ(PersonInt("Lang"), 4);
  People->Cancel();
  delete c;

  // On a level: the combo's own binding comes back.
  c = BoundCombo("CountryName1");
  c->SetFocus();
  c->DropDown();
  ASSERT_EQ(c->GetLevelIndex(), 0);
  DataSet("QCont")->Close();
  ProcessEvents();
  EXPECT_FALSE(c->GetListVisible());
  EXPECT_EQ(c->GetLevelIndex(), -1);
  EXPECT_EQ(c->GetDataSource(), DSPeople);
  EXPECT_EQ(c->GetKeyValue().AsString(), "1");
  EXPECT_EQ(PersonInt("Country"), 1);
  EXPECT_EQ(People->GetState(), dsBrowse);
}

}  // namespace
