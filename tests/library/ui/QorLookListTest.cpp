// The lookup combo's drop-down list: the head area's height and the mouse positions below
// it, the incremental search (letters for text columns, digits for numeric ones, no
// time-out, Backspace, Esc, navigation keys), the Ctrl release that asks for an immediate
// choice, and the painting of the head area in its three modes, tree marks, separators,
// disabled text and the per-row font event, checked on recorded drawing calls and on an
// image with the pinned font; and what assistive technology reads of the combo and its list.
#include <QAccessible>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/DataModule.h"
#include "framework/data/DataSource.h"
#include "framework/data/MemDataSet.h"
#include "framework/ui/Forms.h"
#include "framework/ui/WidgetSet.h"
#include "library/QorLook.h"
#include "library/QorLookComboUi.h"
#include "library/QorLookListUi.h"
#include "library/QorLookUi.h"
#include "tests/support/UiTestSupport.h"

using namespace fw;
using namespace uitest;
using qor::TQorCustomDBLookupCombo;
using qor::TQorPopupDataList;

namespace {

/// Writes down what a paint step draws, in the window's coordinates, with colours as RGB.
class TRecordingPainter : public TPainterBackend {
 public:
  struct TCall {
    std::string Kind;  // "fill", "line", "text", "focus"
    TRect R;           // fill and focus: the rectangle; line: from (Left, Top) to (Right, Bottom)
    std::string Text;  // text: the text, at (R.Left, R.Top)
    TColor Color = clNone;
  };
  std::vector<TCall> Calls;

  void FillRect(const TRect& r, TColor rgb) override { Calls.push_back({"fill", Moved(r), "", rgb}); }
  void Line(TPoint a, TPoint b, TColor rgb, int, TPenStyle) override {
    Calls.push_back({"line", {a.X + FDx, a.Y + FDy, b.X + FDx, b.Y + FDy}, "", rgb});
  }
  void Polygon(const std::vector<TPoint>&, TColor, int, TColor) override {}
  void Text(int x, int y, const std::string& text, const TFontData& font, const TRect*) override {
    Calls.push_back({"text", {x + FDx, y + FDy, x + FDx, y + FDy}, text, font.Color});
  }
  void FocusRect(const TRect& r) override { Calls.push_back({"focus", Moved(r), "", clNone}); }
  void Image(const TRect&, const TNativeImage&) override {}
  void Save() override { FStack.push_back({FDx, FDy}); }
  void Restore() override {
    FDx = FStack.back().X;
    FDy = FStack.back().Y;
    FStack.pop_back();
  }
  void Translate(int dx, int dy) override {
    FDx += dx;
    FDy += dy;
  }
  void IntersectClip(const TRect&) override {}

  /// The texts drawn, with their positions: "x,y:text" (empty texts left out).
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const TCall& c : Calls)
      if (c.Kind == "text" && !c.Text.empty())
        out.push_back(std::to_string(c.R.Left) + "," + std::to_string(c.R.Top) + ":" + c.Text);
    return out;
  }
  const TCall* FindText(const std::string& text) const {
    for (const TCall& c : Calls)
      if (c.Kind == "text" && c.Text == text) return &c;
    return nullptr;
  }
  /// The colour of the fill right before the text (a text cell fills its rectangle first).
  TColor BackOf(const std::string& text) const {
    TColor back = clNone;
    for (const TCall& c : Calls) {
      if (c.Kind == "fill") back = c.Color;
      if (c.Kind == "text" && c.Text == text) return back;
    }
    return clNone;
  }
  std::vector<TCall> Lines() const {
    std::vector<TCall> out;
    for (const TCall& c : Calls)
      if (c.Kind == "line") out.push_back(c);
    return out;
  }

 private:
  TRect Moved(const TRect& r) const { return {r.Left + FDx, r.Top + FDy, r.Right + FDx, r.Bottom + FDy}; }
  int FDx = 0, FDy = 0;
  std::vector<TPoint> FStack;
};

