// The widget set on Qt 6: one bridge widget per window control turns Qt's events into the
// controls' key, mouse, paint and close calls (inside RunGuarded, so that no exception
// unwinds through Qt); QPainter draws for the canvas, QImage holds bitmaps, QMenu shows
// pop-up menus, QMessageBox and QFileDialog the message service's boxes. Assistive
// technology reads each bridge widget through an accessible interface that asks its control.
#include "framework/ui/qt/QtWidgetSet.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "framework/core/Consts.h"
#include "framework/core/Dialogs.h"
#include "framework/core/Exceptions.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Forms.h"
#include "framework/ui/Menus.h"
#include "framework/ui/UiDialogs.h"
#include "framework/ui/WidgetSet.h"

namespace fw::qt {

namespace {

// Text crosses between the framework and Qt as UTF-8; a framework colour keeps only its red, green
// and blue parts; a rectangle's edges become position and size, so Rect(10, 20, 30, 50) gives
// QRect(10, 20, 20, 30).
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }
QColor C(TColor rgb) { return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)); }
QRect R(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// A negative height is used as the pixel size as it stands; a positive one is scaled by 0.86 and
// rounded (15 gives 13). The size is never below 1 pixel, so a height of 0 gives 1.
QFont MakeFont(const TFontData& f) {
  QFont font(Q(f.Name));
  int px = f.Height < 0 ? -f.Height : static_cast<int>(std::lround(f.Height * 0.86));
  font.setPixelSize(std::max(1, px));
  font.setBold(f.Style.Contains(fsBold));
  font.setItalic(f.Style.Contains(fsItalic));
  font.setUnderline(f.Style.Contains(fsUnderline));
  font.setStrikeOut(f.Style.Contains(fsStrikeOut));
  return font;
}

// Meta and keypad modifiers are ignored. Key events leave `buttons` at its default, so their state
// holds no mouse flags.
TShiftState Shift(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton) {
  TShiftState s;
  if (mods & Qt::ShiftModifier) s.Include(ssShift);
  if (mods & Qt::ControlModifier) s.Include(ssCtrl);
  if (mods & Qt::AltModifier) s.Include(ssAlt);
  if (buttons & Qt::LeftButton) s.Include(ssLeft);
  if (buttons & Qt::RightButton) s.Include(ssRight);
  if (buttons & Qt::MiddleButton) s.Include(ssMiddle);
  return s;
}

/// The virtual key of a Qt key event (0 for keys without one).
std::uint16_t VirtualKey(const QKeyEvent* e) {
  // The keypad modifier is tested first, so numeric-pad digits and operators get the numeric-pad
  // codes. Keypad keys without one, such as Enter, fall through to the main mapping.
  int k = e->key();
  bool keypad = e->modifiers() & Qt::KeypadModifier;
  if (keypad) {
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<std::uint16_t>(VK_NUMPAD0 + (k - Qt::Key_0));
    switch (k) {
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Slash: return VK_DIVIDE;
      case Qt::Key_Period:
      case Qt::Key_Comma: return VK_DECIMAL;
      default: break;
    }
  }
  // Qt's codes for A-Z and 0-9 equal the character codes, so they pass through unchanged.
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<std::uint16_t>(k);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<std::uint16_t>(k);
  // The offset from VK_F1 also maps F13 and above, to codes just past VK_F12: F13 gives 0x7C.
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<std::uint16_t>(VK_F1 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Minus: return 0xBD;
    case Qt::Key_Period: return 0xBE;
    case Qt::Key_Slash: return 0xBF;
    default: return 0;
  }
}

// Several framework cursors share one Qt shape; crDefault, crArrow and any number not listed get
// the arrow.
Qt::CursorShape CursorShape(TCursor c) {
  switch (c) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait: return Qt::WaitCursor;
    case crNo:
    case crNoDrop: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

/// The event that carries a posted message to its window.
class TPostedEvent : public QEvent {
 public:
  // The message is copied into the event, so the caller's TMessage need not outlive the post.
  explicit TPostedEvent(const TMessage& m) : QEvent(Type()), Message(m) {}
  static QEvent::Type Type() {
    // Registered with Qt once, on the first call; every later call returns the same type, which
    // the bridge widget compares against.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  TMessage Message;
};

// ------------------------------------------------------------------ painting

class TQtPainter : public TPainterBackend {
 public:
  // Borrows a QPainter owned elsewhere, which must stay open for as long as this object draws.
  explicit TQtPainter(QPainter& p) : FP(p) {}

  // Empty rectangles are skipped.
  void FillRect(const TRect& r, TColor rgb) override {
    if (!r.IsEmpty()) FP.fillRect(R(r), C(rgb));
  }

  void Line(TPoint a, TPoint b, TColor rgb, int width, TPenStyle style) override {
    width = std::max(1, width);
    if (style == psSolid || style == psInsideFrame) {
      // Straight lines as rectangles: exactly the pixels from `a` up to `b`, without `b`.
      if (a.Y == b.Y && a.X != b.X) {
        // Covers the pixels from `a` up to, but not including, `b` in either direction: (2,5) to
        // (6,5) gives x 2..5, and (6,5) to (2,5) gives x 3..6. A width of 3 is centred with offset
        // (3 - 1) / 2 = 1, covering rows y-1 to y+1. When `a` equals `b`, the line falls through
        // to the pen path.
        int l = std::min(a.X, b.X + 1), r = std::max(a.X + 1, b.X);
        FP.fillRect(QRect(l, a.Y - (width - 1) / 2, r - l, width), C(rgb));
        return;
      }
      if (a.X == b.X && a.Y != b.Y) {
        int t = std::min(a.Y, b.Y + 1), bt = std::max(a.Y + 1, b.Y);
        FP.fillRect(QRect(a.X - (width - 1) / 2, t, width, bt - t), C(rgb));
        return;
      }
    }
    // Any style not listed here draws solid.
    Qt::PenStyle ps = Qt::SolidLine;
    switch (style) {
      case psDash: ps = Qt::DashLine; break;
      case psDot: ps = Qt::DotLine; break;
      case psDashDot: ps = Qt::DashDotLine; break;
      case psDashDotDot: ps = Qt::DashDotDotLine; break;
      default: break;
    }
    // Save and restore keep this pen from leaking into later drawing.
    FP.save();
    FP.setPen(QPen(C(rgb), width, ps, Qt::FlatCap));
    FP.drawLine(a.X, a.Y, b.X, b.Y);
    FP.restore();
  }

  void Polygon(const std::vector<TPoint>& points, TColor pen, int penWidth, TColor fill) override {
    QPolygon poly;
    for (const TPoint& p : points) poly << QPoint(p.X, p.Y);
    FP.save();
    // clNone as pen or fill means no outline or no fill.
    FP.setPen(pen == clNone ? QPen(Qt::NoPen) : QPen(C(pen), std::max(1, penWidth)));
    FP.setBrush(fill == clNone ? QBrush(Qt::NoBrush) : QBrush(C(fill)));
    FP.drawPolygon(poly);
    FP.restore();
  }

  // `y` is the top of the text; drawText takes the baseline, hence the ascent added below. The
  // clip is intersected with the current one and dropped again by the restore.
  void Text(int x, int y, const std::string& text, const TFontData& font, const TRect* clip) override {
    FP.save();
    if (clip) FP.setClipRect(R(*clip), Qt::IntersectClip);
    QFont f = MakeFont(font);
    FP.setFont(f);
    FP.setPen(C(font.Color));
    QFontMetrics fm(f);
    FP.drawText(x, y + fm.ascent(), Q(text));
    FP.restore();
  }

  // Toggles every other pixel with XOR, so drawing the same rectangle twice restores what was
  // under it. The bottom row and right column are offset by the parity of their distance, which
  // keeps all dots on one checkerboard.
  void FocusRect(const TRect& r) override {
    FP.save();
    FP.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QColor white(255, 255, 255);
    for (int x = r.Left; x < r.Right; x += 2) {
      FP.fillRect(QRect(x, r.Top, 1, 1), white);
      if (r.Bottom - 1 > r.Top) FP.fillRect(QRect(x + ((r.Bottom - 1 - r.Top) & 1), r.Bottom - 1, 1, 1), white);
    }
    // Columns start two rows down and stop above the bottom row, so no pixel is toggled twice and
    // cancelled; the size guards stop a one-pixel-high or one-pixel-wide rectangle from toggling
    // the same line twice.
    for (int y = r.Top + 2; y < r.Bottom - 1; y += 2) {
      FP.fillRect(QRect(r.Left, y, 1, 1), white);
      if (r.Right - 1 > r.Left) FP.fillRect(QRect(r.Right - 1, y + ((r.Right - 1 - r.Left) & 1), 1, 1), white);
    }
    FP.restore();
  }

  void Image(const TRect& r, const TNativeImage& image) override;

  // These forward to QPainter's own state stack, so every Save needs a matching Restore.
  void Save() override { FP.save(); }
  void Restore() override { FP.restore(); }
  void Translate(int dx, int dy) override { FP.translate(dx, dy); }
  void IntersectClip(const TRect& r) override { FP.setClipRect(R(r), Qt::IntersectClip); }

 protected:
  QPainter& FP;
};

class TQtImage : public TNativeImage {
 public:
  // Negative sizes clamp to 0, and new images start white.
  TQtImage(int w, int h) : FImage(std::max(0, w), std::max(0, h), QImage::Format_RGB32) { FImage.fill(Qt::white); }
  explicit TQtImage(QImage image) : FImage(std::move(image)) {
    // Images that are not 32-bit RGB or ARGB are converted to ARGB32, so pixel reads and drawing
    // always see one of those two formats.
    if (FImage.format() != QImage::Format_RGB32 && FImage.format() != QImage::Format_ARGB32)
      FImage = FImage.convertToFormat(QImage::Format_ARGB32);
  }
  int Width() const override { return FImage.width(); }
  int Height() const override { return FImage.height(); }
  // Keeps the old content at the top-left corner: a larger size adds white to the right and below,
  // and a smaller one crops.
  void SetSize(int w, int h) override {
    QImage next(std::max(0, w), std::max(0, h), QImage::Format_RGB32);
    next.fill(Qt::white);
    if (!FImage.isNull()) {
      QPainter p(&next);
      p.drawImage(0, 0, FImage);
    }
    FImage = next;
  }
  TColor Pixel(int x, int y) const override {
    // Out-of-range pixels read as clNone; alpha is dropped from the result.
    if (x < 0 || y < 0 || x >= FImage.width() || y >= FImage.height()) return clNone;
    QRgb c = FImage.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
  }
  std::unique_ptr<TNativeImage> Clone() const override { return std::make_unique<TQtImage>(FImage.copy()); }
  std::unique_ptr<TPainterBackend> BeginPaint() override;
  // The image is replaced only after a successful load; a failed load throws and leaves the old
  // one unchanged.
  void LoadFromFile(const std::string& fileName) override {
    QImage image;
    if (!image.load(Q(fileName))) throw EInvalidGraphic(Format(SInvalidImage, {fileName}));
    *this = TQtImage(image);
  }
  void LoadFromData(const std::string& data) override {
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(data.data()), static_cast<int>(data.size())))
      throw EInvalidGraphic(Format(SInvalidImage, {std::string("(data)")}));
    *this = TQtImage(image);
  }
  void SaveToFile(const std::string& fileName) const override {
    if (!FImage.save(Q(fileName))) throw EInvalidGraphic(Format(SCannotSaveImage, {fileName}));
  }
  // `format` is passed to Qt as the format name, and an unknown name throws. The buffer's scope
  // ends before `out` is read.
  std::string SaveToData(const std::string& format) const override {
    QByteArray out;
    {
      QBuffer buffer(&out);
      buffer.open(QIODevice::WriteOnly);
      if (!FImage.save(&buffer, format.c_str())) throw EInvalidGraphic(Format(SCannotSaveImage, {format}));
    }
    return std::string(out.constData(), static_cast<std::size_t>(out.size()));
  }
  // The painter and the clipboard reach the QImage through these accessors after a static_cast, so
  // every TNativeImage handed to this widget set must be a TQtImage.
  QImage& Image() { return FImage; }
  const QImage& Image() const { return FImage; }

 private:
  QImage FImage;
};

/// A painter on an image, which can also read and set pixels.
class TQtImagePainter : public TQtPainter {
 public:
  // The base class keeps a reference to FOwn, which is then constructed as a painter on the image;
  // that painter stays open for the whole life of this object.
  explicit TQtImagePainter(QImage& image) : TQtPainter(FOwn), FImage(image), FOwn(&image) {}
  TColor Pixel(int x, int y) const override {
    // Maps the point through the current transform, so reads follow Translate in the same way that
    // drawing does.
    QPoint p = FP.transform().map(QPoint(x, y));
    if (p.x() < 0 || p.y() < 0 || p.x() >= FImage.width() || p.y() >= FImage.height()) return clNone;
    QRgb c = FImage.pixel(p);
    return RGB(qRed(c), qGreen(c), qBlue(c));
  }
  // A 1x1 fill, so the transform and clip apply to it as they do to other drawing.
  void SetPixel(int x, int y, TColor rgb) override { FP.fillRect(QRect(x, y, 1, 1), C(rgb)); }

 private:
  QImage& FImage;
  QPainter FOwn;
};

void TQtPainter::Image(const TRect& r, const TNativeImage& image) {
  // The image is scaled to fill `r`.
  const auto& qi = static_cast<const TQtImage&>(image).Image();
  FP.drawImage(R(r), qi);
}

std::unique_ptr<TPainterBackend> TQtImage::BeginPaint() { return std::make_unique<TQtImagePainter>(FImage); }

// ------------------------------------------------------------------ the bridge widget

bool gNativeActivation = false;

// Opaque painting means Qt does not clear the background before a paint; mouse tracking delivers
// moves even when no button is held; NoFocus leaves keyboard focus to the framework's controls.
class TBridgeWidget : public QWidget {
 public:
  TBridgeWidget(TWinControl* control, QWidget* parent, Qt::WindowFlags flags)
      : QWidget(parent, flags), FControl(control) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
  }
  // When Qt destroys the widget on its own (for example with its parent), the control still
  // attached hears of it; a detached widget reports nothing.
  ~TBridgeWidget() override {
    if (FControl) HandleNativeDestroyed(FControl);
  }
  void Detach() { FControl = nullptr; }
  /// The control of the widget; null once it gave the widget up.
  TWinControl* Control() const { return FControl; }
  // True while event() is running on this widget; DestroyWindow reads it to choose a deferred
  // delete.
  bool InEvent() const { return FDepth > 0; }
  // Set while the framework itself places the widget, so the resulting Move and Resize events are
  // not reported back to the control.
  bool SettingBounds = false;

 protected:
  bool event(QEvent* e) override {
    // A detached widget (its control gave it up) only waits for its deferred delete,
    // which frees it inside this call: nothing of it may be touched afterwards.
    TWinControl* c = FControl;
    if (!c) return QWidget::event(e);
    // The guard object decrements the depth on every exit from this function, including an
    // exception.
    ++FDepth;
    struct TDepth {
      int& D;
      ~TDepth() { --D; }
    } depth{FDepth};
    switch (e->type()) {
      case QEvent::ShortcutOverride:
        e->accept();  // shortcuts are the controls' business: every key comes as a key press
        return true;
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        std::uint16_t vk = VirtualKey(k);
        TShiftState shift = Shift(k->modifiers());
        // Qt reports Shift+Tab as its own key; VirtualKey maps it to VK_TAB, and the flag added
        // here lets controls see Shift+Tab.
        if (k->key() == Qt::Key_Backtab) shift.Include(ssShift);
        std::string text = S(k->text());
        bool down = e->type() == QEvent::KeyPress;
        RunGuarded(c, [&] { HandleNativeKey(c, down, vk, shift, text); });
        return true;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        TNativeMouse kind = e->type() == QEvent::MouseButtonPress     ? TNativeMouse::Down
                            : e->type() == QEvent::MouseButtonRelease ? TNativeMouse::Up
                            : e->type() == QEvent::MouseButtonDblClick ? TNativeMouse::DoubleClick
                                                                       : TNativeMouse::Move;
        // Any button that is neither right nor middle counts as left here, so the test below drops
        // presses and releases of other buttons rather than passing them on as left clicks; moves
        // always pass.
        TMouseButton button = m->button() == Qt::RightButton ? mbRight
                              : m->button() == Qt::MiddleButton ? mbMiddle
                                                                : mbLeft;
        if (kind != TNativeMouse::Move && m->button() != Qt::LeftButton && m->button() != Qt::RightButton &&
            m->button() != Qt::MiddleButton)
          return true;
        TShiftState shift = Shift(m->modifiers(), m->buttons());
        // Widget-local coordinates, rounded to whole pixels.
        QPoint p = m->position().toPoint();
        RunGuarded(c, [&] { HandleNativeMouse(c, kind, button, shift, p.x(), p.y()); });
        return true;
      }
      case QEvent::Paint: {
        // The painter lives only for this event, and TQtPainter borrows it.
        QPainter painter(this);
        TQtPainter p(painter);
        RunGuarded(c, [&] { HandleNativePaint(c, p); });
        return true;
      }
      case QEvent::Close: {
        // Stays true unless HandleNativeClose returns false, and then the close is refused.
        bool accept = true;
        RunGuarded(c, [&] { accept = HandleNativeClose(c); });
        if (accept)
          e->accept();
        else
          e->ignore();
        return true;
      }
      case QEvent::Move:
      case QEvent::Resize:
        // Only top-level windows report their bounds; the framework places child widgets itself.
        // Hidden windows and moves the framework made itself are not echoed.
        if (isWindow() && !SettingBounds && isVisible()) {
          QRect g = geometry();
          RunGuarded(c, [&] { HandleNativeBounds(c, Bounds(g.x(), g.y(), g.width(), g.height())); });
        }
        return true;
      case QEvent::WindowActivate:
        // Forwarded only on platforms with real window activation.
        if (gNativeActivation) RunGuarded(c, [&] { HandleNativeActivate(c); });
        return true;
      case QEvent::ContextMenu:
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        e->accept();  // the controls raise context menus and keep the focus themselves
        return true;
      default:
        if (e->type() == TPostedEvent::Type()) {
          // Copied out before the handler runs.
          TMessage m = static_cast<TPostedEvent*>(e)->Message;
          RunGuarded(c, [&] { HandlePostedMessage(c, m); });
          return true;
        }
        break;
    }
    return QWidget::event(e);
  }

 private:
  TWinControl* FControl;
  int FDepth = 0;
};

