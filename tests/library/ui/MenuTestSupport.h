// Shared by the popup menu tests: the demonstration's data module over fresh copies of its
// tables (alias "QorExample" for this session only), a shown form to put controls on, and
// popup menus opened through the window layer (right click or the context-menu key) whose
// entries are read, photographed and chosen from as a person would.
#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QTest>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "demo/DModLk.h"
#include "demo/DemoData.h"
#include "demo/InitAlias.h"
#include "framework/core/Component.h"
#include "framework/data/DataSet.h"
#include "framework/data/DataSource.h"
#include "framework/engine/Session.h"
#include "framework/ui/Forms.h"
#include "library/QorDB.h"
#include "tests/support/UiTestSupport.h"

namespace menutest {

namespace fs = std::filesystem;

/// The text of a shown menu's entries, "|"-separated: the caption and shortcut as shown
/// (a tab becomes a blank), "(off)" after a disabled one, "(on)" after a checked one, "-"
/// for a separator, and a submenu's entries in braces after its caption.
inline std::string Entries(QMenu* menu) {
  std::string out;
  for (QAction* a : menu->actions()) {
    if (!out.empty()) out += "|";
    if (a->isSeparator()) {
      out += "-";
      continue;
    }
    std::string text = a->text().toStdString();
    for (char& c : text)
      if (c == '\t') c = ' ';
    out += text;
    if (!a->isEnabled()) out += "(off)";
    if (a->isChecked()) out += "(on)";
    if (a->menu()) out += "{" + Entries(a->menu()) + "}";
  }
  return out;
}

/// The shown menu's action whose text, up to a tab, is `caption`, or null.
inline QAction* FindAction(QMenu* menu, const std::string& caption) {
  for (QAction* a : menu->actions())
    if (a->text().section(QLatin1Char('\t'), 0, 0).toStdString() == caption) return a;
  return nullptr;
}

/// How a menu is asked for.
enum class TOpenBy { RightClick, MenuKey };

/// What a popup showed.
struct TShown {
  bool Shown = false;
  std::string Entries;
};

/// Opens the control's popup menu as a person would (a right click in its middle, or the
/// context-menu key on it, focused), writes down the entries, saves a picture of the menu
/// as `screenshot` in the build directory when that is not empty, and chooses `choose`: a
/// caption, or "Sub/Item" for an item of a submenu; empty closes the menu with Esc. The
/// chosen item's action has run when this returns. Choosing in a submenu with a screenshot
/// also saves the open submenu, as "<screenshot>-sub.png".
inline TShown PopupAndChoose(fw::TWinControl* control, const std::string& choose, const std::string& screenshot = {},
                             TOpenBy by = TOpenBy::RightClick) {
  TShown shown;
  uitest::Later([&] {
    auto* menu = qobject_cast<QMenu*>(uitest::ActiveModalOrPopup());
    if (!menu) return;
    shown.Shown = true;
    shown.Entries = Entries(menu);
    if (!screenshot.empty()) menu->grab().save(QString::fromStdString(std::string(QOR_BINARY_DIR) + "/" + screenshot));
    if (choose.empty()) {
      QTest::keyClick(menu, Qt::Key_Escape);
      return;
    }
    std::string first = choose.substr(0, choose.find('/'));
    QAction* action = FindAction(menu, first);
    if (!action) {
      ADD_FAILURE() << "no entry " << first << " in " << shown.Entries;
      QTest::keyClick(menu, Qt::Key_Escape);
      return;
    }
    menu->setActiveAction(action);
    if (first == choose) {
      QTest::keyClick(menu, Qt::Key_Return);
      return;
    }
    // An item of a submenu: the submenu is opened with the Right key, then its item chosen.
    std::string second = choose.substr(first.size() + 1);
    QMenu* sub = action->menu();
    QTest::keyClick(menu, Qt::Key_Right);
    QAction* item = sub ? FindAction(sub, second) : nullptr;
    if (!item) {
      ADD_FAILURE() << "no entry " << choose << " in " << shown.Entries;
      QTest::keyClick(menu, Qt::Key_Escape);
      QTest::keyClick(menu, Qt::Key_Escape);
      return;
    }
    sub->setActiveAction(item);
    if (!screenshot.empty()) {
      std::string name = screenshot.substr(0, screenshot.rfind('.')) + "-sub.png";
      sub->grab().save(QString::fromStdString(std::string(QOR_BINARY_DIR) + "/" + name));
    }
    QTest::keyClick(sub, Qt::Key_Return);
  });
  if (by == TOpenBy::RightClick) {
    uitest::ClickAt(control, Qt::RightButton);
  } else {
    control->SetFocus();
    uitest::TypeKey(control, Qt::Key_Menu);
  }
  return shown;
}

/// The demonstration's data module DM1 read from its form file over fresh copies of the
/// demonstration tables (made once per suite), its datasets with a Tag ending in 9 opened
/// as at start-up, and a form "MenuForm" (shown by the test when it wants) with a data
/// source for each table: SrcPeople, SrcCountry, SrcLang (the language query QLang).
class DemoMenuTest : public uitest::TUiTest, public fw::TObject {
 protected:
  static void SetUpTestSuite() {
    Template() = fs::temp_directory_path() / ("qor_menu_" + std::to_string(::getpid()) + "_tables");
    fs::remove_all(Template());
    demo::CreateDemoTables(Template().string());
  }
  static void TearDownTestSuite() { fs::remove_all(Template()); }
  static fs::path& Template() {
    static fs::path path;
    return path;
  }