TField* AddField(TComponent* owner, TDataSet* ds, const TClassInfo& cls, const std::string& name, int size = 0) {
  auto* f = static_cast<TField*>(cls.CreateComponent(owner));
  if (size) f->SetSize(size);
  f->SetFieldName(name);
  f->SetDataSet(ds);
  return f;
}

struct TRow {
  int Id;
  const char* Name;
  int Code;
  int Kids;  // -1: null
};
// The list dataset's order is this order.
const std::vector<TRow> kRows = {
    {1, "Delta", 7, 0}, {2, "Abbey", 12, 3}, {3, "ablaut", 31, -1}, {4, "Acre", 120, 1}, {5, "Zulu", 5, 0},
};

/// A form with a free combo (no data field) on a list of five records (Id, Name, Code,
/// Kids, and Upper, a calculated text field), with the list dataset's source DSList.
class QorLookListTest : public TUiTest, public TObject {
 protected:
  void SetUp() override {
    TUiTest::SetUp();
    qor::RegisterQorLookUiClasses();
    DM = new TDataModule(nullptr);
    DM->SetName("LsDM");
    List = new TMemDataSet(DM);
    List->SetName("List");
    AddField(DM, List, TIntegerField::StaticClass(), "Id")->SetDisplayWidth(3);
    AddField(DM, List, TStringField::StaticClass(), "Name", 20)->SetDisplayWidth(8);
    AddField(DM, List, TIntegerField::StaticClass(), "Code")->SetDisplayLabel("Code no");
    AddField(DM, List, TIntegerField::StaticClass(), "Kids");
    AddField(DM, List, TStringField::StaticClass(), "Upper", 20)->SetFieldKind(fkCalculated);
    List->Open();
    for (const TRow& r : kRows) {
      List->Append();
      List->FieldByName("Id")->SetAsInteger(r.Id);
      List->FieldByName("Name")->SetAsString(r.Name);
      List->FieldByName("Code")->SetAsInteger(r.Code);
      if (r.Kids >= 0) List->FieldByName("Kids")->SetAsInteger(r.Kids);
      List->Post();
    }
    List->First();
    DSList = new TDataSource(DM);
    DSList->SetName("DSList");
    DSList->SetDataSet(List);

    Form = new TForm(nullptr);
    Form->SetName("LsForm");
    Form->SetBounds(100, 60, 360, 240);
    Combo = new TQorCustomDBLookupCombo(Form);
    Combo->SetName("Combo");
    Combo->SetBounds(10, 10, 200, 21);
    Combo->SetParent(Form);
    Combo->SetListSource(DSList);
    Combo->SetKeyField("Id");
    Combo->SetListField("Name;Code");
  }
  void TearDown() override {
    TUiTest::TearDown();
    delete DM;
  }

  TQorPopupDataList* DataList() const { return Combo->GetQorDataList(); }

  /// The head settings on the combo (which hands them to its list at every drop-down)
  /// and on the list itself.
  void SetHead(bool headLine, int count) {
    Combo->SetHeadLine(headLine);
    Combo->SetHeadLineCount(static_cast<std::int16_t>(count));
    DataList()->SetHeadLine(headLine);
    DataList()->SetHeadLineCount(static_cast<std::int16_t>(count));
  }

  void ShowAndDropDown() {
    Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form)));
    Combo->SetFocus();
    Combo->DropDown();
    ASSERT_TRUE(Combo->GetListVisible());
    ProcessEvents();
  }

  /// The list bound as the drop-down binds it, without being shown, sized to `rows` rows.
  void BindList(const std::string& listField, int width, int rows) {
    TQorPopupDataList* list = DataList();
    list->SetListSource(DSList);
    list->SetKeyField("Id");
    list->SetListField(listField);
    list->SetWidth(width);
    list->SetRowCount(rows);
  }

  /// Paints the list into a recorder.
  std::unique_ptr<TRecordingPainter> PaintList() {
    auto painter = std::make_unique<TRecordingPainter>();
    HandleNativePaint(DataList(), *painter);
    return painter;
  }

  /// The key as a number; -1 for Null.
  static int Key(const TDBLookupControl* c) { return c->GetKeyValue().IsNull() ? -1 : c->GetKeyValue().AsInteger(); }

  void Type(const std::string& keys) {
    for (char ch : keys) {
      TKeyChar k = static_cast<unsigned char>(ch);
      DataList()->KeyPress(k);
    }
  }

 public:
  /// The list's OnMouseUp in place of the combo's: the position it was given and whether
  /// the combo was asked for an immediate choice by then.
  void ListMouseUp(TObject*, TMouseButton, TShiftState, int, int y) {
    MouseUps.push_back("up y=" + std::to_string(y) + (Combo->GetImmediateSelect() ? " immediate" : ""));
  }

 protected:
  TDataModule* DM = nullptr;
  TMemDataSet* List = nullptr;
  TDataSource* DSList = nullptr;
  TForm* Form = nullptr;
  TQorCustomDBLookupCombo* Combo = nullptr;
  std::vector<std::string> MouseUps;
};