// A handle is the widget pointer itself, cast back; handle 0 gives null.
TBridgeWidget* Widget(THandle h) { return reinterpret_cast<TBridgeWidget*>(h); }

// ------------------------------------------------------------------ accessibility

QAccessible::Role QtRole(TAccessibleRole role) {
  // Client and any role not listed map to Client.
  switch (role) {
    case TAccessibleRole::Pane: return QAccessible::Pane;
    case TAccessibleRole::StaticText: return QAccessible::StaticText;
    case TAccessibleRole::EditableText: return QAccessible::EditableText;
    case TAccessibleRole::PushButton: return QAccessible::PushButton;
    case TAccessibleRole::ComboBox: return QAccessible::ComboBox;
    case TAccessibleRole::List: return QAccessible::List;
    case TAccessibleRole::ListItem: return QAccessible::ListItem;
    case TAccessibleRole::Client: break;
  }
  return QAccessible::Client;
}

/// Asks the control; an error of the control is no answer (nothing unwinds through Qt).
template <typename T, typename F>
T AskControl(TWinControl* control, T fallback, F&& ask) {
  if (!control) return fallback;
  try {
    return ask(control);
  } catch (...) {
    return fallback;
  }
}

class TBridgeAccessible;

/// One item that a control shows (a row of a list), read from the control each time.
class TItemAccessible : public QAccessibleInterface {
 public:
  // Holds nothing but its owner and its index, and reads everything else from the control on each
  // call; it has no object or rectangle of its own.
  TItemAccessible(TBridgeAccessible* owner, int index) : FOwner(owner), FIndex(index) {}
  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return {}; }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override;

 private:
  TBridgeAccessible* FOwner;
  int FIndex;
};