  void SetUp() override {
    uitest::TUiTest::SetUp();
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Dir = fs::temp_directory_path() / ("qor_menu_" + std::to_string(::getpid()) + "_" + test);
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    TablesDir = (Dir / "tables").string();
    fs::copy(Template(), TablesDir);
    setenv("QOR_ALIAS_STORE", (Dir / "aliases.conf").c_str(), 1);
    qor::InitializeUnits();
    demo::RegisterDemoClasses();
    ForgetAlias();
    demo::InitAlias(TablesDir);
    DM = new demo::TDM1(nullptr);
    DM->LoadForm();
    for (int i = 0; i < DM->GetComponentCount(); ++i)
      if (auto* ds = dynamic_cast<fw::TDataSet*>(DM->GetComponent(i)); ds && ds->GetTag() % 10 == 9) ds->Open();
    Form = new fw::TForm(nullptr);
    Form->SetName("MenuForm");
    Form->SetBounds(40, 40, 480, 360);
    SrcPeople = AddSource("SrcPeople", "TbPeople");
    SrcCountry = AddSource("SrcCountry", "TbCountry");
    SrcLang = AddSource("SrcLang", "QLang");
  }
  void TearDown() override {
    delete Form;
    Form = nullptr;
    delete DM;
    DM = nullptr;
    ForgetAlias();
    fs::remove_all(Dir);
    uitest::TUiTest::TearDown();
  }
  void ForgetAlias() {
    const fw::TConfigMode all{fw::cfmVirtual, fw::cfmPersistent, fw::cfmSession};
    fw::Session()->SetConfigMode({fw::cfmSession});
    if (fw::Session()->IsAlias(demo::DemoAliasName)) fw::Session()->DeleteAlias(demo::DemoAliasName);
    fw::Session()->SetConfigMode(all);
  }
  fw::TDataSource* AddSource(const char* name, const char* dataSet) {
    auto* s = new fw::TDataSource(Form);
    s->SetName(name);
    s->SetDataSet(DataSet(dataSet));
    return s;
  }
  fw::TDataSet* DataSet(const std::string& name) const { return DM->ComponentAs<fw::TDataSet>(name); }
  /// A control of class T on the form at the given place.
  template <class T>
  T* Add(const char* name, int left, int top, int width, int height) {
    auto* c = new T(Form);
    c->SetName(name);
    c->SetBounds(left, top, width, height);
    c->SetParent(Form);
    return c;
  }
  void ShowForm() {
    Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(uitest::WidgetOf(Form)));
  }

  fs::path Dir;
  std::string TablesDir;
  demo::TDM1* DM = nullptr;
  fw::TForm* Form = nullptr;
  fw::TDataSource *SrcPeople = nullptr, *SrcCountry = nullptr, *SrcLang = nullptr;
};

}  // namespace menutest