// ---------------------------------------------------------------- construction and geometry

TEST_F(QorLookListTest, TheListTakesItsOwnersFontAndStartsWithoutAHead) {
  auto* combo = new TQorCustomDBLookupCombo(Form);
  combo->GetFont()->SetSize(11);
  combo->GetFont()->SetName("DejaVu Sans Mono");
  auto* list = new TQorPopupDataList(combo);
  EXPECT_EQ(list->GetFont()->GetSize(), 11);
  EXPECT_EQ(list->GetFont()->GetName(), "DejaVu Sans Mono");
  EXPECT_FALSE(list->GetHeadLine());
  EXPECT_EQ(list->GetHeadLineCount(), 0);
  EXPECT_EQ(list->HeadAreaHeight(), 0);
  delete list;
  // The pinned font: a line of 13 pixels at 8 points, of 14 at 9.
  EXPECT_EQ(DataList()->FontLineHeight(), 13);
  DataList()->GetFont()->SetSize(9);
  EXPECT_EQ(DataList()->FontLineHeight(), 14);
}

TEST_F(QorLookListTest, TheHeadAreaComesOnTopOfTheHeightAskedFor) {
  struct Case {
    bool HeadLine;
    int Count;
    int Height;      // asked for
    int Rows;        // rows the list shows
    int WindowHeight;
  };
  // Rows: (height - 2) div 13; the head is added to the height asked for, not to the rows'.
  for (const Case& k : {Case{false, 2, 100, 7, 93}, Case{true, 2, 100, 7, 126}, Case{true, 1, 41, 3, 54},
                        Case{true, 3, 20, 1, 59}}) {
    SCOPED_TRACE(std::to_string(k.HeadLine) + " " + std::to_string(k.Count) + " " + std::to_string(k.Height));
    SetHead(k.HeadLine, k.Count);
    DataList()->SetBounds(5, 6, 150, k.Height);
    EXPECT_EQ(DataList()->GetRowCount(), k.Rows);
    EXPECT_EQ(DataList()->GetHeight(), k.WindowHeight);
    EXPECT_EQ(DataList()->GetLeft(), 5);
    EXPECT_EQ(DataList()->GetTop(), 6);
    EXPECT_EQ(DataList()->HeadAreaHeight(), k.HeadLine ? 13 * k.Count : 0);
  }
}