/// A bridge widget as assistive technology sees it: the role, name and value its control
/// reports, its child widgets, and after them the items the control shows.
class TBridgeAccessible : public QAccessibleWidget {
 public:
  explicit TBridgeAccessible(TBridgeWidget* widget) : QAccessibleWidget(widget) {}
  ~TBridgeAccessible() override {
    // Each item interface handed out was registered with Qt and is deleted here through its id.
    for (const auto& [index, id] : FItems) QAccessible::deleteAccessibleInterface(id);
  }
  TWinControl* Control() const { return static_cast<TBridgeWidget*>(widget())->Control(); }
  int ItemCount() const {
    // A negative count from the control counts as 0.
    return AskControl(Control(), 0, [](TWinControl* c) { return std::max(0, c->GetAccessibleItemCount()); });
  }

  QAccessible::Role role() const override {
    return QtRole(AskControl(Control(), TAccessibleRole::Client, [](TWinControl* c) { return c->GetAccessibleRole(); }));
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name)
      return Q(AskControl(Control(), std::string(), [](TWinControl* c) { return c->GetAccessibleName(); }));
    if (t == QAccessible::Value)
      return Q(AskControl(Control(), std::string(), [](TWinControl* c) { return c->GetAccessibleValue(); }));
    return QAccessibleWidget::text(t);
  }
  // Child widgets come first and the control's items after them: with 2 widgets and 3 items there
  // are 5 children, and child 3 is item 1.
  int childCount() const override { return QAccessibleWidget::childCount() + ItemCount(); }
  QAccessibleInterface* child(int index) const override {
    int widgets = QAccessibleWidget::childCount();
    if (index < widgets) return QAccessibleWidget::child(index);
    int item = index - widgets;
    if (item >= ItemCount()) return nullptr;
    // Each index keeps one registered interface, so Qt sees the same object for an item on every
    // request.
    auto at = FItems.find(item);
    if (at != FItems.end()) return QAccessible::accessibleInterface(at->second);
    auto* iface = new TItemAccessible(const_cast<TBridgeAccessible*>(this), item);
    FItems[item] = QAccessible::registerAccessibleInterface(iface);
    return iface;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // The item cache is searched first and the widgets after it.
    for (const auto& [index, id] : FItems)
      if (QAccessible::accessibleInterface(id) == child) return QAccessibleWidget::childCount() + index;
    return QAccessibleWidget::indexOfChild(child);
  }

 private:
  /// The item interfaces handed out, by item index (Qt's cache owns them by their id).
  mutable std::map<int, QAccessible::Id> FItems;
};

