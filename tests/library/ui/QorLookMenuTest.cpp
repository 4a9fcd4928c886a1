// The lookup combo's menu on the demonstration's languages: the search and sort submenus
// checked from the combo's search column and the list query's sort clause, choosing in them
// (the query's SQL rewritten and reopened), the submenus disabled where they do not apply;
// and the lookup unit's control-creation hooks with the routines they hold.
#include <memory>
#include <string>
#include <vector>

#include "framework/data/Field.h"
#include "framework/data/MemDataSet.h"
#include "framework/dbctrls/DBCtrls.h"
#include "framework/engine/DBDataSet.h"
#include "library/QorControlHooks.h"
#include "library/QorDBFun.h"
#include "library/QorLook.h"
#include "library/QorLookEditUi.h"
#include "library/QorLookMenuUi.h"
#include "library/QorLookUi.h"
#include "tests/library/ui/MenuTestSupport.h"

using namespace fw;
using namespace uitest;
using namespace menutest;

namespace {

class LookupMenuTest : public DemoMenuTest {
 protected:
  void SetUp() override {
    DemoMenuTest::SetUp();
    Langs = static_cast<TQuery*>(DataSet("QLang"));
    Combo = Add<qor::TQorDBLookupCombo>("LangCombo", 10, 10, 250, 21);
    Combo->SetDataSource(SrcPeople);
    Combo->SetDataField("Lang");
    Combo->SetListSource(SrcLang);
    Combo->SetKeyField("Id");
    Combo->SetListField("Name;Id;FontSize");
    Combo->SetPopupMenu(qor::GetDBLookupPopup());
  }
  void TearDown() override {
    Combo->SetPopupMenu(nullptr);
    DemoMenuTest::TearDown();
  }
  /// The SQL text of the languages query, lines joined by "|".
  std::string LangSql() const {
    std::string out;
    for (int i = 0; i < Langs->GetSQL()->GetCount(); ++i) out += (i ? "|" : "") + Langs->GetSQL()->Get(i);
    return out;
  }

