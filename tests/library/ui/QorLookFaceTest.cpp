// The lookup combo's face, keys and mouse on the demonstration's data: the columns of the
// face with their texts and colours (recorded canvas calls), the search column mark, the
// search text in blue, a missing key in red unless foValueNotInLookup; Up/Down, Alt+arrows,
// Ctrl+Z, Alt+F1 on the keyboard; clicks that focus before they open; and a screenshot of
// closed combos.
#include <QImage>
#include <QTest>

#include <vector>

#include "framework/ui/Graphics.h"
#include "framework/ui/WidgetSet.h"
#include "tests/library/ui/ComboFixture.h"

using namespace fw;
using namespace uitest;
using combotest::DemoComboTest;
using combotest::TTracedCombo;

namespace {

/// A painter that writes down texts and lines in client coordinates of the painted
/// control (its translations applied back), with their colours.
class TRecordingPainter : public TPainterBackend {
 public:
  struct TText {
    int X, Y;
    std::string Text;
    TColor Color;
  };
  struct TLine {
    TPoint A, B;
    TColor Color;
  };
  std::vector<TText> Texts;
  std::vector<TLine> Lines;
  int FocusRects = 0;
  struct TFill {
    TRect R;
    TColor Color;
  };
  std::vector<TFill> Fills;

  void FillRect(const TRect& r, TColor rgb) override {
    Fills.push_back({{r.Left + FOffset.X - FBase.X, r.Top + FOffset.Y - FBase.Y, r.Right + FOffset.X - FBase.X,
                      r.Bottom + FOffset.Y - FBase.Y},
                     rgb});
  }
  void Line(TPoint a, TPoint b, TColor rgb, int, TPenStyle) override {
    Lines.push_back({{a.X + FOffset.X - FBase.X, a.Y + FOffset.Y - FBase.Y},
                     {b.X + FOffset.X - FBase.X, b.Y + FOffset.Y - FBase.Y},
                     rgb});
  }
  void Polygon(const std::vector<TPoint>&, TColor, int, TColor) override {}
  void Text(int x, int y, const std::string& text, const TFontData& font, const TRect*) override {
    Texts.push_back({x + FOffset.X - FBase.X, y + FOffset.Y - FBase.Y, text, font.Color});
  }
  void FocusRect(const TRect&) override { ++FocusRects; }
  void Image(const TRect&, const TNativeImage&) override {}
  void Save() override { FStack.push_back(FOffset); }
  void Restore() override {
    FOffset = FStack.back();
    FStack.pop_back();
  }
  void Translate(int dx, int dy) override {
    FOffset.X += dx;
    FOffset.Y += dy;
  }
  void IntersectClip(const TRect&) override {}
  /// The client area starts there (the control's border).
  void SetBase(TPoint base) { FBase = base; }

  /// The texts drawn at or right of x = `from` (the face's columns skip the button).
  std::string TextsStr() const {
    std::string s;
    for (const TText& t : Texts) s += (s.empty() ? "" : ";") + t.Text + "@" + std::to_string(t.X) + ":" + ColorName(t.Color);
    return s;
  }
  static std::string ColorName(TColor c) {
    if (c == ColorToRGB(clWindowText)) return "text";
    if (c == ColorToRGB(clRed)) return "red";
    if (c == ColorToRGB(clBlue)) return "blue";
    if (c == ColorToRGB(clHighlightText)) return "hltext";
    if (c == ColorToRGB(clGrayText)) return "gray";
    return std::to_string(c);
  }