// An item becomes invalid once the control's list shrinks below its index, or once its owner is
// invalid.
bool TItemAccessible::isValid() const { return FOwner->isValid() && FIndex < FOwner->ItemCount(); }
QWindow* TItemAccessible::window() const { return FOwner->window(); }
QAccessibleInterface* TItemAccessible::parent() const { return FOwner; }

QString TItemAccessible::text(QAccessible::Text t) const {
  // Only the name is reported; every other text is empty.
  if (t != QAccessible::Name) return {};
  int index = FIndex;
  return Q(AskControl(FOwner->Control(), std::string(), [index](TWinControl* c) { return c->GetAccessibleItemText(index); }));
}

QAccessible::State TItemAccessible::state() const {
  QAccessible::State st;
  st.selectable = true;
  int index = FIndex;
  st.selected = AskControl(FOwner->Control(), false, [index](TWinControl* c) { return c->GetAccessibleItemSelected(index); });
  return st;
}

// Interfaces are made only for bridge widgets; for any other object the factory returns null.
QAccessibleInterface* BridgeAccessibleFactory(const QString&, QObject* object) {
  if (auto* bridge = dynamic_cast<TBridgeWidget*>(object)) return new TBridgeAccessible(bridge);
  return nullptr;
}

// ------------------------------------------------------------------ the widget set