TEST_F(QorLookListTest, ClicksHitTheRowsWhereTheyAreDrawnBelowTheHead) {
  struct Case {
    bool HeadLine;
    int Count;
    int Y;    // window coordinate of the press and release (the border is 1 pixel)
    int Row;  // the row chosen
    int UpY;  // the vertical position OnMouseUp sees
  };
  for (const Case& k : {Case{false, 2, 1 + 6, 0, 6}, Case{false, 2, 1 + 13 + 6, 1, 19}, Case{true, 2, 26, 0, -1},
                        Case{true, 2, 1 + 26 + 6, 0, 6}, Case{true, 2, 1 + 26 + 2 * 13 + 6, 2, 32},
                        Case{true, 1, 1 + 13 + 13 + 1, 1, 14}}) {
    SCOPED_TRACE(std::to_string(k.HeadLine) + " " + std::to_string(k.Count) + " y " + std::to_string(k.Y));
    SetHead(k.HeadLine, k.Count);
    Combo->SetKeyValue(Variant(5));
    ShowAndDropDown();
    TQorPopupDataList* list = DataList();
    ASSERT_EQ(list->HeadAreaHeight(), k.HeadLine ? 13 * k.Count : 0);
    ASSERT_EQ(list->GetHeight(), 2 + 5 * 13 + list->HeadAreaHeight());  // five records, five rows
    list->SetOnMouseUp(Method<&QorLookListTest::ListMouseUp>(this));
    MouseUps.clear();
    QTest::mousePress(WidgetOf(list), Qt::LeftButton, Qt::NoModifier, QPoint(30, k.Y));
    EXPECT_EQ(Key(list), kRows[static_cast<std::size_t>(k.Row)].Id);
    QTest::mouseRelease(WidgetOf(list), Qt::LeftButton, Qt::NoModifier, QPoint(30, k.Y));
    EXPECT_EQ(MouseUps, std::vector<std::string>{"up y=" + std::to_string(k.UpY)});
    Combo->CloseUp(false);
    Combo->SetImmediateSelect(false);
  }
}

TEST_F(QorLookListTest, ACtrlReleaseAsksTheComboForAnImmediateChoice) {
  SetHead(true, 1);
  ShowAndDropDown();
  TQorPopupDataList* list = DataList();
  list->SetOnMouseUp(Method<&QorLookListTest::ListMouseUp>(this));
  QPoint row1(30, 1 + 13 + 13 + 6);
  QTest::mouseClick(WidgetOf(list), Qt::LeftButton, Qt::NoModifier, row1);
  QTest::mouseClick(WidgetOf(list), Qt::LeftButton, Qt::ControlModifier, row1);
  EXPECT_EQ(MouseUps, (std::vector<std::string>{"up y=19", "up y=19 immediate"}));
  EXPECT_EQ(Key(list), 2);
  Combo->CloseUp(false);
}

// ---------------------------------------------------------------- incremental search

TEST_F(QorLookListTest, TypedKeysSearchTheListFieldWithoutATimeOut) {
  struct Case {
    const char* ListField;  // the combo's list fields; the first is searched
    const char* Keys;
    const char* SearchText;
    int Key;  // the list's key afterwards; -1: Null
  };
  const std::string esc = "\x1b";
  const std::vector<Case> cases = {
      // A text column: the first record in the dataset's order that starts with the text,
      // in any case; a key that matches nothing leaves the text as it was.
      {"Name;Code", "a", "a", 2},
      {"Name;Code", "AB", "AB", 2},
      {"Name;Code", "abl", "abl", 3},
      {"Name;Code", "ablx", "abl", 3},
      {"Name;Code", "abq", "ab", 2},
      {"Name;Code", "z", "z", 5},
      {"Name;Code", "x", "", -1},
      {"Name;Code", "1", "", -1},
      {"Name;Code", "ab\x1b", "", 2},  // Esc empties the text and keeps the choice
      // A numeric column: letters are ignored, digits gather up to eight even when no
      // record has them, a ninth that finds nothing is not added.
      {"Code;Name", "a1b2", "12", 2},
      {"Code;Name", "12", "12", 2},
      {"Code;Name", "7", "7", 1},
      {"Code;Name", "99", "99", -1},
      {"Code;Name", "123456789", "12345678", 2},
      {"Code;Name", "12\x1b", "12", 2},  // Esc is no digit
      // A calculated column is not searched.
      {"Upper;Name", "ab", "", -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.ListField) + " '" + k.Keys + "'");
    Combo->SetListField(k.ListField);
    Combo->SetKeyValue(Variant());
    ShowAndDropDown();
    ASSERT_EQ(DataList()->GetSearchField()->GetFieldName(), std::string(k.ListField).substr(0, std::string(k.ListField).find(';')));
    Type(k.Keys);
    EXPECT_EQ(DataList()->GetSearchText(), k.SearchText);
    EXPECT_EQ(Key(DataList()), k.Key);
    Combo->CloseUp(false);
    EXPECT_EQ(DataList()->GetSearchText(), "");
  }
}