 private:
  TPoint FOffset, FBase;
  std::vector<TPoint> FStack;
};

class ComboFaceTest : public DemoComboTest {
 protected:
  /// A combo without data field over the languages, columns Id and Name.
  TTracedCombo* LangCombo(const char* name = "Lang") {
    auto* c = new TTracedCombo(Form, Trace);
    c->SetName(name);
    c->SetBounds(10, 60, 200, 21);
    c->SetParent(Form);
    c->SetKeyField("Id");
    c->SetListField("Id;Name");
    c->SetListSource(DM->ComponentAs<TDataSource>("DSQLang"));
    return c;
  }
  /// The combo's window painted on a recorder.
  static TRecordingPainter Record(qor::TQorCustomDBLookupCombo* c) {
    TRecordingPainter p;
    p.SetBase({2, 2});  // the sunken border
    c->PaintHandler(p);
    return p;
  }
  static std::string MarkLines(const TRecordingPainter& p, int y) {
    std::string s;
    for (const auto& l : p.Lines)
      if (l.A.Y == y && l.B.Y == y) s += (s.empty() ? "" : ";") + std::to_string(l.A.X) + "-" + std::to_string(l.B.X);
    return s;
  }
};

TEST_F(ComboFaceTest, ColumnsShowTheRecordOrTheMissingKey) {
  auto* c = LangCombo();
  // Id from 1: 5 characters of 7 pixels + 4, right-aligned (3 pixels from the separator
  // at 40); Name from 41, 2 pixels in. Empty texts draw no text.
  struct Case {
    int Key;
    bool NotInLookup;
    const char* Texts;
  } cases[] = {
      {7, false, "7@30:text;Português@43:text"},
      {99, false, "99@23:red"},
      {99, true, "99@23:text"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Texts);
    c->SetOptions(k.NotInLookup ? qor::TQorLookFieldOptions{qor::foValueNotInLookup} : qor::TQorLookFieldOptions{});
    c->SetKeyValue(Variant(k.Key));
    TRecordingPainter p = Record(c);
    EXPECT_EQ(p.TextsStr(), k.Texts);
    EXPECT_EQ(p.FocusRects, 0);
  }
  // OnSetFont sees the list key field and the canvas font before anything is drawn.
  c->SetOptions({});
  c->SetKeyValue(Variant(7));
  std::string seen;
  c->SetOnSetFont([&](TObject* sender, TField* field, TFont* font) {
    seen = NameOf(sender) + " " + field->GetFieldName();
    font->SetColor(clGreen);
  });
  TRecordingPainter green = Record(c);
  EXPECT_EQ(seen, "Lang Id");
  EXPECT_EQ(green.TextsStr(), "7@30:" + std::to_string(ColorToRGB(clGreen)) + ";Português@43:" +
                                  std::to_string(ColorToRGB(clGreen)));
  c->SetOnSetFont(nullptr);
  // The list dataset closed: the base's face (one text, no columns).
  DataSet("QLang")->Close();
  TRecordingPainter base = Record(c);
  EXPECT_EQ(base.TextsStr(), "");
  for (const auto& l : base.Lines) EXPECT_NE(l.A.X, 40) << "no column separator";
}

TEST_F(ComboFaceTest, LookFieldColumnsAndTheSearchColumnMark) {
  GoToPerson(1);  // Deutsch (3)
  auto* c = BoundCombo("LangName");
  ShowForm(c);
  const int ch = c->GetClientHeight();
  TRecordingPainter p = Record(c);
  // The lookup field's values, each fitted to its column's width.
  EXPECT_EQ(p.TextsStr(), "    3@16:hltext;Deutsch             @43:hltext");
  EXPECT_EQ(p.FocusRects, 1);
  EXPECT_EQ(MarkLines(p, ch - 3), "42-54");  // the search column is the field's Name
  TypeKey(c, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(c->ActualListFieldIndex(), 0);
  EXPECT_EQ(MarkLines(Record(c), ch - 3), "2-14");
  TypeKey(c, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(c->ActualListFieldIndex(), 0);
  TypeKey(c, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(c->ActualListFieldIndex(), 1);
  // Ctrl+Z in the open list: closed without choosing, column changed, opened again.
  c->DropDown();
  Trace.Clear();
  TypeKey(c, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Trace.Str(), "CloseUp cancel;shown");
  EXPECT_EQ(c->ActualListFieldIndex(), 0);
  EXPECT_EQ(PersonInt("Lang"), 3);
}

TEST_F(ComboFaceTest, SearchTextIsPaintedInBlueInTheSearchColumn) {
  GoToPerson(1);
  auto* c = BoundCombo("LangName");
  ShowForm(c);
  c->DropDown();
  TypeKey(c, Qt::Key_P);
  ASSERT_EQ(c->GetQorDataList()->GetSearchText(), "p");
  EXPECT_EQ(Record(c).TextsStr(), "p@43:blue");
  TypeKey(c, Qt::Key_Escape);
  EXPECT_EQ(c->GetQorDataList()->GetSearchText(), "");
  EXPECT_EQ(Record(c).TextsStr(), "    3@16:hltext;Deutsch             @43:hltext");
}

TEST_F(ComboFaceTest, UpDownOnTheClosedComboAndAltArrows) {
  GoToPerson(1);
  qor::TQorLookField* lang = LookField("TbPeopleLangName");
  auto* c = BoundCombo("LangName");
  ShowForm(c);
  TypeKey(c, Qt::Key_Down);
  EXPECT_EQ(PersonInt("Lang"), 4);
  TypeKey(c, Qt::Key_Up);
  EXPECT_EQ(PersonInt("Lang"), 3);
  lang->SetOptions({qor::foEditWindow});
  TypeKey(c, Qt::Key_Down);
  EXPECT_EQ(PersonInt("Lang"), 3);
  EXPECT_FALSE(c->GetListVisible());
  // Alt+Down opens; Down moves the highlight; Alt+Up chooses it.
  TypeKey(c, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(c->GetListVisible());
  TypeKey(c, Qt::Key_Down);
  EXPECT_EQ(PersonInt("Lang"), 3);
  TypeKey(c, Qt::Key_Up, Qt::AltModifier);
  EXPECT_FALSE(c->GetListVisible());
  EXPECT_EQ(PersonInt("Lang"), 4);
  EXPECT_EQ(Trace.Str(), "shown;CloseUp accept");
  // An Alt+Up that closed the list is no Enter: the focus stays.
  ProcessEvents();
  EXPECT_TRUE(c->Focused());
}

TEST_F(ComboFaceTest, AltF1AndAltClickCallTheEditForm) {
  GoToPerson(1);
  auto* c = BoundCombo("LangName");
  ShowForm(c);
  int calls = 0;
  c->SetOnEditData([&](TObject*, qor::TTypeShow, qor::TFieldReturn*) { ++calls; });
  LookField("TbPeopleLangName")->SetOnEditData(nullptr);
  TypeKey(c, Qt::Key_F1, Qt::AltModifier);
  EXPECT_EQ(calls, 1);
  ClickAt(c, Qt::LeftButton, QPoint(20, 10), Qt::AltModifier);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(c->GetListVisible());
  EXPECT_EQ(Trace.Str(), "");
}

TEST_F(ComboFaceTest, AClickFocusesFirstThenOpensThenCloses) {
  GoToPerson(1);
  auto* c = BoundCombo("LangName");
  ShowForm(Edit);
  ClickAt(c, Qt::LeftButton, QPoint(20, 10));
  EXPECT_TRUE(c->Focused());
  EXPECT_FALSE(c->GetListVisible());
  ClickAt(c, Qt::LeftButton, QPoint(20, 10));
  EXPECT_TRUE(c->GetListVisible());
  ClickAt(c, Qt::LeftButton, QPoint(20, 10));
  EXPECT_FALSE(c->GetListVisible());
  EXPECT_EQ(Trace.Str(), "shown;CloseUp cancel");
  // On the button, the first click opens at once.
  Edit->SetFocus();
  Trace.Clear();
  ClickAt(c, Qt::LeftButton, QPoint(c->GetWidth() - 8, 10));
  EXPECT_TRUE(c->GetListVisible());
  EXPECT_EQ(Trace.Str(), "shown");
  QTest::mouseRelease(WidgetOf(c), Qt::LeftButton, Qt::NoModifier, QPoint(c->GetWidth() - 8, 10));
  // Released over the head area or outside: closed without choosing; inside: chosen.
  TMouseEvent up = c->GetDataList()->GetOnMouseUp();
  up(c->GetDataList(), mbLeft, {}, 5, -3);
  EXPECT_FALSE(c->GetListVisible());
  c->DropDown();
  up(c->GetDataList(), mbRight, {}, 5, 5);
  EXPECT_TRUE(c->GetListVisible());
  up(c->GetDataList(), mbLeft, {}, 5, 5);
  EXPECT_EQ(Trace.Str(), "shown;CloseUp cancel;shown;CloseUp accept");
  // A modal action started elsewhere closes the list; one of the combo's own does not.
  c->DropDown();
  c->CMCancelMode(c);
  EXPECT_TRUE(c->GetListVisible());
  c->CMCancelMode(Edit);
  EXPECT_FALSE(c->GetListVisible());
  EXPECT_EQ(PersonInt("Lang"), 3);
}

TEST_F(ComboFaceTest, ScreenshotOfClosedCombos) {
  GoToPerson(1);
  Form->SetBounds(100, 60, 460, 150);
  auto* c = BoundCombo("CountryName1", 300);
  auto* missing = LangCombo();
  missing->SetKeyValue(Variant(99));
  auto* lang = LangCombo("Lang2");
  lang->SetTop(95);
  lang->SetKeyValue(Variant(2));
  ShowForm(c);
  QImage image = Grab(Form);
  ASSERT_TRUE(image.save(QString::fromUtf8(QOR_BINARY_DIR "/qor-combo-closed.png")));
  // The missing key is red: a red pixel inside the Id column of the second combo.
  bool red = false;
  for (int y = 60 + 2; y < 60 + 19 && !red; ++y)
    for (int x = 10 + 2; x < 10 + 40 && !red; ++x) {
      QColor p = image.pixelColor(x, y);
      red = p.red() > 150 && p.green() < 100 && p.blue() < 100;
    }
  EXPECT_TRUE(red);
}

}  // namespace

namespace {

TEST_F(ComboFaceTest, TheFacesFirstPixelColumnFollowsTheFocus) {
  GoToPerson(1);
  auto* c = BoundCombo("LangName");
  ShowForm(c);
  QImage focused = Grab(c);
  Edit->SetFocus();
  ProcessEvents();
  QImage left = Grab(c);
  // Inside the 2-pixel border: the face's first column and the first text column.
  EXPECT_EQ(left.pixelColor(2, 10), left.pixelColor(4, 10));
  EXPECT_EQ(left.pixelColor(2, 10), QColor(Qt::white));
  EXPECT_NE(focused.pixelColor(4, 10), QColor(Qt::white));
}

}  // namespace

namespace {

TEST_F(ComboFaceTest, ColumnsThatDoNotFitStopAtTheClientWidthButTheButtonIsDrawn) {
  auto* c = LangCombo();
  c->SetListField("Id;Name;Font");
  c->SetWidth(80);
  c->SetKeyValue(Variant(1));
  TRecordingPainter p = Record(c);
  // Id (1..40), its separator, then Name from 41: wider than the client, the last column
  // (Font) is not reached.
  EXPECT_EQ(p.TextsStr(), "1@30:text;English@43:text");
  // The button's arrow, in the button text colour, right of the columns.
  int arrow = 0;
  for (const auto& f : p.Fills)
    if (f.Color == ColorToRGB(clBtnText) && f.R.Left >= c->GetClientWidth() - c->GetButtonWidth()) ++arrow;
  EXPECT_GT(arrow, 0);
}

}  // namespace