std::vector<QAction*> FillMenu(QMenu* menu, TMenuItem* item) {
  std::vector<QAction*> actions;
  for (int i = 0; i < item->GetCount(); ++i) {
    TMenuItem* sub = item->GetItem(i);
    if (!sub->GetVisible()) continue;
    if (sub->IsLine()) {
      menu->addSeparator();
      continue;
    }
    QString text = Q(sub->GetCaption());
    if (sub->GetShortCut()) text += QLatin1Char('\t') + Q(ShortCutToText(sub->GetShortCut()));
    if (sub->GetCount() > 0) {
      QMenu* child = menu->addMenu(text);
      child->setEnabled(sub->GetEnabled());
      FillMenu(child, sub);
      continue;
    }
    QAction* a = menu->addAction(text);
    a->setEnabled(sub->GetEnabled());
    if (sub->GetChecked() || sub->GetRadioItem()) {
      a->setCheckable(true);
      a->setChecked(sub->GetChecked());
    }
    a->setData(QVariant::fromValue(reinterpret_cast<quintptr>(sub)));
    QFont f = a->font();
    f.setBold(sub->GetDefault());
    a->setFont(f);
  }
  return actions;
}

QString NameFilters(const std::string& filter) {
  // "Bitmaps (*.bmp)|*.bmp|All|*" -> "Bitmaps (*.bmp);;All (*)"
  QStringList parts = Q(filter).split(QLatin1Char('|'));
  QStringList out;
  // Parts are taken two at a time as description and patterns, and a trailing odd part is ignored.
  // A description that already ends with "(patterns)" is kept as it is, so "Text (*.txt)|*.txt"
  // stays "Text (*.txt)".
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    QString suffix = QStringLiteral("(") + patterns + QLatin1Char(')');
    out << (parts[i].endsWith(suffix) ? parts[i] : parts[i] + QLatin1Char(' ') + suffix);
  }
  return out.join(QStringLiteral(";;"));
}