TEST_F(QorLookListTest, TheSearchRefusesAReadOnlyListAndAFullText) {
  Combo->SetListField("Name");
  ShowAndDropDown();
  DataList()->SetReadOnly(true);
  Type("a");
  EXPECT_EQ(DataList()->GetSearchText(), "");
  EXPECT_EQ(Key(DataList()), -1);
  DataList()->SetReadOnly(false);
  // 32 characters are the most a search text holds.
  const std::string full(32, 'a');
  DataList()->SetSearchText(full);
  Type("b");
  EXPECT_EQ(DataList()->GetSearchText(), full);
  Combo->CloseUp(false);
}

TEST_F(QorLookListTest, BackspaceStepsBackToTheShorterTextAndThenToTheCombosKey) {
  Combo->SetListField("Name");
  Combo->SetKeyValue(Variant(5));
  ShowAndDropDown();
  TQorPopupDataList* list = DataList();
  EXPECT_EQ(Key(list), 5);
  Type("abl");
  EXPECT_EQ(Key(list), 3);
  struct Step {
    const char* SearchText;
    int Key;
  };
  for (const Step& s : {Step{"ab", 2}, Step{"a", 2}, Step{"", 5}, Step{"", 5}}) {
    Type("\b");
    EXPECT_EQ(list->GetSearchText(), s.SearchText);
    EXPECT_EQ(Key(list), s.Key);
  }
  Combo->CloseUp(false);
}

TEST_F(QorLookListTest, ANavigationKeyEndsTheSearchAndMovesFromTheFoundRecord) {
  Combo->SetListField("Name");
  ShowAndDropDown();
  TQorPopupDataList* list = DataList();
  Type("ab");
  ASSERT_EQ(Key(list), 2);
  std::uint16_t down = VK_DOWN;
  list->KeyDown(down, {});
  EXPECT_EQ(list->GetSearchText(), "");
  EXPECT_EQ(Key(list), 3);
  // Keys other than navigation keep the text.
  Type("z");
  std::uint16_t f5 = VK_F5;
  list->KeyDown(f5, {});
  EXPECT_EQ(list->GetSearchText(), "z");
  std::uint16_t home = VK_HOME;
  list->KeyDown(home, {});
  EXPECT_EQ(list->GetSearchText(), "");
  EXPECT_EQ(Key(list), 1);
  Combo->CloseUp(false);
}

TEST_F(QorLookListTest, RealKeysOnTheComboSearchItsOpenList) {
  Combo->SetListField("Name;Code");
  ShowAndDropDown();
  TypeText(Combo, "Ac");
  EXPECT_EQ(DataList()->GetSearchText(), "Ac");
  EXPECT_EQ(Key(DataList()), 4);
  TypeKey(Combo, Qt::Key_Backspace);
  EXPECT_EQ(DataList()->GetSearchText(), "A");
  EXPECT_EQ(Key(DataList()), 2);
  Combo->CloseUp(false);
}

TEST_F(QorLookListTest, OnKeyPressSeesTheKeyFirstAndMayChangeIt) {
  Combo->SetListField("Name");
  ShowAndDropDown();
  TTrace trace;
  trace.Consume = {'d'};
  DataList()->SetOnKeyPress(Method<&TTrace::KeyPress>(&trace));
  Type("zd");
  EXPECT_EQ(DataList()->GetSearchText(), "z");
  EXPECT_EQ(trace.Str(), "press " + NameOf(DataList()) + " 122;press " + NameOf(DataList()) + " 100");
  Combo->CloseUp(false);
}

// ---------------------------------------------------------------- painting