  TQuery* Langs = nullptr;
  qor::TQorDBLookupCombo* Combo = nullptr;
};

const std::string kNavigation =
    "First record Ctrl+Home(off)|Prior record Ctrl+PgUp(off)|Next record Ctrl+PgDn|Last record Ctrl+End|-|"
    "Edit record|Post edit Ctrl+S(off)|Cancel edit(off)|Refresh data F5|Clone record";

TEST_F(LookupMenuTest, SubmenusCheckTheSearchAndSortColumnsAndChooseThem) {
  ShowForm();
  ASSERT_TRUE(Combo->GetListActive());
  struct Case {
    const char* Name;
    std::string Choose;  // chosen after the entries were read; empty: none
    std::string Entries;
    int SearchColumn;    // afterwards
    std::string Sql;     // afterwards
  } cases[] = {
      // Sorted by id (the order names the field in another case), searching by Name.
      {"as loaded", "",
       "Search by{Name(on)|id|Size}|Order by{Name|id(on)|Size}|Search and order by{Name|id|Size}|-|" + kNavigation,
       0, "select * from Lang.db|order by id"},
      // Choosing Size under "Search and order by": search column 2, the query sorted by its field.
      {"search and order by Size", "Search and order by/Size",
       "Search by{Name(on)|id|Size}|Order by{Name|id(on)|Size}|Search and order by{Name|id|Size}|-|" + kNavigation,
       2, "select * from Lang.db||order by FontSize"},
      {"all three check Size", "Search by/id",
       "Search by{Name|id|Size(on)}|Order by{Name|id|Size(on)}|Search and order by{Name|id|Size(on)}|-|" + kNavigation,
       1, "select * from Lang.db||order by FontSize"},
      {"searching elsewhere", "Order by/Name",
       "Search by{Name|id(on)|Size}|Order by{Name|id|Size(on)}|Search and order by{Name|id|Size}|-|" + kNavigation,
       1, "select * from Lang.db|||order by Name"},  // each rewrite keeps the old line break
      {"sorted by Name", "",
       "Search by{Name|id(on)|Size}|Order by{Name(on)|id|Size}|Search and order by{Name|id|Size}|-|" + kNavigation,
       1, "select * from Lang.db|||order by Name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SrcPeople->GetDataSet()->First();
    TShown shown = PopupAndChoose(Combo, c.Choose, &c == &cases[2] ? "menu-lookup.png" : "");
    EXPECT_TRUE(shown.Shown);
    EXPECT_EQ(shown.Entries, c.Entries);
    EXPECT_EQ(Combo->GetListFieldIndex(), c.SearchColumn);
    EXPECT_EQ(LangSql(), c.Sql);
    EXPECT_TRUE(Langs->GetActive());
  }
  // An order of two fields checks no column.
  qor::SetDataSetOrder(Langs, "Name;Id", false, false);
  EXPECT_EQ(PopupAndChoose(Combo, "").Entries,
            "Search by{Name|id(on)|Size}|Order by{Name|id|Size}|Search and order by{Name|id|Size}|-|" + kNavigation);
  // The context-menu key shows the same menu for the focused combo.
  EXPECT_EQ(PopupAndChoose(Combo, "", {}, TOpenBy::MenuKey).Entries.substr(0, 10), "Search by{");
  EXPECT_EQ(qor::GetDBLookupPopup()->GetPopupComponent(), Combo);
}

TEST_F(LookupMenuTest, SubmenusStayDisabledWhereTheyDoNotApply) {
  auto* edit = Add<TDBEdit>("EditName", 10, 40, 200, 21);
  edit->SetDataSource(SrcPeople);
  edit->SetDataField("Name");
  edit->SetPopupMenu(qor::GetDBLookupPopup());
  ShowForm();
  // A first popup on the combo fills the submenus.
  PopupAndChoose(Combo, "");
  const std::string kept =
      "Search by(off){Name(on)|id|Size}|Order by(off){Name|id(on)|Size}|Search and order by(off){Name|id|Size}|-|";
  struct Case {
    const char* Name;
    TWinControl* Control;
    std::function<void()> Arrange;
    std::string Entries;
  } cases[] = {
      // Not a lookup combo: the record items work, the submenus keep the last combo's items.
      {"a data edit", edit, [] {}, kept + kNavigation},
      {"one list column", Combo, [&] { Combo->SetListField("Name"); }, kept + kNavigation},
      {"closed list", Combo, [&] { Combo->SetListField("Name;Id;FontSize"); Langs->Close(); }, kept + kNavigation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SrcPeople->GetDataSet()->First();
    c.Arrange();
    EXPECT_EQ(PopupAndChoose(c.Control, "").Entries, c.Entries);
  }
  edit->SetPopupMenu(nullptr);
}

TEST_F(LookupMenuTest, ShortcutsActOnTheComboBoundTable) {
  ShowForm();
  TDataSet* people = SrcPeople->GetDataSet();
  people->First();
  Combo->SetFocus();
  struct Case {
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    int RecNo;
    TDataSetState State;
  } cases[] = {
      {Qt::Key_End, Qt::ControlModifier, people->GetRecordCount(), dsBrowse},
      {Qt::Key_PageUp, Qt::ControlModifier, people->GetRecordCount() - 1, dsBrowse},
      {Qt::Key_Home, Qt::ControlModifier, 1, dsBrowse},
      {Qt::Key_PageDown, Qt::ControlModifier, 2, dsBrowse},
      {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 2, dsBrowse},  // "Insert record" disabled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Key);
    TypeKey(Combo, c.Key, c.Mods);
    EXPECT_EQ(people->GetRecNo(), c.RecNo);
    EXPECT_EQ(people->GetState(), c.State);
  }
  EXPECT_EQ(qor::GetDBLookupPopup()->GetPopupDataSet(), people);
}

// ---------------------------------------------------------------- hooks

void RecordPrepare(TField* field, TComponent* owner, TControl* control);
std::vector<std::string> gPrepared;
void RecordPrepare(TField* field, TComponent* owner, TControl* control) {
  gPrepared.push_back(field->GetFieldName() + " " + (owner ? owner->GetName() : "nil") + " " +
                      (control ? control->GetName() : "nil"));
}

TEST_F(LookupMenuTest, TheUnitInstallsItsRoutinesIntoTheHooks) {
  EXPECT_EQ(qor::DBTextForFieldHook, &qor::CreateDBTextForField);
  EXPECT_EQ(qor::ComboForLookupFieldHook, &qor::CreateComboForLookupField);
  EXPECT_EQ(qor::ComboForFieldHook, &qor::CreateComboForField);
  EXPECT_EQ(qor::FieldPrepareHook, &qor::PrepareLookFieldDefaults);
  EXPECT_EQ(qor::DataSetOpenedHook, &qor::PrepareLookupFields);
  // A routine installed before the unit starts is called first, with the same arguments.
  qor::FinalizeUnits();
  qor::FieldPrepareHook = &RecordPrepare;
  qor::InitializeUnits();
  EXPECT_EQ(qor::PreviousFieldPrepareHook, &RecordPrepare);
  gPrepared.clear();
  qor::FieldPrepareHook(DataSet("TbPeople")->FieldByName("Name"), Form, Combo);
  EXPECT_EQ(gPrepared, (std::vector<std::string>{"Name MenuForm LangCombo"}));
  // The end keeps the hooks; a new start does not chain the unit's routine to itself.
  qor::FieldPrepareHook = nullptr;
  qor::FinalizeUnits();
  EXPECT_EQ(qor::ComboForFieldHook, &qor::CreateComboForField);
  qor::InitializeUnits();
  qor::FinalizeUnits();
  qor::InitializeUnits();
  EXPECT_EQ(qor::PreviousFieldPrepareHook, nullptr);
  gPrepared.clear();
  qor::FieldPrepareHook(DataSet("TbPeople")->FieldByName("Name"), nullptr, nullptr);
  EXPECT_TRUE(gPrepared.empty());
}

TEST_F(LookupMenuTest, CreationHooksTakeTheFieldsSettings) {
  TDataSet* people = DataSet("TbPeople");
  // Labels: a lookup field's display result fields are shown.
  std::unique_ptr<TControl> label(qor::DBTextForFieldHook(Form, people->FieldByName("LangName")));
  auto* text = dynamic_cast<qor::TQorDBText*>(label.get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetOwner(), Form);
  EXPECT_EQ(text->GetLookField(), "id;Name");
  label.reset(qor::DBTextForFieldHook(nullptr, people->FieldByName("Name")));
  EXPECT_EQ(static_cast<qor::TQorDBText*>(label.get())->GetLookField(), "");

  // Combos for lookup fields: the field's list, search column, head, levels, filter and options.
  auto* country = static_cast<qor::TQorLookField*>(people->FieldByName("CountryName1"));
  auto* country2 = static_cast<qor::TQorLookField*>(people->FieldByName("CountryName2"));
  auto* prof = static_cast<qor::TQorLookField*>(people->FieldByName("ProfName"));
  country->SetHeadColor(0x123456);
  country->SetHeadLine(false);
  country->SetOptions(qor::TQorLookFieldOptions{qor::foAutoDropDown, qor::foEditOnEnter});
  struct Case {
    qor::TQorLookField* Field;
    std::string ListField, LevelUp, LevelDown, FilterField;
    int Levels;
  } cases[] = {
      {country, "id;Name", "", "", "Continent", 1},
      {country2, "id;Name", "", "", "Continent", 0},
      {prof, "id;Name", "IdUp", "AmountDown", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Field->GetFieldName());
    std::unique_ptr<TControl> control(qor::ComboForLookupFieldHook(Form, c.Field));
    auto* combo = dynamic_cast<qor::TQorDBLookupCombo*>(control.get());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetOwner(), Form);
    EXPECT_EQ(combo->GetPopupMenu(), qor::GetDBLookupPopup());
    EXPECT_EQ(combo->GetListField(), c.ListField);
    EXPECT_EQ(combo->GetListFieldIndex(), c.Field->GetListFieldIndex());
    EXPECT_EQ(combo->GetHeadColor(), c.Field->GetHeadColor());
    EXPECT_EQ(combo->GetHeadLine(), c.Field->GetHeadLine());
    EXPECT_EQ(combo->GetLookupLevelUp(), c.LevelUp);
    EXPECT_EQ(combo->GetLookupLevelDown(), c.LevelDown);
    EXPECT_EQ(combo->GetLookupFilterField(), c.FilterField);
    EXPECT_EQ(combo->GetLookupFilterKey(), "");  // not taken
    EXPECT_EQ(combo->GetOptions(), c.Field->GetOptions());
    ASSERT_EQ(combo->GetLookupLevels()->GetCount(), c.Levels);
    if (c.Levels > 0) {
      EXPECT_EQ(combo->GetLookupLevels()->LevelDataSet(0), DataSet("QCont"));
      EXPECT_NE(combo->GetLookupLevels(), c.Field->GetLookupLevels());
    }
  }
  // A combo for a data field: the head of a TQorLookField of any kind, defaults otherwise.
  auto* dataLook = new qor::TQorLookField(Form);
  dataLook->SetHeadColor(0x00FF00);
  dataLook->SetHeadLine(false);
  std::unique_ptr<TControl> plain(qor::ComboForFieldHook(Form, dataLook));
  auto* combo = static_cast<qor::TQorDBLookupCombo*>(plain.get());
  EXPECT_EQ(combo->GetHeadColor(), 0x00FF00);
  EXPECT_FALSE(combo->GetHeadLine());
  EXPECT_EQ(combo->GetListField(), "");
  EXPECT_EQ(combo->GetPopupMenu(), qor::GetDBLookupPopup());
  plain.reset(qor::ComboForFieldHook(nullptr, people->FieldByName("Name")));
  EXPECT_EQ(static_cast<qor::TQorDBLookupCombo*>(plain.get())->GetHeadColor(), qor::DefaultHeadColor);
}

TEST_F(LookupMenuTest, PreparingALookupFieldSearchesItsSecondDisplayField) {
  struct Case {
    const char* Results;
    TFieldKind Kind;
    int IndexAfter;
  } cases[] = {
      {"id;Name", fkLookup, 1},
      {"Name", fkLookup, 0},
      {"id;Name", fkData, 0},  // not a lookup field: left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Results) + (c.Kind == fkLookup ? " lookup" : " data"));
    TMemDataSet master(nullptr);
    auto* lang = new TSmallintField(&master);
    lang->SetFieldName("Lang");
    lang->SetDataSet(&master);
    auto* field = new qor::TQorLookField(&master);
    field->SetFieldName("LangName");
    field->SetFieldKind(c.Kind);
    field->SetKeyFields("Lang");
    field->SetLookupDataSet(Langs);
    field->SetLookupKeyFields("Id");
    field->SetLookupResultField(c.Results);
    field->SetDataSet(&master);
    qor::PrepareLookFieldDefaults(field, nullptr, nullptr);
    EXPECT_EQ(field->GetListFieldIndex(), c.IndexAfter);
  }
}

}  // namespace