class TQtWidgetSet : public TWidgetSet {
 public:
  // The handle returned is the widget pointer. Every kind except Child and Popup drops the parent
  // and becomes its own window; a popup keeps its parent, stays on top and shows without taking
  // activation.
  THandle CreateWindow(TWinControl* control, const TCreateParams& params) override {
    QWidget* parent = params.Parent ? Widget(params.Parent) : nullptr;
    Qt::WindowFlags flags = Qt::Widget;
    switch (params.Kind) {
      case TWindowKind::Child: break;
      case TWindowKind::TopLevel: flags = Qt::Window; parent = nullptr; break;
      case TWindowKind::Dialog: flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint; parent = nullptr; break;
      case TWindowKind::ToolWindow: flags = Qt::Tool; parent = nullptr; break;
      case TWindowKind::NoBorder: flags = Qt::Window | Qt::FramelessWindowHint; parent = nullptr; break;
      case TWindowKind::Popup:
        flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint;
        break;
    }
    auto* w = new TBridgeWidget(control, parent, flags);
    if (params.Kind == TWindowKind::Popup) w->setAttribute(Qt::WA_ShowWithoutActivating);
    // The first geometry is set with SettingBounds up, so the control is not told of bounds it
    // chose itself.
    w->SettingBounds = true;
    w->setGeometry(R(params.Bounds));
    w->SettingBounds = false;
    if (params.Kind != TWindowKind::Child) w->setWindowTitle(Q(params.Caption));
    return reinterpret_cast<THandle>(w);
  }

  // The widget is detached first, so neither later events nor its destructor reach the control.
  // While an event is running on this widget, deleting it would free the object under that
  // event(), so it is hidden and deleted later; ProcessMessages and HandleMessage flush such
  // deletes.
  void DestroyWindow(THandle h) override {
    TBridgeWidget* w = Widget(h);
    w->Detach();
    if (QWidget::mouseGrabber() == w) w->releaseMouse();
    if (w->InEvent()) {
      w->hide();
      w->deleteLater();
    } else {
      delete w;
    }
  }

  void SetParentWindow(THandle h, THandle parent) override {
    TBridgeWidget* w = Widget(h);
    // The widget's own flags are passed back, so it keeps its kind of window under the new parent.
    w->setParent(parent ? Widget(parent) : nullptr, w->windowFlags());
  }

  void SetBounds(THandle h, const TRect& r) override {
    TBridgeWidget* w = Widget(h);
    w->SettingBounds = true;
    w->setGeometry(R(r));
    w->SettingBounds = false;
  }

  void SetVisible(THandle h, bool visible) override { Widget(h)->setVisible(visible); }
  void SetEnabled(THandle h, bool enabled) override { Widget(h)->setEnabled(enabled); }
  void SetCaption(THandle h, const std::string& caption) override {
    // Only windows have a title; captions of child widgets are ignored.
    if (Widget(h)->isWindow()) Widget(h)->setWindowTitle(Q(caption));
  }
  void SetCursor(THandle h, TCursor cursor) override {
    // crDefault unsets the cursor, so the widget takes its parent's cursor.
    if (cursor == crDefault)
      Widget(h)->unsetCursor();
    else
      Widget(h)->setCursor(CursorShape(cursor));
  }
  void SetModal(THandle h, bool modal) override {
    Widget(h)->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
  }
  // Schedules a repaint of the rectangle, or of the whole widget when `r` is null; Update repaints
  // at once, and only when the widget is visible.
  void Invalidate(THandle h, const TRect* r) override {
    if (r)
      Widget(h)->update(R(*r));
    else
      Widget(h)->update();
  }
  void Update(THandle h) override {
    if (Widget(h)->isVisible()) Widget(h)->repaint();
  }
  void SetFocus(THandle h) override {
    QWidget* w = Widget(h);
    // The window is activated first only when it is visible, not already active, and accepts
    // focus; popups are made not to accept it.
    if (w->isVisible() && !w->window()->isActiveWindow() &&
        !(w->window()->windowFlags() & Qt::WindowDoesNotAcceptFocus))
      w->window()->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
  }
  void ActivateWindow(THandle h) override { Widget(h)->window()->activateWindow(); }
  void BringToFront(THandle h) override {
    // Child widgets are always raised; top-level windows only on platforms with real window
    // activation.
    if (gNativeActivation || !Widget(h)->isWindow()) Widget(h)->raise();
  }
  TPoint ClientOrigin(THandle h) override {
    // The widget's top-left corner in global screen coordinates.
    QPoint p = Widget(h)->mapToGlobal(QPoint(0, 0));
    return {p.x(), p.y()};
  }
  void SetCapture(THandle h) override {
    // Without a window system the press's implicit grab is all there is.
    if (gNativeActivation && Widget(h)->isVisible()) Widget(h)->grabMouse();
  }
  void ReleaseCapture() override {
    if (QWidget* g = QWidget::mouseGrabber()) g->releaseMouse();
  }