TEST_F(QorLookListTest, HeadTextIsBrokenIntoRowsOfWhatFitsAcross) {
  // 9 points: "0" is 8 pixels wide and a row 14 high; a client area 100 wide takes 12.
  Combo->GetFont()->SetSize(9);
  DataList()->GetFont()->SetSize(9);
  SetHead(true, 3);
  Combo->SetHeadText("ABCDEFGHIJKLMNOPQRSTUVWXY");
  BindList("Name;Code", 102, 5);
  ASSERT_EQ(DataList()->GetClientWidth(), 100);
  auto p = PaintList();
  // Each row centred: x = (100 - width) div 2, plus the border.
  TCanvas canvas;
  canvas.SetFont(DataList()->GetFont());
  auto centred = [&](const std::string& s, int row) {
    return std::to_string(1 + (100 - canvas.TextWidth(s)) / 2) + "," + std::to_string(1 + row * 14) + ":" + s;
  };
  std::vector<std::string> texts = p->Texts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], centred("ABCDEFGHIJKL", 0));
  EXPECT_EQ(texts[1], centred("MNOPQRSTUVWX", 1));
  EXPECT_EQ(texts[2], centred("Y", 2));
  EXPECT_EQ(p->BackOf("Y"), ColorToRGB(qor::DefaultHeadColor));
  // One line under the head, on its last pixel row; the rows start below it.
  auto lines = p->Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].R, (TRect{1, 1 + 3 * 14 - 1, 1 + 100, 1 + 3 * 14 - 1}));
  EXPECT_EQ(p->FindText("Delta")->R.Top, 1 + 3 * 14);
}

TEST_F(QorLookListTest, HeadLinesShowTheLastLinesBottomAligned) {
  struct Case {
    std::vector<std::string> Lines;
    int Count;
    std::vector<std::string> Shown;  // "row:text"
    int Underlines;
  };
  for (const Case& k : {Case{{"one", "two", "three", "four", "five"}, 2, {"0:four", "1:five"}, 2},
                        Case{{"only"}, 3, {"2:only"}, 1}, Case{{"a", "b"}, 2, {"0:a", "1:b"}, 2}}) {
    SCOPED_TRACE(k.Lines.size());
    SetHead(true, k.Count);
    Combo->GetHeadLines()->Clear();
    for (const std::string& l : k.Lines) Combo->GetHeadLines()->Add(l);
    BindList("Name;Code", 150, 5);
    auto p = PaintList();
    std::vector<std::string> shown;
    for (const auto& c : p->Calls)
      if (c.Kind == "text" && !c.Text.empty() && c.R.Top < 1 + k.Count * 13)
        shown.push_back(std::to_string((c.R.Top - 1) / 13) + ":" + c.Text);
    EXPECT_EQ(shown, k.Shown);
    int underlines = 0;
    for (const auto& l : p->Lines())
      if (l.R.Top == l.R.Bottom) {
        ++underlines;
        EXPECT_EQ((l.R.Top - 1 + 1) % 13, 0);  // on a row's last pixel row
      }
    EXPECT_EQ(underlines, k.Underlines);
  }
}

TEST_F(QorLookListTest, TitlesTreeMarksAndSeparators) {
  SetHead(true, 1);
  Combo->SetLookupLevelDown("Kids");
  BindList("Name;Code", 200, 5);
  const int client = DataList()->GetClientWidth();
  ASSERT_EQ(client, 198);
  TCanvas canvas;
  canvas.SetFont(DataList()->GetFont());
  const int mark = canvas.TextWidth("+") + 1;
  const int nameWidth = 8 * 7 + 4;
  auto p = PaintList();
  // Titles: the display labels centred over their columns; the first column's title cell
  // takes in the mark cell.
  const auto* nameTitle = p->FindText("Name");
  ASSERT_NE(nameTitle, nullptr);
  EXPECT_EQ(nameTitle->R.Left, 1 + (nameWidth - canvas.TextWidth("Name")) / 2);
  EXPECT_EQ(nameTitle->R.Top, 1);
  const auto* codeTitle = p->FindText("Code no");
  ASSERT_NE(codeTitle, nullptr);
  const int codeLeft = nameWidth + mark + 1;
  EXPECT_EQ(codeTitle->R.Left, 1 + codeLeft + (client - codeLeft - canvas.TextWidth("Code no")) / 2);
  // Marks: "+" one pixel right of the cell's left edge for a count above 0; nothing for 0
  // or Null.
  std::vector<int> markedRows;
  for (const auto& c : p->Calls)
    if (c.Kind == "text" && c.Text == "+") {
      EXPECT_EQ(c.R.Left, 1 + 1);
      markedRows.push_back((c.R.Top - 1 - 13) / 13);
    }
  EXPECT_EQ(markedRows, (std::vector<int>{1, 3}));  // Abbey (3) and Acre (1)
  // The first column starts after the mark cell; the right-aligned number ends 3 pixels
  // short of the list's right edge.
  EXPECT_EQ(p->FindText("Delta")->R.Left, 1 + mark + 2);
  EXPECT_EQ(p->FindText("120")->R.Left, 1 + client - canvas.TextWidth("120") - 3);
  // Separators after the first column: row 0's runs up through the titles.
  std::vector<TRect> separators;
  for (const auto& l : p->Lines())
    if (l.R.Left == l.R.Right) separators.push_back(l.R);
  ASSERT_EQ(separators.size(), 5u);
  EXPECT_EQ(separators[0], (TRect{1 + mark + nameWidth, 1, 1 + mark + nameWidth, 1 + 2 * 13}));
  EXPECT_EQ(separators[1], (TRect{1 + mark + nameWidth, 1 + 2 * 13, 1 + mark + nameWidth, 1 + 3 * 13}));
  for (const auto& l : p->Lines()) EXPECT_EQ(l.Color, ColorToRGB(clBtnFace));  // on a white list
  // On a list of the button face colour they are drawn in the shadow colour.
  DataList()->SetColor(clBtnFace);
  for (const auto& l : PaintList()->Lines()) EXPECT_EQ(l.Color, ColorToRGB(clBtnShadow));
}

TEST_F(QorLookListTest, WithHeadTextOrLinesSeparatorsStayInTheirRows) {
  SetHead(true, 1);
  Combo->SetHeadText("Head");
  BindList("Name;Code", 200, 5);
  auto p = PaintList();
  for (const auto& l : p->Lines()) {
    if (l.R.Left == l.R.Right) {
      EXPECT_GE(l.R.Top, 1 + 13);
    }
  }
  // Without a head at all the rows start at the top.
  SetHead(false, 1);
  BindList("Name;Code", 200, 5);
  EXPECT_EQ(PaintList()->FindText("Delta")->R.Top, 1);
}

TEST_F(QorLookListTest, HighlightDisabledTextAndTheRowFontEvent) {
  SetHead(false, 1);
  BindList("Name;Code", 200, 5);
  DataList()->SetKeyValue(Variant(2));
  auto p = PaintList();
  EXPECT_EQ(p->FindText("Abbey")->Color, ColorToRGB(clHighlightText));
  EXPECT_EQ(p->BackOf("Abbey"), ColorToRGB(clHighlight));
  EXPECT_EQ(p->FindText("Delta")->Color, ColorToRGB(clWindowText));
  EXPECT_EQ(p->BackOf("Delta"), ColorToRGB(clWindow));
  // The focus frame around the highlighted row (the list is a drop-down list).
  int focus = 0;
  for (const auto& c : p->Calls)
    if (c.Kind == "focus") {
      ++focus;
      EXPECT_EQ(c.R, (TRect{1, 1 + 13, 1 + DataList()->GetClientWidth(), 1 + 2 * 13}));
    }
  EXPECT_EQ(focus, 1);
  // A key of another type compares as unequal instead of failing.
  DataList()->SetKeyValue(Variant("Abbey"));
  EXPECT_EQ(PaintList()->FindText("Abbey")->Color, ColorToRGB(clWindowText));
  DataList()->SetKeyValue(Variant(2));

  // Disabled: grey text except in the highlighted row.
  DataList()->SetEnabled(false);
  p = PaintList();
  EXPECT_EQ(p->FindText("Delta")->Color, ColorToRGB(clGrayText));
  EXPECT_EQ(p->FindText("Abbey")->Color, ColorToRGB(clHighlightText));
  DataList()->SetEnabled(true);

  // The font event, once per record row, with the list and the key field; what it sets
  // holds for the rest of that row.
  std::vector<std::string> calls;
  Combo->SetOnSetFont([&](TObject* sender, TField* field, TFont* font) {
    calls.push_back(NameOf(sender) + " " + field->GetFieldName() + " " + field->GetAsString());
    if (field->GetAsInteger() == 4) font->SetColor(clRed);
  });
  p = PaintList();
  EXPECT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[3], NameOf(DataList()) + " Id 4");
  EXPECT_EQ(p->FindText("Acre")->Color, ColorToRGB(clRed));
  EXPECT_EQ(p->FindText("120")->Color, ColorToRGB(clRed));
  EXPECT_EQ(p->FindText("Zulu")->Color, ColorToRGB(clWindowText));
}