  void PostMessage(THandle h, const TMessage& message) override {
    // Qt takes ownership of the event; it arrives later through the bridge widget's event() as
    // HandlePostedMessage.
    QCoreApplication::postEvent(Widget(h), new TPostedEvent(message));
  }
  void ProcessMessages() override {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Widgets that DestroyWindow deferred are freed before this returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void HandleMessage() override {
    // Blocks until at least one event arrives; WakeUp ends the wait from outside.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void WakeUp() override {
    if (auto* d = QCoreApplication::eventDispatcher()) d->wakeUp();
  }
  TShiftState KeyboardState() override {
    return Shift(QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons());
  }
  TPoint CursorPos() override {
    QPoint p = QCursor::pos();
    return {p.x(), p.y()};
  }

  TSize ScreenSize() override {
    QScreen* s = QGuiApplication::primaryScreen();
    // Without a primary screen a fixed 1024 x 768 is reported.
    if (!s) return {1024, 768};
    return {s->size().width(), s->size().height()};
  }
  TSize TextExtent(const TFontData& font, const std::string& text) override {
    QFontMetrics fm(MakeFont(font));
    return {fm.horizontalAdvance(Q(text)), fm.height()};
  }
  TTextMetric TextMetrics(const TFontData& font) override {
    QFont f = MakeFont(font);
    QFontMetrics fm(f);
    TTextMetric tm;
    tm.tmHeight = fm.height();
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    // Internal leading is taken as the line height minus the font's pixel size, never below 0.
    tm.tmInternalLeading = std::max(0, fm.height() - f.pixelSize());
    tm.tmExternalLeading = std::max(0, fm.leading());
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    return tm;
  }
  std::unique_ptr<TNativeImage> CreateImage(int width, int height) override {
    return std::make_unique<TQtImage>(width, height);
  }

  // Shows the menu modally at a screen position and returns the item whose action was chosen. An
  // empty menu is not shown, and dismissing the menu or choosing an action without data gives
  // null.
  TMenuItem* TrackPopupMenu(TMenuItem* root, TPoint screenPos) override {
    QMenu menu;
    FillMenu(&menu, root);
    if (menu.isEmpty()) return nullptr;
    QAction* chosen = menu.exec(QPoint(screenPos.X, screenPos.Y));
    if (!chosen || !chosen->data().isValid()) return nullptr;
    return reinterpret_cast<TMenuItem*>(chosen->data().value<quintptr>());
  }

  std::string ClipboardText() override { return S(QGuiApplication::clipboard()->text()); }
  void SetClipboardText(const std::string& text) override { QGuiApplication::clipboard()->setText(Q(text)); }
  bool ClipboardHasText() override {
    const QMimeData* d = QGuiApplication::clipboard()->mimeData();
    // Text counts only when it is not empty.
    return d && d->hasText() && !d->text().isEmpty();
  }
  bool ClipboardHasImage() override {
    const QMimeData* d = QGuiApplication::clipboard()->mimeData();
    return d && d->hasImage();
  }
  std::unique_ptr<TNativeImage> ClipboardImage() override {
    QImage image = QGuiApplication::clipboard()->image();
    // Null when the clipboard holds no image.
    if (image.isNull()) return nullptr;
    return std::make_unique<TQtImage>(image);
  }
  void SetClipboardImage(const TNativeImage& image) override {
    QGuiApplication::clipboard()->setImage(static_cast<const TQtImage&>(image).Image());
  }
  void ClearClipboard() override { QGuiApplication::clipboard()->clear(); }

  // Message types not listed show no icon. The chosen buttons are ORed into Qt's set, and no
  // button at all gives OK alone. An empty caption takes the application's name, and the box is
  // parented to the active window.
  TModalResult MessageBox(const std::string& text, const std::string& caption, TMsgDlgType type,
                          TMsgDlgButtonBits buttons) override {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type) {
      case mtWarning: icon = QMessageBox::Warning; break;
      case mtError: icon = QMessageBox::Critical; break;
      case mtInformation: icon = QMessageBox::Information; break;
      case mtConfirmation: icon = QMessageBox::Question; break;
      default: break;
    }
    struct TMap {
      TMsgDlgBtn Button;
      QMessageBox::StandardButton Qt;
      TModalResult Result;
    };
    static const TMap map[] = {
        {mbYes, QMessageBox::Yes, mrYes},          {mbNo, QMessageBox::No, mrNo},
        {mbOK, QMessageBox::Ok, mrOk},             {mbCancel, QMessageBox::Cancel, mrCancel},
        {mbAbort, QMessageBox::Abort, mrAbort},    {mbRetry, QMessageBox::Retry, mrRetry},
        {mbIgnore, QMessageBox::Ignore, mrIgnore}, {mbAll, QMessageBox::YesToAll, mrAll},
        {mbNoToAll, QMessageBox::NoToAll, mrNoToAll}, {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
        {mbHelp, QMessageBox::Help, mrNone},
    };
    QMessageBox::StandardButtons qb;
    for (const auto& m : map)
      if (buttons & MsgDlgButton(m.Button)) qb |= m.Qt;
    if (!qb) qb = QMessageBox::Ok;
    QString title = caption.empty() ? QCoreApplication::applicationName() : Q(caption);
    QMessageBox box(icon, title, Q(text), qb, QApplication::activeWindow());
    int answer = box.exec();
    // The first table row whose Qt button matches the answer gives the result; an answer with no
    // row gives mrCancel.
    for (const auto& m : map)
      if (answer == m.Qt) return m.Result;
    return mrCancel;
  }

  // Saving accepts any file name and opening only an existing file. FilterIndex counts from 1, and
  // an index out of range leaves Qt's default filter. On cancel, `params` is left unchanged and
  // the result is false; on acceptance, the first selected file and the filter in use are written
  // back.
  bool FileDialog(TFileDialogParams& params) override {
    QFileDialog dialog(QApplication::activeWindow(), Q(params.Title), Q(params.InitialDir));
    dialog.setAcceptMode(params.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(params.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!params.Filter.empty()) {
      QStringList filters = NameFilters(params.Filter).split(QStringLiteral(";;"));
      dialog.setNameFilters(filters);
      if (params.FilterIndex >= 1 && params.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[params.FilterIndex - 1]);
    }
    if (!params.DefaultExt.empty()) dialog.setDefaultSuffix(Q(params.DefaultExt));
    if (!params.FileName.empty()) dialog.selectFile(Q(params.FileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    params.FileName = S(dialog.selectedFiles().first());
    int index = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
    if (index >= 0) params.FilterIndex = index + 1;
    return true;
  }

  bool OpenDocument(const std::string& url) override {
    // fromUserInput accepts plain file paths as well as URLs.
    return QDesktopServices::openUrl(QUrl::fromUserInput(Q(url)));
  }
};

// Set by InstallQtWidgetSet and cleared by UninstallQtWidgetSet; gOldMessages holds the message
// service to restore, and gOwnApplication is set only when StartQtApplication created the
// application itself.
TQtWidgetSet* gQtWidgetSet = nullptr;
TUiMessageService* gUiMessages = nullptr;
TMessageService* gOldMessages = nullptr;
std::unique_ptr<QApplication> gOwnApplication;

}  // namespace

bool NativeActivation() { return gNativeActivation; }

// A second call does nothing. On the offscreen and minimal platforms there is no real window
// system, so activation, raising and mouse grabs are skipped. InitializeUi runs last, once the
// widget set, message service and accessibility factory are all in place.
void InstallQtWidgetSet() {
  if (gQtWidgetSet) return;
  QString platform = QGuiApplication::platformName();
  gNativeActivation = platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
  gQtWidgetSet = new TQtWidgetSet;
  SetWidgetSet(gQtWidgetSet);
  gUiMessages = new TUiMessageService;
  gOldMessages = SetMessageService(gUiMessages);
  QAccessible::installFactory(&BridgeAccessibleFactory);
  InitializeUi();
}

void StartQtApplication(int& argc, char** argv) {
  // An application that already exists is used as it stands.
  if (!QCoreApplication::instance()) gOwnApplication = std::make_unique<QApplication>(argc, argv);
  InstallQtWidgetSet();
}

// FinalizeUi runs first and deferred deletes are flushed next, so remaining widgets are freed
// while the widget set is still installed. The old message service comes back only if ours is
// still the current one.
void UninstallQtWidgetSet() {
  if (!gQtWidgetSet) return;
  FinalizeUi();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (GetMessageService() == gUiMessages) SetMessageService(gOldMessages);
  delete gUiMessages;
  gUiMessages = nullptr;
  SetWidgetSet(nullptr);
  delete gQtWidgetSet;
  gQtWidgetSet = nullptr;
  QAccessible::removeFactory(&BridgeAccessibleFactory);
}

// The image is sized in device pixels and rounded: 200 x 100 at a ratio of 1.5 gives 300 x 150.
// The widget and its children are rendered on white and saved as PNG. Returns false for a null
// control or when the save fails.
bool SaveWindowImage(TWinControl* control, double devicePixelRatio, const std::string& fileName) {
  if (!control) return false;
  QWidget* w = Widget(control->GetHandle());
  QSize size = w->size();
  QImage image(static_cast<int>(std::lround(size.width() * devicePixelRatio)),
               static_cast<int>(std::lround(size.height() * devicePixelRatio)), QImage::Format_ARGB32);
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(Qt::white);
  w->render(&image);
  return image.save(Q(fileName), "PNG");
}

}  // namespace fw::qt