TEST_F(QorLookListTest, TheDroppedDownListLooksRight) {
  Form->SetBounds(100, 60, 300, 200);
  SetHead(true, 1);
  Combo->SetLookupLevelDown("Kids");
  Combo->SetKeyValue(Variant(4));
  ShowAndDropDown();
  TQorPopupDataList* list = DataList();
  QImage image = Grab(list);
  image.save(QString::fromUtf8(QOR_BINARY_DIR "/qor-lookup-list.png"));
  ASSERT_EQ(image.height(), list->GetHeight());
  auto rgb = [](TColor c) {
    TColor v = ColorToRGB(c);
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
  };
  // The head in the head colour (left of the centred title), the highlighted row of Acre.
  EXPECT_EQ(image.pixelColor(4, 1 + 2), rgb(qor::DefaultHeadColor));
  EXPECT_EQ(image.pixelColor(50, 1 + 13 + 3 * 13 + 6), rgb(clHighlight));
  EXPECT_EQ(image.pixelColor(50, 1 + 13 + 0 * 13 + 6), rgb(clWindow));
  // Ink of the "+" in the mark cell of Abbey's row, none in Delta's.
  auto inked = [&](int row) {
    for (int y = 1 + 13 + row * 13; y < 1 + 13 + (row + 1) * 13; ++y)
      for (int x = 1; x < 1 + 8; ++x)
        if (image.pixelColor(x, y) != rgb(clWindow) && image.pixelColor(x, y) != rgb(clHighlight)) return true;
    return false;
  };
  EXPECT_TRUE(inked(1));
  EXPECT_FALSE(inked(0));
  Combo->CloseUp(false);
}

// ---------------------------------------------------------------- accessibility

TEST_F(QorLookListTest, AssistiveTechnologyReadsTheFaceColumnsAndTheRows) {
  Combo->SetKeyValue(Variant(4));
  Form->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form)));
  QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(WidgetOf(Combo));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->role(), QAccessible::ComboBox);
  // A free combo is named after its search column; its value is the face's columns.
  EXPECT_EQ(combo->text(QAccessible::Name).toStdString(), "Name");
  EXPECT_EQ(combo->text(QAccessible::Value).toStdString(), "Acre, 120");
  Combo->SetKeyValue(Variant(99));  // a key the list does not hold is read as it is
  EXPECT_EQ(combo->text(QAccessible::Value).toStdString(), "99");
  Combo->SetKeyValue(Variant());
  EXPECT_EQ(combo->text(QAccessible::Value).toStdString(), "");
  // Reading the face leaves the list dataset where it was.
  Combo->SetKeyValue(Variant(1));
  List->SetRecNo(3);
  EXPECT_EQ(combo->text(QAccessible::Value).toStdString(), "Delta, 7");
  EXPECT_EQ(List->GetRecNo(), 3);

  SetHead(true, 1);
  ShowAndDropDown();
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(WidgetOf(DataList()));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::List);
  EXPECT_EQ(list->text(QAccessible::Name).toStdString(), "Name");
  std::vector<std::string> rows;
  for (int i = 0; i < list->childCount(); ++i)
    rows.push_back(list->child(i)->text(QAccessible::Name).toStdString() + (list->child(i)->state().selected ? "*" : ""));
  EXPECT_EQ(rows, (std::vector<std::string>{"Delta, 7*", "Abbey, 12", "ablaut, 31", "Acre, 120", "Zulu, 5"}));
  // While the open list is searched, the face holds the search text.
  Type("ab");
  EXPECT_EQ(combo->text(QAccessible::Value).toStdString(), "ab");
  EXPECT_TRUE(list->child(1)->state().selected);
  Combo->CloseUp(false);
}

}  // namespace
